/*
 * Drives the Glide device through the entry points of whichever version gVersion2 picks. GlideInit
 * loads that version's library, opens its window, sets the default state and starts the texture
 * cache; GlideShutdown closes it. The state, clear, swap and draw calls return at once while gOpen
 * is false, but GlideSetFog stores its colour and density whether or not the device is open. The
 * resolution code and combine mode are kept apart per version in VersionState. Glide 3 also keeps
 * the window's context, the depth maximum read when it opens, and a fog table sized once from the
 * device. GlideReset returns all of this to version 3 with nothing bound or open.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "client/render/glide/glide.h"
#include "client/render/glide/glide_calls.h"
#include "client/render/glide/glide_renderer.h"
#include "client/render/glide/glide_textures.h"
#include "client/render/renderer.h"
#include "client/util/debug_log.h"

using namespace platform::glide;

namespace {

// Per version: the resolution code, the combine mode and, for Glide 3, the
// context and depth range of the open window.
struct VersionState {
  // Starts at 7, the code resolutionCode gives 640x480, and keeps the last matched code when a
  // later size is not in that table.
  int32_t resolution = 7;
  int32_t combine = 0;
};

// GlideShutdown also reads this flag to decide which library to close.
bool gVersion2 = false;
VersionState gState3, gState2;
// Only Glide 3 has a context; it is 0 whenever no Glide 3 window is open.
GrContext gContext = 0;
// The depth clear value on Glide 3, replaced by the device's maximum when the window opens; Glide
// 2 always clears to 0xFFFF.
int32_t gDepthMax = 0xFFFF;
bool gOpen = false;
void* gWindow = nullptr;

uint32_t gFogColour = 0;
float gFogDensity = 0;
// Glide 3 sizes its table from the device at the first fog set-up; an
// answer outside 1..256 leaves fog off.
std::vector<uint8_t> gFogTable3;
// Set on the first Glide 3 fog set-up and cleared only by GlideReset, so a size answer outside
// 1..256 leaves fog off until then.
bool gFogAsked3 = false;
// Glide 2's table has a fixed 64 entries, so fog is always usable there.
uint8_t gFogTable2[64] = {};
// Only stored here; GlideSetFog sets it to the fog colour, and the core reads it through the
// exports.
uint32_t gClearColour = 0;

VersionState& state() {
  return gVersion2 ? gState2 : gState3;
}

// For example, 800x600 gives 8, while 1024x768 matches nothing and returns `current` unchanged.
int32_t resolutionCode(int32_t width, int32_t height, int32_t current) {
  if (width == 512 && height == 384) return 3;
  if (width == 640 && height == 400) return 6;
  if (width == 640 && height == 480) return 7;
  if (width == 800 && height == 600) return 8;
  return current;
}

bool fogUsable() {
  return gVersion2 || !gFogTable3.empty();
}

// Texel colour times vertex colour, texture unit passing its texel.
void texturedCombine(bool v2) {
  GRV(v2, GrTexCombineFn, "_grTexCombine@28")(0, 1, 0, 0, 0, 0, 0);
}

// What the device starts with once its window is open.
void defaultState(bool v2) {
  texturedCombine(v2);
  GRV(v2, GrTexFilterModeFn, "_grTexFilterMode@12")(0, 1, 1);
  GRV(v2, GrTexMipMapModeFn, "_grTexMipMapMode@12")(0, 0, 0);
  GRV(v2, GrCombineFn, "_grColorCombine@20")(3, 1, 0, 1, 0);
  GRV(v2, GrCombineFn, "_grAlphaCombine@20")(3, 1, 0, 1, 0);
  GRV(v2, GrDepthBufferModeFn, "_grDepthBufferMode@4")(2);
  GRV(v2, GrDepthBufferFunctionFn, "_grDepthBufferFunction@4")(3);
  GRV(v2, GrDepthMaskFn, "_grDepthMask@4")(1);
}

// Shifts the vertex in place, so the caller's array changes and a vertex that goes through this
// twice is shifted twice.
void snap(GlideVertex& v) {
  v.x += kSnapOffset;
  v.y += kSnapOffset;
}

bool init3(int32_t windowed) {
  // A library that does not load fails before anything is initialised.
  if (!LoadGlide3()) return false;
  gState3.resolution = resolutionCode(ScreenWidth, ScreenHeight, gState3.resolution);
  GR3(GrGlideInitFn, "_grGlideInit@0")();
  GR3(GrSstSelectFn, "_grSstSelect@4")(0);
  int32_t range[2] = {0, 0xFFFF};
  GR3(Gr3GetFn, "_grGet@12")(kGetZDepthMinMax, 8, range);
  // Only the upper bound is kept; GlideClear uses it on Glide 3.
  gDepthMax = range[1];
  GR3(Gr3CoordinateSpaceFn, "_grCoordinateSpace@4")(0);
  // The offsets are byte positions in GlideVertex: 0 for x and y, 12 for r, g, b, 24 for ooz, 28
  // for a, 32 for oow, 36 for sow and tow. Any change to the field order of GlideVertex must
  // change these offsets as well.
  auto layout = GR3(Gr3VertexLayoutFn, "_grVertexLayout@12");
  layout(0x01, 0, 1);
  layout(0x20, 12, 1);
  layout(0x02, 24, 1);
  layout(0x10, 28, 1);
  layout(0x04, 32, 1);
  layout(0x40, 36, 1);
  // A windowed open passes kResolutionNone instead of the resolution code.
  gContext = GR3(Gr3SstWinOpenFn, "_grSstWinOpen@28")(
      reinterpret_cast<uintptr_t>(gWindow), windowed ? kResolutionNone : gState3.resolution, 0, 0,
      0, 3, 1);
  if (!gContext) {
    // A device that cannot open its window is no device.
    GR3(GrGlideShutdownFn, "_grGlideShutdown@0")();
    return false;
  }
  defaultState(false);
  return true;
}

// Unlike init3, this sets no vertex layout, context or depth range.
bool init2(int32_t windowed) {
  if (!LoadGlide2()) return false;
  gState2.resolution = resolutionCode(ScreenWidth, ScreenHeight, gState2.resolution);
  GR2(GrGlideInitFn, "_grGlideInit@0")();
  GR2(GrSstSelectFn, "_grSstSelect@4")(0);
  const int32_t opened = GR2(Gr2SstWinOpenFn, "_grSstWinOpen@28")(
      reinterpret_cast<uintptr_t>(gWindow), windowed ? kResolutionNone : gState2.resolution, 0, 0,
      0, 3, 1);
  if (!opened) {
    GR2(GrGlideShutdownFn, "_grGlideShutdown@0")();
    return false;
  }
  defaultState(true);
  return true;
}

}  // namespace

void GlideSetWindow(void* window) {
  gWindow = window;
}

void GlideUseVersion2(int32_t on) {
  gVersion2 = on != 0;
}
bool GlideUsingVersion2() {
  return gVersion2;
}

// The device argument is ignored, and the window is not opened here; only GlideInit does that.
void GlideSetResolution(int32_t, int32_t width, int32_t height) {
  SetGlideRenderer(&GlideRenderer::Instance());
  SelectRenderer(1);
  ScreenWidth = width;
  ScreenHeight = height;
  DebugPrint("Glide resolution set to %d,%d\n", width, height);
}

bool GlideInit(int32_t windowed, int32_t width, int32_t height) {
  ScreenWidth = width;
  ScreenHeight = height;
  // The new size is stored even when the device is already open, but the open window is not
  // reopened at that size.
  if (gOpen) return true;
  if (!(gVersion2 ? init2(windowed) : init3(windowed))) return false;
  state().combine = 0;
  GlideTexturesInit();
  // gOpen is set only once both the device and its texture cache are ready.
  gOpen = true;
  return true;
}

void GlideShutdown() {
  if (!gOpen) return;
  // Cleared first, so later calls see a closed device. The texture caches are kept; only
  // GlideReset clears them.
  gOpen = false;
  if (gVersion2) {
    GR2(GrGlideShutdownFn, "_grGlideShutdown@0")();
    return;
  }
  GR3(Gr3SstWinCloseFn, "_grSstWinClose@4")(gContext);
  gContext = 0;
  GR3(GrGlideShutdownFn, "_grGlideShutdown@0")();
}

bool GlideIsOpen() {
  return gOpen;
}

void GlideClear(uint32_t rgb) {
  if (!gOpen) return;
  if (gVersion2)
    GR2(GrBufferClearFn, "_grBufferClear@12")(rgb, 0, 0xFFFF);
  else
    GR3(GrBufferClearFn, "_grBufferClear@12")(rgb, 0, uint32_t(gDepthMax));
}

void GlideSwap() {
  if (!gOpen) return;
  GRV(gVersion2, GrBufferSwapFn, "_grBufferSwap@4")(1);
}

void GlideBeginFrame() {
  GlideTexturesNextFrame();
}
void GlideEndFrame() {}

void GlideSetCombine(int32_t mode) {
  if (!gOpen) return;
  // The mode is stored before the device calls, and GlideSelectTexture reads it to decide whether
  // to switch. Mode 0 uses the first settings, and any other value uses the textured ones that
  // defaultState also sets.
  state().combine = mode;
  const bool v2 = gVersion2;
  if (mode == 0) {
    GRV(v2, GrCombineFn, "_grColorCombine@20")(1, 0, 0, 2, 0);
    GRV(v2, GrTexCombineFn, "_grTexCombine@28")(0, 0, 0, 0, 0, 0, 0);
  } else {
    GRV(v2, GrCombineFn, "_grColorCombine@20")(3, 1, 0, 1, 0);
    texturedCombine(v2);
  }
}

int32_t GlideCombineMode() {
  return state().combine;
}

void GlideSetDepthMode(int32_t mode) {
  if (!gOpen || mode < 0 || mode > 2) return;
  // Mode 0 turns depth writes off and compares with 7. Mode 1 writes and compares with 3, as
  // defaultState does. Mode 2 writes and compares with 7. Any other mode is ignored.
  const int32_t mask = mode == 0 ? 0 : 1;
  const int32_t compare = mode == 1 ? 3 : 7;
  GRV(gVersion2, GrDepthMaskFn, "_grDepthMask@4")(mask);
  GRV(gVersion2, GrDepthBufferFunctionFn, "_grDepthBufferFunction@4")(compare);
}

void GlideSetFilter(int32_t on) {
  if (!gOpen) return;
  // Any non-zero value gives 1.
  const int32_t f = on ? 1 : 0;
  GRV(gVersion2, GrTexFilterModeFn, "_grTexFilterMode@12")(0, f, f);
}

void GlideSetBlendState(int32_t state) {
  if (!gOpen) return;
  const bool v2 = gVersion2;
  if (state != 0) {
    // Additive: texel times vertex colour, weighted by the vertex alpha.
    GRV(v2, GrChromakeyModeFn, "_grChromakeyMode@4")(1);
    GRV(v2, GrChromakeyValueFn, "_grChromakeyValue@4")(0);
    GRV(v2, GrDepthMaskFn, "_grDepthMask@4")(0);
    texturedCombine(v2);
    // Only Glide 2 forces this filter mode in the blended path; Glide 3 keeps whatever filter it
    // had.
    if (v2) GR2(GrTexFilterModeFn, "_grTexFilterMode@12")(0, 1, 1);
    GRV(v2, GrCombineFn, "_grColorCombine@20")(3, 1, 0, 1, 0);
    GRV(v2, GrCombineFn, "_grAlphaCombine@20")(1, 0, 0, 2, 0);
    GRV(v2, GrAlphaBlendFunctionFn, "_grAlphaBlendFunction@16")(1, 4, 4, 0);
    // Blended drawing turns fog off and opaque drawing turns it back on, still subject to
    // fogUsable and DirectFogEnabled.
    GlideSetFogMode(false);
    return;
  }
  // Opaque, filtered whatever the filter was.
  GRV(v2, GrChromakeyModeFn, "_grChromakeyMode@4")(0);
  GRV(v2, GrDepthMaskFn, "_grDepthMask@4")(1);
  texturedCombine(v2);
  GRV(v2, GrTexFilterModeFn, "_grTexFilterMode@12")(0, 1, 1);
  GRV(v2, GrCombineFn, "_grColorCombine@20")(3, 1, 0, 1, 0);
  GRV(v2, GrCombineFn, "_grAlphaCombine@20")(3, 1, 0, 1, 0);
  GRV(v2, GrTexClampModeFn, "_grTexClampMode@12")(0, 0, 0);
  GRV(v2, GrAlphaBlendFunctionFn, "_grAlphaBlendFunction@16")(4, 0, 4, 0);
  GlideSetFogMode(true);
}

void GlideSetChromaKey(int32_t on) {
  if (!gOpen) return;
  GRV(gVersion2, GrChromakeyModeFn, "_grChromakeyMode@4")(on ? 1 : 0);
  // The key value 0 is set only when the key is turned on.
  if (on) GRV(gVersion2, GrChromakeyValueFn, "_grChromakeyValue@4")(0);
}

void GlideSetFog(uint32_t rgb, float density) {
  gFogColour = rgb;
  gFogDensity = density;
  if (gOpen) {
    // The density is scaled by 0.01, so 50 generates the exponential table at 0.5.
    const float scaled = density * 0.01f;
    if (gVersion2) {
      GR2(GrFogColorValueFn, "_grFogColorValue@4")(rgb);
      GR2(GuFogGenerateExp2Fn, "_guFogGenerateExp2@8")(gFogTable2, scaled);
      GR2(GrFogTableFn, "_grFogTable@4")(gFogTable2);
    } else {
      GR3(GrFogColorValueFn, "_grFogColorValue@4")(rgb);
      if (!gFogAsked3) {
        gFogAsked3 = true;
        int32_t entries = 0;
        // The size counts only if the query writes all 4 bytes of `entries`.
        if (GR3(Gr3GetFn, "_grGet@12")(kGetFogTableEntries, 4, &entries) == 4 && entries >= 1 &&
            entries <= 256)
          gFogTable3.assign(size_t(entries), 0);
      }
      if (!gFogTable3.empty()) {
        GR3(GuFogGenerateExp2Fn, "_guFogGenerateExp2@8")(gFogTable3.data(), scaled);
        GR3(GrFogTableFn, "_grFogTable@4")(gFogTable3.data());
      }
    }
  }
  // Runs whether or not the device is open, so the clear colour always follows the fog colour.
  GlideSetClearColor(rgb);
  GlideSetFogMode(true);
}

void GlideSetFogMode(bool on) {
  if (!gOpen) return;
  // Mode 2 needs the global fog setting, the caller's request and a fog table; anything else gives
  // 0.
  const int32_t mode = DirectFogEnabled() && on && fogUsable() ? 2 : 0;
  GRV(gVersion2, GrFogModeFn, "_grFogMode@4")(mode);
}

void GlideAdjustFogDensity(float delta) {
  // Works from the stored values, for example 40 + 5 regenerates the table at 45 × 0.01.
  GlideSetFog(gFogColour, gFogDensity + delta);
}

void GlideSetTransparency(int32_t on) {
  // Turning it off leaves the mode alone; GlideSelectTexture switches back to textured when it
  // finds mode 0.
  if (on) GlideSetCombine(0);
}

void GlideSetClearColor(uint32_t rgb) {
  gClearColour = rgb;
}
uint32_t GlideClearColor() {
  return gClearColour;
}

void GlideDrawStrip(int32_t count, GlideVertex* vertices) {
  if (!gOpen || count < 1 || !vertices) return;
  // Only Glide 2 snaps, in place; Glide 3 draws the vertices unchanged with a 60-byte stride.
  if (gVersion2) {
    for (int32_t i = 0; i < count; ++i) snap(vertices[i]);
    GR2(Gr2DrawPolygonVertexListFn, "_grDrawPolygonVertexList@8")(count, vertices);
  } else {
    GR3(Gr3DrawVertexArrayContiguousFn, "_grDrawVertexArrayContiguous@16")
    (3, uint32_t(count), vertices, sizeof(GlideVertex));
  }
}

void GlideDrawLine(int32_t count, GlideVertex* vertices) {
  // Fewer than one vertex has no closing line to draw.
  if (!gOpen || count < 1 || !vertices) return;
  for (int32_t i = 0; i < count; ++i) {
    snap(vertices[i]);
    // The caller's colours are overwritten with white, on both versions.
    vertices[i].r = vertices[i].g = vertices[i].b = 255.0f;
  }
  auto line = GRV(gVersion2, GrDrawLineFn, "_grDrawLine@8");
  for (int32_t i = 0; i + 1 < count; ++i) line(&vertices[i], &vertices[i + 1]);
  // Closes the loop: with 3 vertices this draws 0-1, 1-2 and then 0-2. With 1 vertex it draws a
  // single line from vertex 0 to itself.
  line(&vertices[0], &vertices[count - 1]);
}

void GlideDrawVertexArray(int32_t vertexCount, GlideVertex* vertices, int32_t pointerCount,
                          GlideVertex** pointers, bool snapVertices) {
  if (!gOpen || !vertices || !pointers || vertexCount < 1 || pointerCount < 3) return;
  // Whole triples only, and only of vertices inside the array.
  const int32_t whole = pointerCount - pointerCount % 3;
  auto inside = [&](const GlideVertex* p) { return p >= vertices && p < vertices + vertexCount; };
  bool allInside = true;
  for (int32_t i = 0; i < whole && allInside; ++i) allInside = inside(pointers[i]);
  std::vector<GlideVertex*> kept;
  GlideVertex** list = pointers;
  int32_t listCount = whole;
  // When every pointer is inside the array, the caller's list is used directly; otherwise any
  // triple with a pointer outside it is dropped whole.
  if (!allInside) {
    for (int32_t i = 0; i < whole; i += 3)
      if (inside(pointers[i]) && inside(pointers[i + 1]) && inside(pointers[i + 2]))
        kept.insert(kept.end(), pointers + i, pointers + i + 3);
    list = kept.data();
    listCount = int32_t(kept.size());
  }
  if (listCount == 0) return;
  if (gVersion2) {
    if (snapVertices)
      for (int32_t i = 0; i < vertexCount; ++i) snap(vertices[i]);
    auto triangle = GR2(GrDrawTriangleFn, "_grDrawTriangle@12");
    for (int32_t i = 0; i < listCount; i += 3) triangle(list[i], list[i + 1], list[i + 2]);
  } else {
    GR3(Gr3DrawVertexArrayFn, "_grDrawVertexArray@12")(6, uint32_t(listCount), list);
  }
}

void GlideDrawLine3D(uint32_t argb, float x0, float y0, float x1, float y1) {
  if (!gOpen) return;
  GlideVertex v[2] = {};
  const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
  for (int i = 0; i < 2; ++i) {
    v[i].x = xs[i] + kSnapOffset;
    v[i].y = ys[i] + kSnapOffset;
    // For example, 0x80FF0000 gives a = 128, r = 255, g = 0 and b = 0.
    v[i].r = float((argb >> 16) & 0xFF);
    v[i].g = float((argb >> 8) & 0xFF);
    v[i].b = float(argb & 0xFF);
    v[i].a = float(argb >> 24);
    v[i].ooz = 1.0f;
    v[i].oow = 1.0f;
  }
  GRV(gVersion2, GrDrawLineFn, "_grDrawLine@8")(&v[0], &v[1]);
}

void GlideTextureScale(int32_t width, int32_t height, float* sScale, float* tScale) {
  float s = 256.0f, t = 256.0f;
  if (width > 0 && height > 0) {
    // The longer side spans 256, so 64x16 gives s = 256 and t = 256 / 4 = 64. A zero or negative
    // size leaves both at 256.
    if (width > height) t = 256.0f / (float(width) / float(height));
    if (height > width) s = 256.0f / (float(height) / float(width));
  }
  if (sScale) *sScale = s;
  if (tScale) *tScale = t;
}

void GlideReset() {
  // Shuts down while the flag still names the open library, and clears the bindings last, so the
  // next use must bind again.
  GlideShutdown();
  gVersion2 = false;
  gState3 = {};
  gState2 = {};
  gContext = 0;
  gDepthMax = 0xFFFF;
  gFogColour = 0;
  gFogDensity = 0;
  gFogTable3.clear();
  gFogAsked3 = false;
  gClearColour = 0;
  gWindow = nullptr;
  GlideTexturesReset();
  gGlide3 = {};
  gGlide2 = {};
}
