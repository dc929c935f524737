// The OpenGL binding: which implementation serves the application, the
// table of its bound entries (through which the library's call-through
// stubs jump), its context, pixel-format and board entries, and the OpenGL
// operations on device contexts.
#pragma once
#include <cstdint>
#include <string_view>

#include "frontend/gfx/dc.h"
#include "platform/gl/gl.h"
#include "platform/gl/gl_names.h"
#include "platform/os/library.h"

// Implementation kinds.
enum : int32_t {
  ZVG_GL_AUTO = 0,
  ZVG_GL_MICROSOFT = 1,
  ZVG_GL_SGI = 2,
  ZVG_GL_MESA = 3,
  ZVG_GL_3DFX = 4,
};

inline constexpr int32_t ZVG_GL_ENTRY_COUNT = 389;
inline constexpr uint32_t ZVG_GL_TABLE_SIZE = 1560;
inline constexpr int32_t ZVG_FX_MAX_MODES = 70;
inline constexpr int32_t ZVG_FX_MODE_WORDS = 13;

using ZVGGLProc = void (*)();

// The size word, then the OpenGL 1.1 entries in ASCII order, the two Mesa
// extension entries and the GLU entries.
struct ZVGGLTable {
  uint32_t size;
  ZVGGLProc entries[ZVG_GL_ENTRY_COUNT];
};
extern "C" __attribute__((visibility("hidden"))) ZVGGLTable ZVGGLEntryTable;

// The name of entry i of the table, or null.
const char* ZVG_glEntryName(int32_t i);
// The index of a table entry, or -1.
constexpr int32_t ZVG_glEntryIndex(std::string_view name) {
  for (int32_t i = 0; i < platform::gl::kGl11Count; i++)
    if (name == platform::gl::kGl11Names[i]) return i;
  if (name == "glWindowPos4fMESA") return 336;
  if (name == "glResizeBuffersMESA") return 337;
  for (int32_t i = 0; i < platform::gl::kGluCount; i++)
    if (name == platform::gl::kGluNames[i]) return 338 + i;
  return -1;
}
// Entry i as its own type.
template <class F>
F ZVG_glTableEntry(int32_t i) {
  return reinterpret_cast<F>(ZVGGLEntryTable.entries[i]);
}

// How libraries are found and let go (replaced by tests).
struct ZVGGLLoader {
  platform::Library (*load)(const char* name);
  void (*free)(platform::Library library);
};
// Installs a loader (null: platform/os's).
void ZVG_setGLLoader(const ZVGGLLoader* loader);

// The binding's state.
struct ZVGGLBinding {
  platform::Library gl, glu, gdi;
  int32_t requestedKind;
  int32_t chosenKind;
  int32_t liveContexts;
  int32_t accelerated;  // -1 untested, 0 no, 1 yes
  int32_t fxFlags;      // -1 untested, 0 no board, 6 a board
  // What the board's detection reported, kept for its drivers.
  int32_t fxModeCount;
  int32_t fxModes[ZVG_FX_MAX_MODES][ZVG_FX_MODE_WORDS];
  char fxBoardName[13];
};
extern ZVGGLBinding ZVG_gl;

// Entries bound outside the table.
struct ZVGGLEntries {
  platform::gl::CreateContextFn wglCreateContext;
  platform::gl::DeleteContextFn wglDeleteContext;
  platform::gl::GetCurrentContextFn wglGetCurrentContext;
  platform::gl::GetCurrentDcFn wglGetCurrentDC;
  platform::gl::GetProcAddressFn wglGetProcAddress;
  platform::gl::MakeCurrentFn wglMakeCurrent;
  platform::gl::ShareListsFn wglShareLists;
  platform::gl::UseFontBitmapsFn wglUseFontBitmapsA, wglUseFontBitmapsW;
  platform::gl::UseFontOutlinesFn wglUseFontOutlinesA, wglUseFontOutlinesW;
  platform::gl::SwapBuffersFn swapBuffers;
  platform::gl::DescribePixelFormatFn describePixelFormat;
  platform::gl::ChoosePixelFormatFn choosePixelFormat;
  platform::gl::GetPixelFormatFn getPixelFormat;
  platform::gl::SetPixelFormatFn setPixelFormat;
  // The board.
  platform::gl::BoardDetectFn fglDetect;
  platform::gl::BoardSetVideoModeFn fglSetVideoMode;
  platform::gl::BoardSetFocusFn fglSetFocus;
  platform::gl::BoardRestoreModeFn fglRestoreMode;
  platform::gl::BoardBeginDirectAccessFn fglBeginDirectAccess;
  platform::gl::BoardEndDirectAccessFn fglEndDirectAccess;
  platform::gl::BoardSwapBuffersFn fglSwapBuffers;
  platform::gl::BoardRealizePaletteFn fglRealizePalette;
  // The SGI implementation.
  platform::LibraryProc (*zvgGetProcAddress)(const char* name);
  platform::LibraryProc zvgChooseVisual, zvgCheckVisual, zvgCreateContext, zvgCreateSurface,
      zvgResizeBuffers;
  void (*zvgDeleteSurface)(void* surface);
  void (*zvgDeleteContext)(void* context);
  int32_t (*zvgMakeCurrent)(void* context, void* surface);
  void (*zvgSetSurfacePtr)(void* surface, void* front, void* back);
  // Mesa.
  int32_t (*ZVGMesaInitDLL)(void* const* callbacks, const char* version);
  platform::LibraryProc ZVGMesaChooseVisual, ZVGMesaSetVisual, ZVGMesaCreateContext,
      ZVGMesaSetPaletteEntry;
  void (*ZVGMesaDestroyContext)(ZVGDC* dc);
  void (*ZVGMesaMakeCurrent)(ZVGDC* dc);
  void (*ZVGMesaSwapBuffers)(ZVGDC* dc, int32_t wait);
  void (*ZVGMesaSetPalette)(ZVGDC* dc, ZVGPaletteEntry* palette, int32_t count, int32_t first);
  void (*ZVGMesaRealizePalette)(ZVGDC* dc, int32_t count, int32_t first, int32_t wait);
  platform::gl::GluInitFn gluInitZVG;
};
extern ZVGGLEntries ZVG_glEntries;

// The OpenGL fields of a DC.
inline intptr_t& ZVG_glContextOf(ZVGDC* dc) { return dc->deviceWords104[0]; }
inline intptr_t& ZVG_glSgiContextOf(ZVGDC* dc) { return dc->deviceWords104[1]; }
inline intptr_t& ZVG_glSgiSurfaceOf(ZVGDC* dc) { return dc->deviceWords104[2]; }
inline intptr_t& ZVG_glFrontPageOf(ZVGDC* dc) { return dc->deviceWords104[3]; }
inline intptr_t& ZVG_glBackPageOf(ZVGDC* dc) { return dc->deviceWords104[4]; }
inline intptr_t& ZVG_glDrawBufferOf(ZVGDC* dc) { return dc->deviceWords104[5]; }
inline ZVGDC* ZVG_glBackDCOf(const ZVGDC* dc) {
  return reinterpret_cast<ZVGDC*>(dc->deviceWords104[6]);
}
inline void ZVG_glSetBackDC(ZVGDC* dc, ZVGDC* back) {
  dc->deviceWords104[6] = reinterpret_cast<intptr_t>(back);
}

// GL buffer names.
inline constexpr uint32_t ZVG_GL_FRONT_LEFT = 0x400;
inline constexpr uint32_t ZVG_GL_FRONT_RIGHT = 0x401;
inline constexpr uint32_t ZVG_GL_BACK_LEFT = 0x402;
inline constexpr uint32_t ZVG_GL_BACK_RIGHT = 0x403;
inline constexpr uint32_t ZVG_GL_FRONT = 0x404;
inline constexpr uint32_t ZVG_GL_BACK = 0x405;
inline constexpr uint32_t ZVG_GL_LEFT = 0x406;
inline constexpr uint32_t ZVG_GL_RIGHT = 0x407;
inline constexpr int32_t ZVG_RIGHT_EYE_PAGE = 0x8000;

bool ZVG_detectOpenGL();
// The board's flags (0 or 6); the first test fills ZVG_gl's mode list and
// board name.
int32_t ZVG_detect3DfxGL();
bool ZVG_loadOpenGL(ZVGDC* dc);
void ZVG_unloadOpenGL();
platform::LibraryProc ZVG_getProc(platform::Library module, const char* name);
platform::LibraryProc ZVG_getZvgProc(const char* name);
[[noreturn]] void ZVG_glUnimplemented();
void ZVG_glWindowPos4fEmulation(float x, float y, float z, float w);
bool ZVG_isOpenGLDC(const ZVGDC* dc);
bool ZVG_isFullscreen3DfxDC(const ZVGDC* dc);
ZVGHandle ZVG_glGetDrawDC(ZVGDC* dc);
void ZVG_glMakeCurrent(ZVGDC* dc);
void ZVG_glDeleteContext(ZVGDC* dc);
void ZVG_glSwapBuffers(ZVGDC* dc, int32_t wait);
void ZVG_glSetPalette(ZVGDC* dc, ZVGPaletteEntry* palette, int32_t count, int32_t first);
void ZVG_glRealizePalette(ZVGDC* dc, int32_t count, int32_t first, int32_t wait);
void ZVG_glDrawBuffer(uint32_t buffer);

// A full-screen OpenGL display goes away and comes back with the
// application (suspend and restore).
void ZVG_glSuspend(ZVGDC* display);
void ZVG_glRestore(ZVGDC* display);

// Forgets everything, caches included (tests).
void ZVG_resetGLBinding();
