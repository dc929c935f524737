/*
 * Wraps an attached Direct3D device for the game's renderer. One file-wide state record holds the
 * device, viewport, chipset number, texture class, fog, depth and alpha modes, and the result of
 * the latest device call. DirectInitView builds a black background material, then attaches the
 * device, which clears texture slots, finds texture formats and sets default states before an
 * optional view hook runs. A chipset number picks a row of per-card choices that the depth, alpha,
 * colour-key, fog and HUD functions consult. Drawing goes through small wrappers that skip empty
 * input, and a direct back-buffer lock is ended before clears, flips and copies.
 */
#include "client/render/direct.h"

#include <cstdio>

#include "client/render/d3dapp.h"
#include "client/render/d3dapp_error_text.h"
#include "client/render/d3dapp_state.h"
#include "client/render/direct_dump.h"
#include "client/render/direct_textures.h"
#include "client/util/debug_log.h"
#include "platform/os/system.h"

using namespace platform;

namespace {

// The single record shared by every function below; each device call stores its result in
// lastResult.
DirectBackEndState gState;
DirectViewHook gViewHook = nullptr;
DirectFatalHook gFatalHook = nullptr;

// Hands the message to the fatal hook when one is set and then returns to the caller; otherwise it
// logs the message and ends the process with exit code 1.
void fatal(const char* detail, int line) {
  if (gFatalHook) {
    gFatalHook(detail, line);
    return;
  }
  DebugPrint("Direct3D back end: %s (line %d)\n", detail, line);
  std::fprintf(stderr, "direct: %s\n", detail);
  platform::exitProcess(1);
}
// Test overrides for the front and back buffers; none means the framework's own buffers are used.
DdSurface gTestFront = DdSurface::none;
DdSurface gTestBack = DdSurface::none;

// Every draw is sent with clipping and extent tracking turned off.
constexpr uint32_t kDrawFlags = D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS;
constexpr uint32_t kWhite = 0x00FFFFFFu;

// Every render-state change overwrites gState.lastResult, so only the outcome of the last call
// survives.
void rs(D3dRenderState state, uint32_t value) {
  gState.lastResult = deviceSetRenderState(gState.device, state, value);
}

DdSurface frontBuffer() {
  return gTestFront != DdSurface::none ? gTestFront : d3dappi.lpFrontBuffer;
}

// A zero or negative count or a null array draws nothing and leaves lastResult as it was.
void draw(uint32_t primitive, int32_t count, const DirectVertex* vertices) {
  if (count <= 0 || !vertices) return;
  gState.lastResult = deviceDrawPrimitive(
      gState.device, primitive, std::span<const DirectVertex>(vertices, size_t(count)), kDrawFlags);
}

void drawIndexed(uint32_t primitive, int32_t count, const DirectVertex* vertices,
                 std::span<const uint16_t> indices) {
  if (count <= 0 || !vertices) return;
  // An index past the vertices would read outside the caller's array.
  for (uint16_t i : indices)
    if (i >= count) return;
  gState.lastResult = deviceDrawIndexedPrimitive(
      gState.device, primitive, std::span<const DirectVertex>(vertices, size_t(count)), indices,
      kDrawFlags);
}

// Sets a chipset blend set's destination blend and texture blend. A and B also turn colour keying
// on, C leaves colour keying as it was, and None changes nothing.
void setBlendSet(DirectBlendSet set) {
  switch (set) {
    case DirectBlendSet::A:
      rs(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
      rs(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
      rs(D3DRENDERSTATE_COLORKEYENABLE, 1);
      break;
    case DirectBlendSet::B:
      rs(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
      rs(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_ADD);
      rs(D3DRENDERSTATE_COLORKEYENABLE, 1);
      break;
    case DirectBlendSet::C:
      rs(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
      rs(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
      break;
    case DirectBlendSet::None:
      break;
  }
}

// Retries a lock that reports the surface busy, but only so often: a lock
// that never comes back must not hang the frame.
DdResult lockWithRetry(DdSurface s, DdSurfaceDesc& desc) {
  DdResult r = DDERR_GENERIC;
  for (int i = 0; i < kDirectLockAttempts; ++i) {
    r = surfaceLock(s, nullptr, desc, DDLOCK_WAIT);
    if (!ddFailed(r)) return r;
    // Only busy results are retried, up to kDirectLockAttempts times; any other failure is
    // returned at once, and the last busy result comes back if every attempt fails.
    if (r != DDERR_WASSTILLDRAWING && r != DDERR_SURFACEBUSY) return r;
  }
  return r;
}

}  // namespace

// --- Chipset -------------------------------------------------------------

DirectChipsetRow DirectChipsetInfo(int32_t chipset) {
  using B = DirectBlendSet;
  switch (chipset) {
    case 0:
    case 1:
    case 2:
      return {0, true, false, D3DCMP_ALWAYS, B::A};
    case 3:
    case 4:
    case 5:
    case 7:
    case 14:
      return {0, false, false, D3DCMP_ALWAYS, B::A};
    case 6:
      return {0, false, false, D3DCMP_GREATEREQUAL, B::B};
    case 8:
      return {2, false, false, D3DCMP_GREATEREQUAL, B::C};
    case 9:
      return {0, false, true, D3DCMP_GREATEREQUAL, B::A};
    case 10:
    case 12:
      return {2, false, true, D3DCMP_ALWAYS, B::C};
    case 11:
      return {2, false, false, D3DCMP_ALWAYS, B::B};
    case 13:
      return {2, false, false, D3DCMP_ALWAYS, B::C};
    // Unknown chipsets get texture class -1, which DirectSetChipset ignores, and blend set None,
    // so non-zero alpha states then only switch blending on.
    default:
      return {-1, false, false, D3DCMP_ALWAYS, B::None};
  }
}

// Always stores the number, but changes the texture class only for a known chipset, so an unknown
// one keeps the previous class.
void DirectSetChipset(int32_t chipset) {
  gState.chipset = chipset;
  int32_t cls = DirectChipsetInfo(chipset).textureClass;
  if (cls >= 0) gState.textureClass = cls;
}
int32_t DirectGetChipset() {
  return gState.chipset;
}
bool DirectChipsetDrawsHud2D() {
  return DirectChipsetInfo(gState.chipset).hudAfterScene;
}
int32_t DirectTextureClass() {
  return gState.textureClass;
}
// The setting is always stored, but reaches the device only while a device is attached.
void DirectSetFilterSetting(int32_t on) {
  gState.filterSetting = on;
  if (gState.attached) DirectSetFilter(on);
}
void DirectEnableFog(int32_t on) {
  gState.fogEnabled = on;
}
int32_t DirectFogEnabled() {
  return gState.fogEnabled;
}

// --- Start-up ------------------------------------------------------------

void DirectSetViewHook(DirectViewHook hook) {
  gViewHook = hook;
}

void DirectSetFatalHook(DirectFatalHook hook) {
  gFatalHook = hook;
}

// Replaces any previous background material with a new black one (ramp size 1), sets it as the
// viewport background, then attaches the device. The unnamed surface parameter is not used.
// Returns false when the material cannot be made; otherwise it returns the view hook's answer, or
// true when no hook is set.
bool DirectInitView(DirectDraw ddraw, Direct3D d3d, D3dDevice device, D3dViewport viewport,
                    DdSurface, bool hardware, int width, int height) {
  if (gState.background != D3dMaterial::none) {
    materialRelease(gState.background);
    gState.background = D3dMaterial::none;
  }
  D3dMaterial material;
  gState.lastResult = d3dCreateMaterial(d3d, material);
  if (ddFailed(gState.lastResult)) return false;
  gState.background = material;
  D3dMaterialDesc desc;
  desc.diffuse = {0, 0, 0, 1.0f};
  desc.ambient = {0, 0, 0, 1.0f};
  desc.rampSize = 1;
  materialSetMaterial(material, desc);
  D3dMaterialHandle handle = 0;
  materialGetHandle(material, device, handle);
  viewportSetBackground(viewport, handle);
  gState.hardware = hardware;
  DirectAttachDevice(ddraw, d3d, device, viewport, hardware);
  if (gViewHook) return gViewHook(width, height);
  return true;
}

bool DirectAttachDevice(DirectDraw ddraw, Direct3D d3d, D3dDevice device, D3dViewport viewport,
                        bool hardware) {
  gState.ddraw = ddraw;
  gState.d3d = d3d;
  gState.device = device;
  gState.viewport = viewport;
  gState.hardware = hardware;
  gState.attached = true;
  return DirectStartup(0, 0, 0);
}

// Texture slots are cleared for any mode. Only mode 0 goes on to find texture formats and set
// default states; any other mode returns false.
bool DirectStartup(int32_t mode, int32_t, int32_t) {
  DirectClearTextureSlots();
  if (mode != 0) return false;
  DirectFindTextureFormats();
  DirectSetDefaultStates();
  return true;
}

// The greater-or-equal depth compare pairs with DirectClearBuffers filling depth with 0: any drawn
// depth passes against a cleared buffer, and larger values end up in front.
void DirectSetDefaultStates() {
  rs(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  rs(D3DRENDERSTATE_ZENABLE, 1);
  rs(D3DRENDERSTATE_ZWRITEENABLE, 1);
  rs(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
  rs(D3DRENDERSTATE_COLORKEYENABLE, 0);
  rs(D3DRENDERSTATE_SPECULARENABLE, 0);
  rs(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
  rs(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
  rs(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
}

// Ends direct back-buffer access, clears the texture slots, and releases the copy surface and the
// background material. The DirectDraw and Direct3D objects stay in the state; only the device and
// viewport are cleared.
void DirectDetach() {
  DirectReleaseBackBuffer();
  DirectClearTextureSlots();
  if (gState.copySurface != DdSurface::none) surfaceRelease(gState.copySurface);
  gState.copySurface = DdSurface::none;
  gState.copyBits = nullptr;
  if (gState.background != D3dMaterial::none) materialRelease(gState.background);
  gState.background = D3dMaterial::none;
  gState.device = D3dDevice::none;
  gState.viewport = D3dViewport::none;
  gState.attached = false;
}

// --- Scenes and drawing --------------------------------------------------

void DirectBeginScene(bool dump) {
  // Each scene starts with no texture bound and currentTexture set to -1, so nothing stays bound
  // from the last frame. The frame counter goes up and the per-frame selection count restarts at
  // 0.
  gState.lastResult = deviceBeginScene(gState.device);
  rs(D3DRENDERSTATE_TEXTUREHANDLE, 0);
  gState.currentTexture = -1;
  ++gState.frame;
  gState.selectionsThisFrame = 0;
  if (dump) DirectDumpOpen();
}

void DirectEndScene() {
  gState.lastResult = deviceEndScene(gState.device);
  if (DirectDumping()) DirectDumpClose();
}

// Does nothing, and the argument is ignored.
void DirectSetTextureState(int32_t) {}

void DirectDrawPolygon(int32_t count, DirectVertex* vertices) {
  DirectDumpPolygon(count, vertices);
  draw(D3DPT_TRIANGLEFAN, count, vertices);
}

void DirectDrawLineStrip(int32_t count, DirectVertex* vertices) {
  if (count <= 0 || !vertices) return;
  // Lines are always white: the caller's vertex colours are overwritten in place.
  for (int32_t i = 0; i < count; ++i) vertices[i].diffuse = kWhite;
  draw(D3DPT_LINESTRIP, count, vertices);
}

void DirectDrawPoints(int32_t count, DirectVertex* vertices) {
  draw(D3DPT_POINTLIST, count, vertices);
}

void DirectDrawIndexedTriangles(int32_t count, DirectVertex* vertices,
                                std::span<const uint16_t> indices) {
  drawIndexed(D3DPT_TRIANGLELIST, count, vertices, indices);
}

void DirectDrawIndexedLines(int32_t count, DirectVertex* vertices,
                            std::span<const uint16_t> indices) {
  if (count <= 0 || !vertices) return;
  // The colours are overwritten before drawIndexed checks the indices, so they change even when a
  // bad index skips the draw.
  for (int32_t i = 0; i < count; ++i) vertices[i].diffuse = kWhite;
  drawIndexed(D3DPT_LINELIST, count, vertices, indices);
}

void DirectDrawLine(uint32_t colour, float x0, float y0, float x1, float y1) {
  DirectVertex v[2] = {{x0, y0, 1.0f, 1.0f, colour, 0, 0, 0},
                       {x1, y1, 1.0f, 1.0f, colour, 0, 0, 0}};
  draw(D3DPT_LINESTRIP, 2, v);
}

// --- States --------------------------------------------------------------

void DirectSetZMode(int32_t mode) {
  if (DirectDumping()) DirectDumpLine("Zmode %d", mode);
  // Mode 0 turns depth test and depth write off, mode 1 uses greater-or-equal, and mode 2 uses the
  // chipset's compare. Any other mode changes no device state but is still stored as depthMode,
  // and DirectClearBuffers skips the depth clear only for mode 0.
  switch (mode) {
    case 0:
      rs(D3DRENDERSTATE_ZENABLE, 0);
      rs(D3DRENDERSTATE_ZWRITEENABLE, 0);
      break;
    case 1:
      rs(D3DRENDERSTATE_ZENABLE, 1);
      rs(D3DRENDERSTATE_ZWRITEENABLE, 1);
      rs(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
      break;
    case 2:
      rs(D3DRENDERSTATE_ZENABLE, 1);
      rs(D3DRENDERSTATE_ZWRITEENABLE, 1);
      rs(D3DRENDERSTATE_ZFUNC, DirectChipsetInfo(gState.chipset).depthMode2Compare);
      break;
    default:
      break;
  }
  gState.depthMode = mode;
}

// State 0 restores opaque drawing and turns fog back on if fog is enabled. Any other state applies
// the chipset blend set and turns blending on and fog off. Only state 1 also stops depth writes,
// so state 2, which DirectSetColorKey uses, keeps them.
void DirectSetAlphaState(int32_t state) {
  if (DirectDumping()) DirectDumpLine("AlphaState %d", state);
  gState.alphaState = state;
  if (state == 0) {
    rs(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    rs(D3DRENDERSTATE_BLENDENABLE, 0);
    rs(D3DRENDERSTATE_ZWRITEENABLE, 1);
    rs(D3DRENDERSTATE_COLORKEYENABLE, 0);
    if (gState.fogEnabled) rs(D3DRENDERSTATE_FOGENABLE, 1);
    return;
  }
  setBlendSet(DirectChipsetInfo(gState.chipset).blendSet);
  rs(D3DRENDERSTATE_BLENDENABLE, 1);
  if (state == 1) rs(D3DRENDERSTATE_ZWRITEENABLE, 0);
  rs(D3DRENDERSTATE_FOGENABLE, 0);
}

void DirectSetColorKey(int32_t on) {
  if (DirectDumping()) DirectDumpLine("ColorKey %d", on);
  // Class 0 textures switch the device's colour key; other classes switch alpha state 2 on, or
  // state 0 off.
  if (gState.textureClass == 0)
    rs(D3DRENDERSTATE_COLORKEYENABLE, on ? 1 : 0);
  else
    DirectSetAlphaState(on ? 2 : 0);
}

void DirectSetFilter(int32_t on) {
  if (DirectDumping()) DirectDumpLine("Filter %d", on);
  // Linear filtering needs both the caller's request and the stored setting; for example, on 1
  // with setting 0 gives nearest.
  uint32_t f = (on && gState.filterSetting) ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
  rs(D3DRENDERSTATE_TEXTUREMAG, f);
  rs(D3DRENDERSTATE_TEXTUREMIN, f);
}

void DirectSetFogActive(bool on) {
  rs(D3DRENDERSTATE_FOGENABLE, (gState.fogEnabled && on) ? 1 : 0);
}

// Untextured drawing means opaque, no texture, fog off and depth off. Turning it off restores fog
// (if enabled) and depth mode 1, not the mode that was set before.
void DirectSetUntexturedMode(int32_t on) {
  if (on) {
    DirectSetAlphaState(0);
    rs(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    gState.currentTexture = -1;
    DirectSetFogActive(false);
    DirectSetZMode(0);
  } else {
    DirectSetFogActive(true);
    DirectSetZMode(1);
  }
}

// With table fog, the chipset gets exponential-squared fog from 10 to 80000 at the given density.
// Without table fog, fogEnabled is cleared, so DirectSetFogActive and DirectAddFogDensity keep fog
// off until DirectEnableFog sets it again. In both cases the colour also becomes the framework's
// clear colour.
void DirectSetFog(uint32_t colour, float density) {
  if (DirectChipsetInfo(gState.chipset).tableFog) {
    rs(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP2);
    rs(D3DRENDERSTATE_FOGTABLESTART, d3dFloat(10.0f));
    rs(D3DRENDERSTATE_FOGTABLEEND, d3dFloat(80000.0f));
    gState.fogDensity = density;
    rs(D3DRENDERSTATE_FOGTABLEDENSITY, d3dFloat(density));
    rs(D3DRENDERSTATE_FOGCOLOR, colour);
  } else {
    gState.fogEnabled = 0;
  }
  gState.clearColour = colour;
  D3DAppSetClearColor(colour);
  rs(D3DRENDERSTATE_FOGENABLE, gState.fogEnabled ? 1 : 0);
}

// Density changes only while fog is enabled, but the fog switch is sent again either way.
void DirectAddFogDensity(float delta) {
  if (gState.fogEnabled) {
    gState.fogDensity += delta;
    rs(D3DRENDERSTATE_FOGTABLEDENSITY, d3dFloat(gState.fogDensity));
  }
  rs(D3DRENDERSTATE_FOGENABLE, gState.fogEnabled ? 1 : 0);
}

void DirectSetCullMode(int32_t on) {
  if (DirectDumping()) DirectDumpLine("CullMode %d", on);
  rs(D3DRENDERSTATE_CULLMODE, on ? D3DCULL_CCW : D3DCULL_NONE);
}

void DirectSetSpecular(int32_t on) {
  if (DirectDumping()) DirectDumpLine("SetSpecular %d", on);
  rs(D3DRENDERSTATE_SPECULARENABLE, on ? 1 : 0);
}

// --- Buffers -------------------------------------------------------------

DdSurface DirectBackBuffer() {
  return gTestBack != DdSurface::none ? gTestBack : d3dappi.lpBackBuffer;
}

void DirectSetBuffersForTest(DdSurface front, DdSurface back) {
  gTestFront = front;
  gTestBack = back;
}

// Bit 1 fills the back buffer with the colour, and bit 2 fills its attached depth buffer with 0
// unless depth mode is 0; for example, which 3 with depth mode 1 clears both. Direct access is
// ended first so the blits don't meet a surface that is still locked.
void DirectClearBuffers(uint32_t which, uint32_t colour) {
  DirectReleaseBackBuffer();
  DdSurface back = DirectBackBuffer();
  if (which & 1) {
    DdBltFx fx;
    fx.fillColor = colour;
    gState.lastResult =
        surfaceBlt(back, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }
  if ((which & 2) && gState.depthMode != 0) {
    DdBltFx fx;
    fx.fillDepth = 0;
    gState.lastResult = surfaceBlt(surfaceAttachedZBuffer(back), nullptr, DdSurface::none, nullptr,
                                   DDBLT_DEPTHFILL | DDBLT_WAIT, &fx);
  }
}

void DirectFlip() {
  // A back buffer still locked for direct access would make the flip fail
  // as busy every frame; the access ends with the frame.
  DirectReleaseBackBuffer();
  gState.lastResult = surfaceFlip(frontBuffer(), DdSurface::none, DDFLIP_WAIT);
}

// Locks the back buffer itself for direct writing and keeps it locked until
// DirectReleaseBackBuffer, a clear or a flip. A recorded lock on the same surface is dropped first
// so the surface is not locked twice. On failure, no lock is recorded.
bool DirectGetBackBuffer(uint8_t** pixels, int32_t* pitch) {
  DdSurface back = DirectBackBuffer();
  if (back == DdSurface::none) return false;
  if (gState.backBufferLocked == back) surfaceUnlock(back);
  gState.backBufferLocked = DdSurface::none;
  DdSurfaceDesc desc;
  gState.lastResult = lockWithRetry(back, desc);
  if (ddFailed(gState.lastResult)) return false;
  gState.backBufferLocked = back;
  if (pixels) *pixels = desc.surface;
  if (pitch) *pitch = desc.pitch;
  return true;
}

void DirectReleaseBackBuffer() {
  if (gState.backBufferLocked != DdSurface::none) surfaceUnlock(gState.backBufferLocked);
  gState.backBufferLocked = DdSurface::none;
}

// Gives a snapshot instead of a lock: the back buffer is blitted into a system-memory copy of the
// same size and format, and the copy's pointer and pitch are returned. The copy is kept across
// calls and remade when the back buffer's size changes. Its pointer comes from one lock and is
// kept after unlocking. Writes to the returned pixels are not copied back to the back buffer here.
bool DirectLockBackBuffer(uint8_t** pixels, int32_t* pitch) {
  DirectReleaseBackBuffer();
  DdSurface back = DirectBackBuffer();
  DdSurfaceDesc backDesc;
  if (back == DdSurface::none || ddFailed(surfaceGetDesc(back, backDesc))) return false;
  if (gState.copySurface != DdSurface::none) {
    DdSurfaceDesc copyDesc;
    surfaceGetDesc(gState.copySurface, copyDesc);
    // A new mode needs a copy of the new size.
    if (copyDesc.width != backDesc.width || copyDesc.height != backDesc.height) {
      surfaceRelease(gState.copySurface);
      gState.copySurface = DdSurface::none;
    }
  }
  if (gState.copySurface == DdSurface::none) {
    DdSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.width = backDesc.width;
    desc.height = backDesc.height;
    desc.pixelFormat = backDesc.pixelFormat;
    gState.lastResult = ddCreateSurface(gState.ddraw, desc, gState.copySurface);
    if (ddFailed(gState.lastResult)) {
      gState.copySurface = DdSurface::none;
      char detail[64];
      std::snprintf(detail, sizeof detail, "surface failed: %ld",
                    static_cast<long>(static_cast<int32_t>(gState.lastResult)));
      // A copy surface that cannot be made goes to the fatal path; false comes back only when a
      // fatal hook lets the call return.
      fatal(detail, __LINE__);
      return false;
    }
    DdSurfaceDesc locked;
    gState.lastResult = lockWithRetry(gState.copySurface, locked);
    if (ddFailed(gState.lastResult)) return false;
    gState.copyBits = locked.surface;
    gState.copyPitch = locked.pitch;
    surfaceUnlock(gState.copySurface);
  }
  gState.lastResult = surfaceBlt(gState.copySurface, nullptr, back, nullptr, DDBLT_WAIT, nullptr);
  if (pixels) *pixels = gState.copyBits;
  if (pitch) *pitch = gState.copyPitch;
  return !ddFailed(gState.lastResult);
}

// The z-buffer code gets its own name. An unrecognised nonzero code is printed in hex, so code
// 0x1234 gives "Unrecognized DirectX error=1234". The buffer is static, so the next call
// overwrites the text.
const char* DirectErrorText(uint32_t code) {
  static char buffer[48];
  if (code == D3DERR_ZBUFF_NEEDS_VIDEOMEMORY) return "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY";
  const char* text = D3DAppErrorText(code);
  if (code != 0 && std::string_view(text) == "Unrecognized error value.") {
    std::snprintf(buffer, sizeof buffer, "Unrecognized DirectX error=%X", code);
    return buffer;
  }
  return text;
}

DirectBackEndState& DirectState() {
  return gState;
}

// Releases the textures through the texture module, then returns the state, both hooks and the
// test buffers to their defaults.
void DirectReset() {
  DirectReleaseAllTextures();
  gState = DirectBackEndState{};
  gViewHook = nullptr;
  gFatalHook = nullptr;
  gTestFront = gTestBack = DdSurface::none;
}
