// The shared libraries behind the modules and the offscreen contexts (this
// module only).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl/gl.h"
#include "platform/gl/gl_names.h"

namespace platform::gl::detail {

// GL enumerants used here.
inline constexpr uint32_t kUnsignedByte = 0x1401;
inline constexpr uint32_t kBgra = 0x80E1;
inline constexpr uint32_t kClientPixelStoreBit = 0x1;
inline constexpr uint32_t kAllAttribBits = 0x000FFFFF;

// The system's libGL, opened once for the process (closing it under live
// drivers is not safe).
struct GlApi {
  LibraryProc entries[kGl11Count] = {};
  void (*flush)() = nullptr;
  void (*finish)() = nullptr;
  void (*readPixels)(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void*) = nullptr;
  void (*drawPixels)(int32_t, int32_t, uint32_t, uint32_t, const void*) = nullptr;
  void (*pixelStorei)(uint32_t, int32_t) = nullptr;
  void (*pushAttrib)(uint32_t) = nullptr;
  void (*popAttrib)() = nullptr;
  void (*pushClientAttrib)(uint32_t) = nullptr;
  void (*popClientAttrib)() = nullptr;
  void (*disable)(uint32_t) = nullptr;
  void (*pixelZoom)(float, float) = nullptr;
  void (*colorMask)(uint8_t, uint8_t, uint8_t, uint8_t) = nullptr;
  void (*windowPos2i)(int32_t, int32_t) = nullptr;
  LibraryProc (*lookup)(const char*) = nullptr;  // any name the library exports
};
const GlApi* glApi();
// libGLU's entries; null when it cannot be opened.
const LibraryProc* gluEntries();

struct ContextState;
// Makes a context (null without EGL); board contexts are the board's own.
Context newContext(bool board);
void destroyContext(Context c);
// Makes c current on a pbuffer of exactly width x height (made anew when
// the size changes); null unbinds. False when EGL refuses.
bool bindContext(Context c, int width, int height);
Context currentContext();
Dc currentDc();
void setCurrentDc(Dc dc);
// Reads the current pbuffer's picture (width x height from the bottom
// left) as 0xAARRGGBB, bottom row first.
bool readPixels(int width, int height, std::vector<uint32_t>& out);
// Writes a picture of that layout back to it, past every fragment test.
void drawPixels(int width, int height, const std::vector<uint32_t>& pixels);
// Copies the current pbuffer into dc's pixels.
void readBackTo(Dc dc);
void destroyAllContexts();

// The entries the board shares with the system module: wglGetProcAddress,
// the font entries and the four pixel-format entries.
std::vector<LibraryExport> sharedWglExports();

// The board (board.cpp).
std::vector<LibraryExport> boardExports();
void resetBoard();

}  // namespace platform::gl::detail
