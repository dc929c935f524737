/*
 * Implements the Renderer interface twice and holds the choice between back ends. Direct3DRenderer
 * passes each call straight to its Direct* function. RecordingRenderer appends one formatted text
 * line per call to calls and numbers textures itself. SetGlideRenderer must hand in the Glide back
 * end before SelectRenderer can choose it. ActiveRenderer returns a test renderer when one is set,
 * and otherwise the chosen one, which starts as the Direct3D object.
 */
#include "client/render/renderer.h"

#include <cstdarg>
#include <cstdio>

#include "client/render/direct_textures.h"

int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;

namespace {

Direct3DRenderer gDirect;
// Points at the Direct3D object from the start, so ActiveRenderer never finds it null.
Renderer* gChosen = &gDirect;
Renderer* gGlide = nullptr;
Renderer* gTest = nullptr;

// The format attribute lets GCC and Clang check the arguments against the format string.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...) {
  // vsnprintf cuts off output longer than 159 characters.
  char buffer[160];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  return buffer;
}

}  // namespace

void Direct3DRenderer::BeginFrame(bool dump) {
  DirectBeginScene(dump);
}
void Direct3DRenderer::EndFrame() {
  DirectEndScene();
}
void Direct3DRenderer::SetTextureState(int32_t mode) {
  DirectSetTextureState(mode);
}
void Direct3DRenderer::SetDepthMode(int32_t mode) {
  DirectSetZMode(mode);
}
void Direct3DRenderer::SetFilter(int32_t on) {
  DirectSetFilter(on);
}
void Direct3DRenderer::SetAlphaState(int32_t state) {
  DirectSetAlphaState(state);
}
void Direct3DRenderer::SetColorKey(int32_t on) {
  DirectSetColorKey(on);
}
void Direct3DRenderer::SetFog(uint32_t colour, float density) {
  DirectSetFog(colour, density);
}
void Direct3DRenderer::SetFogActive(bool on) {
  DirectSetFogActive(on);
}
void Direct3DRenderer::DrawPolygon(int32_t count, DirectVertex* vertices) {
  DirectDrawPolygon(count, vertices);
}
void Direct3DRenderer::DrawLineStrip(int32_t count, DirectVertex* vertices) {
  DirectDrawLineStrip(count, vertices);
}
void Direct3DRenderer::DrawLine(uint32_t colour, float x0, float y0, float x1, float y1) {
  DirectDrawLine(colour, x0, y0, x1, y1);
}
void Direct3DRenderer::SetUntexturedMode(int32_t on) {
  DirectSetUntexturedMode(on);
}
int32_t Direct3DRenderer::CreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                                        const uint8_t* palette, int32_t alpha, bool discardSource,
                                        bool opaque, const char* sourceFile, int32_t sourceLine) {
  return DirectCreateTexture(pixels, width, height, palette, alpha, discardSource, opaque,
                             sourceFile, sourceLine);
}
void Direct3DRenderer::SelectTexture(int32_t texture) {
  DirectSetTexture(texture);
}
bool Direct3DRenderer::LockTexture(int32_t texture, uint8_t** pixels, int32_t* pitch) {
  return DirectLockTexture(texture, pixels, pitch);
}
bool Direct3DRenderer::UnlockTexture(int32_t texture) {
  return DirectUnlockTexture(texture);
}
void Direct3DRenderer::ReleaseTexture(int32_t texture) {
  // Numbers outside the slot range, such as -1 from a failed CreateTexture, are ignored.
  if (texture >= 0 && texture < kDirectTextureSlots) DirectReleaseTexture(texture);
}

void RecordingRenderer::BeginFrame(bool dump) {
  calls.push_back(line("BeginFrame %d", dump ? 1 : 0));
}
void RecordingRenderer::EndFrame() {
  calls.push_back("EndFrame");
}
void RecordingRenderer::SetTextureState(int32_t mode) {
  calls.push_back(line("SetTextureState %d", mode));
}
void RecordingRenderer::SetDepthMode(int32_t mode) {
  calls.push_back(line("SetDepthMode %d", mode));
}
void RecordingRenderer::SetFilter(int32_t on) {
  calls.push_back(line("SetFilter %d", on));
}
void RecordingRenderer::SetAlphaState(int32_t state) {
  calls.push_back(line("SetAlphaState %d", state));
}
void RecordingRenderer::SetColorKey(int32_t on) {
  calls.push_back(line("SetColorKey %d", on));
}
void RecordingRenderer::SetFog(uint32_t colour, float density) {
  // Colour is printed as six hex digits and density with %g; DrawLine below prints eight digits,
  // so a high byte shows there.
  calls.push_back(line("SetFog %06X %g", colour, double(density)));
}
void RecordingRenderer::SetFogActive(bool on) {
  calls.push_back(line("SetFogActive %d", on ? 1 : 0));
}
void RecordingRenderer::DrawPolygon(int32_t count, DirectVertex*) {
  calls.push_back(line("DrawPolygon %d", count));
}
void RecordingRenderer::DrawLineStrip(int32_t count, DirectVertex*) {
  calls.push_back(line("DrawLineStrip %d", count));
}
void RecordingRenderer::DrawLine(uint32_t colour, float x0, float y0, float x1, float y1) {
  calls.push_back(
      line("DrawLine %08X %g %g %g %g", colour, double(x0), double(y0), double(x1), double(y1)));
}
void RecordingRenderer::SetUntexturedMode(int32_t on) {
  calls.push_back(line("SetUntexturedMode %d", on));
}
int32_t RecordingRenderer::CreateTexture(const uint8_t*, int32_t width, int32_t height,
                                         const uint8_t*, int32_t alpha, bool discardSource,
                                         bool opaque, const char*, int32_t) {
  calls.push_back(line("CreateTexture %dx%d %d %d %d", width, height, alpha, discardSource ? 1 : 0,
                       opaque ? 1 : 0));
  // The call is logged before the outcome. With failFrom 2, textures 0 and 1 succeed, and every
  // later call returns -1 without advancing nextTexture.
  if (failFrom >= 0 && nextTexture >= failFrom) return -1;
  return nextTexture++;
}
void RecordingRenderer::SelectTexture(int32_t texture) {
  calls.push_back(line("SelectTexture %d", texture));
}
bool RecordingRenderer::LockTexture(int32_t texture, uint8_t**, int32_t*) {
  calls.push_back(line("LockTexture %d", texture));
  // No pixels are handed out, so callers take their lock-failed path.
  return false;
}
bool RecordingRenderer::UnlockTexture(int32_t texture) {
  calls.push_back(line("UnlockTexture %d", texture));
  return false;
}
void RecordingRenderer::ReleaseTexture(int32_t texture) {
  calls.push_back(line("ReleaseTexture %d", texture));
}

void SetGlideRenderer(Renderer* renderer) {
  gGlide = renderer;
}

bool SelectRenderer(int32_t glideFlag) {
  // A non-zero flag with a Glide back end chooses Glide and returns true. A non-zero flag without
  // one keeps Direct3D and returns false. Zero chooses Direct3D and returns true.
  if (glideFlag != 0 && gGlide) {
    gChosen = gGlide;
    return true;
  }
  gChosen = &gDirect;
  return glideFlag == 0;
}

Renderer& ActiveRenderer() {
  // A test renderer overrides the choice without changing it.
  return gTest ? *gTest : *gChosen;
}

bool GlideRendererChosen() {
  // Reads the chosen back end, not ActiveRenderer, so a test renderer does not change the answer;
  // false while no Glide back end is set.
  return gGlide && gChosen == gGlide;
}

void SetRendererForTest(Renderer* renderer) {
  gTest = renderer;
}
