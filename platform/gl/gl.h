// OpenGL implementations loaded by name. The system's OpenGL
// ("OPENGL32.DLL": the OpenGL 1.1 entries of the system's libGL and our
// context entries), its buffer and pixel-format entries ("gdi32.dll"), the
// utility library ("SGIGLU.DLL", with gluInitZVG of our own) and, when the
// adapter profile has one, the full-screen board ("3DFXGL.DLL") become
// modules of platform/os's library loading.
//
// Every context renders offscreen, into a pbuffer of EGL's surfaceless
// platform (llvmpipe when there is no GPU), so nothing here needs a
// display. The picture reaches a context's device context by read-back:
// on swap for any target (a window's client area on the screen, a bitmap,
// a frame buffer) and on glFlush and glFinish when the target is not a
// window. The board keeps its two buffers in memory of its mode's format;
// direct access hands them out and writes them back, so software and GL
// drawing share one picture.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/os/library.h"

namespace platform::gl {

inline constexpr char kSystemFile[] = "OPENGL32.DLL";
inline constexpr char kGdiFile[] = "gdi32.dll";
inline constexpr char kGluFile[] = "SGIGLU.DLL";
inline constexpr char kBoardFile[] = "3DFXGL.DLL";

// The 40-byte pixel-format description.
struct PixelFormatDescriptor {
  uint16_t size = 40;
  uint16_t version = 1;
  uint32_t flags = 0;
  uint8_t pixelType = 0;
  uint8_t colorBits = 0;
  uint8_t redBits = 0, redShift = 0, greenBits = 0, greenShift = 0, blueBits = 0, blueShift = 0;
  uint8_t alphaBits = 0, alphaShift = 0;
  uint8_t accumBits = 0, accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0,
          accumAlphaBits = 0;
  uint8_t depthBits = 0, stencilBits = 0, auxBuffers = 0;
  uint8_t layerType = 0, reserved = 0;
  uint32_t layerMask = 0, visibleMask = 0, damageMask = 0;
};
static_assert(sizeof(PixelFormatDescriptor) == 40);

inline constexpr uint32_t PFD_DOUBLEBUFFER = 0x1;
inline constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x4;
inline constexpr uint32_t PFD_DRAW_TO_BITMAP = 0x8;
inline constexpr uint32_t PFD_SUPPORT_OPENGL = 0x20;
inline constexpr uint32_t PFD_GENERIC_FORMAT = 0x40;
inline constexpr uint32_t PFD_GENERIC_ACCELERATED = 0x1000;

struct ContextObject;
using Context = ContextObject*;

// Signatures of the context, buffer and pixel-format entries.
using CreateContextFn = Context (*)(Dc);
using DeleteContextFn = int32_t (*)(Context);
using GetCurrentContextFn = Context (*)();
using GetCurrentDcFn = Dc (*)();
using GetProcAddressFn = LibraryProc (*)(const char*);
using MakeCurrentFn = int32_t (*)(Dc, Context);
using ShareListsFn = int32_t (*)(Context, Context);
using UseFontBitmapsFn = int32_t (*)(Dc, uint32_t first, uint32_t count, uint32_t listBase);
using UseFontOutlinesFn = int32_t (*)(Dc, uint32_t first, uint32_t count, uint32_t listBase,
                                      float deviation, float extrusion, int32_t format,
                                      void* metrics);
using SwapBuffersFn = int32_t (*)(Dc);
using DescribePixelFormatFn = int32_t (*)(Dc, int32_t index, uint32_t bytes,
                                          PixelFormatDescriptor*);
using ChoosePixelFormatFn = int32_t (*)(Dc, const PixelFormatDescriptor*);
using GetPixelFormatFn = int32_t (*)(Dc);
using SetPixelFormatFn = int32_t (*)(Dc, int32_t index, const PixelFormatDescriptor*);

// The board's entries. A mode is 13 words: width, height, bits per pixel,
// bytes per line, pages, then red size and position, green, blue and
// reserved size and position.
inline constexpr int kBoardModeWords = 13;
inline constexpr int kBoardNameBytes = 32;  // the name fglDetect writes, NUL included
// Nonzero with a board; count, the name (at most kBoardNameBytes) and the
// modes (count x 13 words, as many as the caller's list has room for,
// maxModes) are written.
using BoardDetectFn = int32_t (*)(int32_t* count, char* name, int32_t* modes, int32_t maxModes);
using BoardSetVideoModeFn = int32_t (*)(int32_t index);
using BoardSetFocusFn = void (*)(int32_t active);
using BoardRestoreModeFn = void (*)();
// buffer 0: front, 1: back. The frame is top-down rows of the mode's
// bytes per line; null without a mode.
using BoardBeginDirectAccessFn = void* (*)(int32_t buffer);
using BoardEndDirectAccessFn = void (*)();
using BoardSwapBuffersFn = void (*)(int32_t wait);
using BoardRealizePaletteFn = void (*)(const RgbQuad* palette, int32_t count, int32_t first,
                                       int32_t wait);

// The GLU initialiser the library calls with its entry table.
using GluInitFn = void (*)(void* table);

// Registers the modules (the board's only when the adapter profile has
// one); modules whose shared libraries cannot be opened stay absent.
void registerGlLibraries();
// Removes them again and frees every context and the board (tests).
void unregisterGlLibraries();

// Whether contexts can be made here (EGL and llvmpipe or a GPU).
bool contextsAvailable();

}  // namespace platform::gl
