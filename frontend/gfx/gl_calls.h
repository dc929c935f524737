// Declarations of the call-through stubs the library's own programs use
// (the stubs themselves are made for every table entry); each calls the
// bound entry of ZVGGLEntryTable.
#pragma once
#include <cstdint>

// Stubs here take C linkage and hidden visibility to match the assembly symbols in gl_stubs.cpp,
// so calls bind inside the library and never to a loaded libGL's exports.
#define ZVG_GL_CALL extern "C" __attribute__((visibility("hidden")))

ZVG_GL_CALL void glBegin(uint32_t mode);
ZVG_GL_CALL void glClear(uint32_t mask);
ZVG_GL_CALL void glClearColor(float r, float g, float b, float a);
ZVG_GL_CALL void glColor3f(float r, float g, float b);
ZVG_GL_CALL void glColor3ub(uint8_t r, uint8_t g, uint8_t b);
ZVG_GL_CALL void glDeleteLists(uint32_t list, int32_t range);
ZVG_GL_CALL void glDisable(uint32_t cap);
// Each stub jumps through its entry without converting arguments, so these prototypes must match
// the real OpenGL signatures exactly, or arguments land in the wrong registers.
ZVG_GL_CALL void glDrawPixels(int32_t width, int32_t height, uint32_t format, uint32_t type,
                              const void* pixels);
ZVG_GL_CALL void glEnd();
ZVG_GL_CALL void glEndList();
ZVG_GL_CALL void glFinish();
ZVG_GL_CALL void glFlush();
// Returns the first of range consecutive list names, or 0 when none can be allocated.
ZVG_GL_CALL uint32_t glGenLists(int32_t range);
ZVG_GL_CALL uint32_t glGetError();
ZVG_GL_CALL void glGetDoublev(uint32_t name, double* out);
ZVG_GL_CALL void glGetFloatv(uint32_t name, float* out);
ZVG_GL_CALL void glGetIntegerv(uint32_t name, int32_t* out);
// The string belongs to the implementation and must not be freed.
ZVG_GL_CALL const uint8_t* glGetString(uint32_t name);
ZVG_GL_CALL void glLoadIdentity();
ZVG_GL_CALL void glMatrixMode(uint32_t mode);
ZVG_GL_CALL void glNewList(uint32_t list, uint32_t mode);
ZVG_GL_CALL void glOrtho(double left, double right, double bottom, double top, double zNear,
                         double zFar);
ZVG_GL_CALL void glPixelStorei(uint32_t name, int32_t value);
ZVG_GL_CALL void glPixelZoom(float x, float y);
ZVG_GL_CALL void glReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format,
                              uint32_t type, void* pixels);
ZVG_GL_CALL void glRecti(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
ZVG_GL_CALL void glTranslatef(float x, float y, float z);
ZVG_GL_CALL void glVertex3f(float x, float y, float z);
ZVG_GL_CALL void glViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Table entry 336, a Mesa extension rather than an OpenGL 1.1 entry.
ZVG_GL_CALL void glWindowPos4fMESA(float x, float y, float z, float w);
// GLU entries sit at 338 plus their GLU index.
ZVG_GL_CALL const uint8_t* gluErrorString(uint32_t code);

// Enumerants the programs pass.
inline constexpr uint32_t ZVG_GL_COLOR_BUFFER_BIT = 0x4000;
// Combined with the colour bit for glClear: 0x4000 | 0x100 = 0x4100.
inline constexpr uint32_t ZVG_GL_DEPTH_BUFFER_BIT = 0x100;
inline constexpr uint32_t ZVG_GL_PROJECTION = 0x1701;
inline constexpr uint32_t ZVG_GL_MODELVIEW = 0x1700;
inline constexpr uint32_t ZVG_GL_UNSIGNED_BYTE = 0x1401;
inline constexpr uint32_t ZVG_GL_RGBA = 0x1908;
// Not an OpenGL 1.1 core enumerant; an implementation without BGRA support raises GL_INVALID_ENUM.
inline constexpr uint32_t ZVG_GL_BGRA = 0x80E1;
// OpenGL's default is 4; setting 1 lets rows that are not a multiple of 4 bytes pass unpadded.
inline constexpr uint32_t ZVG_GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr uint32_t ZVG_GL_COMPILE = 0x1300;
inline constexpr uint32_t ZVG_GL_TRIANGLES = 0x0004;
// Queries write four values: x, y, width, height.
inline constexpr uint32_t ZVG_GL_VIEWPORT = 0x0BA2;
inline constexpr uint32_t ZVG_GL_DEPTH_RANGE = 0x0B70;
inline constexpr uint32_t ZVG_GL_CURRENT_RASTER_POSITION = 0x0B07;
// Matrix queries write 16 values, column-major.
inline constexpr uint32_t ZVG_GL_PROJECTION_MATRIX = 0x0BA7;
inline constexpr uint32_t ZVG_GL_MODELVIEW_MATRIX = 0x0BA6;
inline constexpr uint32_t ZVG_GL_DEPTH_TEST = 0x0B71;
inline constexpr uint32_t ZVG_GL_DITHER = 0x0BD0;
