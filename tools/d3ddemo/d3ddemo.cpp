// A few frames of a small 3D scene drawn through the Direct3D stand-in and
// shown by flipping a full-screen DirectDraw chain: a fogged, textured floor
// running to the horizon, spinning z-buffered cubes that cut through each
// other, and alpha-blended glows in front. With VORANTIS_CAPTURE=<dir> the
// frames land there as PNG files. Exits 0 when every frame was drawn and
// shown, 1 with a message otherwise.
//
//   d3ddemo [--frames N] [--window]
//
// N frames (default 6); 0 keeps drawing until the window closes. --window
// draws into a window on a 16-bit desktop instead: the frame is copied to
// the primary surface at the window's inside, through a clipper.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

// 640×480 sizes the display mode, the window's inside, the back buffer and the Z-buffer, and sets
// the screen centre used by project.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 6;
// This is 0xRRGGBB. It is given to the fog render state and, converted to 5-6-5, used as the clear
// colour, so the cleared background has the fog's colour.
constexpr uint32_t kFogColor = 0x7090B0;
// The focal length equals half the width, so a point with x equal to z lands on the right edge:
// 320 + 320·1 = 640. That gives a 90° horizontal view.
constexpr float kFocal = 320.0f;
// Depth is kNear/z, so z = 1 gives 1.0, which is viewport maxZ, and z = 4 gives 0.25.
constexpr float kNear = 1.0f;
// Vertices are drawn unclipped and without extent tracking. The nearest point drawn is the floor's
// front edge at z = 2.
constexpr uint32_t kDrawFlags = D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS;

// Returns true on success. Otherwise it prints the step name and the result code in hex and
// returns false, so callers can chain steps with &&.
bool check(DdResult r, const char* what) {
  if (!ddFailed(r)) return true;
  std::fprintf(stderr, "d3ddemo: %s failed (%08X)\n", what, r);
  return false;
}

struct Point3 {
  float x, y, z;
};

// Camera space (x right, y up, z forward) to a screen vertex; depth grows
// towards the eye, as the greater-or-equal test wants it.
D3dTlVertex project(Point3 p, uint32_t color, float u, float v) {
  // z must be above zero. For example p = (1, 1, 4) gives rhw 0.25, screen (400, 160) and depth
  // 0.25.
  const float rhw = 1.0f / p.z;
  return {kWidth / 2 + kFocal * p.x * rhw,
          kHeight / 2 - kFocal * p.y * rhw,
          kNear * rhw,
          rhw,
          color,
          0xFF000000u,
          u,
          v};
}

// This is set when the window is destroyed or WM_QUIT arrives. main stops drawing frames once it
// is set.
bool gClosed = false;

intptr_t demoProc(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_DESTROY) gClosed = true;
  return defWindowProc(w, message, wParam, lParam);
}

// Every handle starts as none (or 0 or nullptr), so the destructor releases only what the open
// steps managed to create.
struct Demo {
  Window window = nullptr;
  DirectDraw dd{};
  bool windowed = false;
  DdSurface front{}, back{}, zbuffer{};
  DdClipper clipper{};
  Direct3D d3d{};
  D3dDevice device{};
  D3dViewport viewport{};
  D3dMaterial background{};
  DdSurface floorTexture{}, cubeTexture{}, glowTexture{};
  D3dTextureHandle floorHandle = 0, cubeHandle = 0, glowHandle = 0;

  // Release goes textures, material, viewport, device and Direct3D, then the surfaces and clipper,
  // then DirectDraw after its display mode is restored, and the window last.
  ~Demo() {
    for (DdSurface s : {floorTexture, cubeTexture, glowTexture})
      if (s != DdSurface::none) surfaceRelease(s);
    if (background != D3dMaterial::none) materialRelease(background);
    if (viewport != D3dViewport::none) viewportRelease(viewport);
    if (device != D3dDevice::none) deviceRelease(device);
    if (d3d != Direct3D::none) d3dRelease(d3d);
    if (zbuffer != DdSurface::none) surfaceRelease(zbuffer);
    if (back != DdSurface::none) surfaceRelease(back);
    if (front != DdSurface::none) surfaceRelease(front);
    if (clipper != DdClipper::none) clipperRelease(clipper);
    if (dd != DirectDraw::none) {
      ddRestoreDisplayMode(dd);
      ddRelease(dd);
    }
    if (window) destroyWindow(window);
  }

  // This registers the class and creates, shows and foregrounds the window. A failed createWindow
  // is reported through check as DDERR_GENERIC.
  bool makeWindow(uint32_t style, int x, int y, int width, int height) {
    registerWindowClass("D3dDemo", 0, demoProc);
    window = createWindow(0, "D3dDemo", "d3ddemo", style, x, y, width, height);
    if (!window) return check(DDERR_GENERIC, "createWindow");
    showWindow(window, SW_SHOW);
    setForegroundWindow(window);
    return true;
  }

  bool openWindow() {
    const uint32_t style = WS_OVERLAPPEDWINDOW;
    // The outer size adds the style's non-client insets, so the window's inside is exactly
    // 640×480.
    const Rect in = nonClientInsets(style);
    if (!makeWindow(style, CW_USEDEFAULT, CW_USEDEFAULT, kWidth + in.left + in.right,
                    kHeight + in.top + in.bottom))
      return false;
    // The desktop is switched to 16 bits per pixel before DirectDraw is created, the same depth
    // the full-screen path sets.
    DesktopDescription desktop = currentDesktop();
    desktop.format = formatForDepth(16);
    setDesktop(desktop);
    if (!check(directDrawCreate(nullptr, dd), "directDrawCreate") ||
        !check(ddSetCooperativeLevel(dd, window, DDSCL_NORMAL), "ddSetCooperativeLevel"))
      return false;
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS;
    d.caps = DDSCAPS_PRIMARYSURFACE;
    // The clipper is tied to the window, and frame's Blt to the whole-desktop primary goes through
    // it.
    if (!check(ddCreateSurface(dd, d, front), "primary surface") ||
        !check(ddCreateClipper(dd, clipper), "clipper") ||
        !check(clipperSetWindow(clipper, window), "clipper window") ||
        !check(surfaceSetClipper(front, clipper), "SetClipper"))
      return false;
    // Windowed mode has no flip chain. The device renders into this separate 3D-capable offscreen
    // surface, and frame copies it to the primary.
    DdSurfaceDesc b;
    b.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    b.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    b.width = kWidth;
    b.height = kHeight;
    return check(ddCreateSurface(dd, b, back), "back buffer") && makeZBuffer();
  }

  bool openScreen() {
    if (windowed) return openWindow();
    // Full screen uses a popup window at the origin, exclusive access and a 640×480 16-bit mode.
    // The first failure stops the chain.
    if (!makeWindow(WS_POPUP, 0, 0, kWidth, kHeight) ||
        !check(directDrawCreate(nullptr, dd), "directDrawCreate") ||
        !check(ddSetCooperativeLevel(dd, window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
               "ddSetCooperativeLevel") ||
        !check(ddSetDisplayMode(dd, kWidth, kHeight, 16), "ddSetDisplayMode"))
      return false;
    DdSurfaceDesc d;
    // This is a complex flip chain with one back buffer. The back buffer is fetched as the surface
    // attached to the front.
    d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
             DDSCAPS_VIDEOMEMORY;
    d.backBufferCount = 1;
    return check(ddCreateSurface(dd, d, front), "front buffer") &&
           check(surfaceGetAttached(front, DDSCAPS_BACKBUFFER, back), "back buffer") &&
           makeZBuffer();
  }

  // The Z-buffer has the back buffer's size and is attached to it. Both open paths call this
  // before openDevice creates the device on that back buffer.
  bool makeZBuffer() {
    DdSurfaceDesc z;
    z.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    z.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    z.width = kWidth;
    z.height = kHeight;
    z.zBufferBitDepth = 16;
    return check(ddCreateSurface(dd, z, zbuffer), "Z-buffer") &&
           check(surfaceAddAttached(back, zbuffer), "attach Z-buffer");
  }

  bool openDevice() {
    if (!check(d3dCreate(dd, d3d), "d3dCreate")) return false;
    DdGuid guid;
    bool found = false;
    // This takes a device whose hardware description has a colour model and 16-bit render depth.
    // The callback returns false once one has been found.
    d3dEnumDevices(d3d, [&](const DdGuid& g, std::string_view, std::string_view,
                            const D3dDeviceDesc& hardware, const D3dDeviceDesc&) {
      if (hardware.colorModel && (hardware.renderBitDepths & DDBD_16)) {
        guid = g;
        found = true;
      }
      return !found;
    });
    // When no device matches, this is reported as DDERR_NO3D.
    if (!found) return check(DDERR_NO3D, "hardware device");
    if (!check(d3dCreateDevice(d3d, guid, back, device), "d3dCreateDevice") ||
        !check(d3dCreateViewport(d3d, viewport), "viewport") ||
        !check(deviceAddViewport(device, viewport), "AddViewport"))
      return false;
    D3dViewportDesc v;
    v.width = kWidth;
    v.height = kHeight;
    v.clipX = -1.0f;
    v.clipWidth = 2.0f;
    // Clip space spans x from -1 to 1. Height is scaled by the aspect, 2·480/640 = 1.5, and clipY
    // = 0.75 is its top edge, so y runs from 0.75 to -0.75.
    v.clipHeight = 2.0f * kHeight / kWidth;
    v.clipY = v.clipHeight / 2;
    v.minZ = 0.0f;
    v.maxZ = 1.0f;
    // The material, with alpha 1 and a ramp size of 1, becomes the viewport's background through
    // its device handle.
    D3dMaterialDesc black;
    black.diffuse.a = 1.0f;
    black.rampSize = 1;
    D3dMaterialHandle handle = 0;
    return check(viewportSetViewport2(viewport, v), "SetViewport2") &&
           check(deviceSetCurrentViewport(device, viewport), "SetCurrentViewport") &&
           check(d3dCreateMaterial(d3d, background), "material") &&
           check(materialSetMaterial(background, black), "SetMaterial") &&
           check(materialGetHandle(background, device, handle), "material handle") &&
           check(viewportSetBackground(viewport, handle), "SetBackground");
  }

  // A texture surface of the device, filled row by row by `texel`.
  template <typename Texel>
  bool makeTexture(DdSurface& out, D3dTextureHandle& handle, int size, const DdPixelFormat& format,
                   Texel texel) {
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
    d.width = size;
    d.height = size;
    d.pixelFormat = format;
    if (!check(ddCreateSurface(dd, d, out), "texture surface")) return false;
    DdSurfaceDesc locked;
    // The whole surface is locked. texel gets the start of row y (surface + y·pitch) and writes
    // its own bytes per texel at x.
    if (!check(surfaceLock(out, nullptr, locked, DDLOCK_WAIT), "texture lock")) return false;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) texel(locked.surface + y * locked.pitch, x, y);
    // The texture handle is taken only after the unlock succeeds.
    return check(surfaceUnlock(out), "texture unlock") &&
           check(textureGetHandle(out, device, handle), "texture handle");
  }

  bool makeTextures() {
    // The floor: an 8-bit checkerboard with a palette of stone colours.
    std::vector<DdPaletteEntry> entries(256);
    // Entry i is (60 + i/2, 70 + i/3, 40 + i/4). For example, i = 20 gives (70, 76, 45) and i =
    // 200 gives (160, 136, 90).
    for (int i = 0; i < 256; ++i)
      entries[size_t(i)] = {uint8_t(60 + i / 2), uint8_t(70 + i / 3), uint8_t(40 + i / 4), 0};
    DdPalette palette{};
    if (!check(ddCreatePalette(dd, DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, palette), "palette"))
      return false;
    const bool floorOk = makeTexture(floorTexture, floorHandle, 64, ddFormatForDepth(8),
                                     [](uint8_t* row, int x, int y) {
                                       // The checkerboard uses 16×16 squares. The grain adds
                                       // 0..31, so dark squares use indices 20..51 and light ones
                                       // 200..231.
                                       const bool dark = ((x / 16) + (y / 16)) & 1;
                                       const int grain = (x * 7 + y * 13) % 32;
                                       row[x] = uint8_t(dark ? 20 + grain : 200 + grain);
                                     });
    // The local palette is released on both paths. Only a successful SetPalette goes on to the
    // cube texture.
    const bool paletteOk = floorOk && check(surfaceSetPalette(floorTexture, palette), "SetPalette");
    paletteRelease(palette);
    if (!paletteOk) return false;
    // The cubes: 5-6-5 panels with a bright frame.
    const bool cubeOk = makeTexture(
        cubeTexture, cubeHandle, 32, ddFormatForDepth(16), [](uint8_t* row, int x, int y) {
          // Texels 0–2 and 29–31 on each edge form the white frame.
          const bool frame = x < 3 || y < 3 || x > 28 || y > 28;
          // Red follows x and green follows y, with blue fixed at 12. At (16, 16): 15<<11 | 31<<5
          // | 12 = 0x7BEC.
          const uint16_t v =
              frame ? 0xFFFF : uint16_t(((x * 31 / 32) << 11) | ((y * 63 / 32) << 5) | 12);
          std::memcpy(row + x * 2, &v, 2);
        });
    if (!cubeOk) return false;
    // The glows: 4-4-4-4, alpha falling off from the middle.
    const DdPixelFormat argb4444{DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    return makeTexture(glowTexture, glowHandle, 32, argb4444, [](uint8_t* row, int x, int y) {
      // Alpha falls from 1 at the centre to 0 at a distance of 16 texels and beyond, then rounds
      // into the top nibble under a fixed colour of 0xFB4. The centre texel (15, 15) gives 0xFFB4
      // and the corner (0, 0) gives 0x0FB4.
      const float dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
      const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      const uint16_t v = uint16_t((unsigned(a * 15.0f + 0.5f) << 12) | 0x0FB4);
      std::memcpy(row + x * 2, &v, 2);
    });
  }

  // Wraps a render-state change in check. The draw helpers ignore its result.
  bool state(D3dRenderState s, uint32_t v) {
    return check(deviceSetRenderState(device, s, v), "SetRenderState");
  }

  // Blending and Z-writes are set here because the glow pass at the end of the previous frame left
  // them changed.
  void drawFloor() {
    state(D3DRENDERSTATE_TEXTUREHANDLE, floorHandle);
    state(D3DRENDERSTATE_BLENDENABLE, 0);
    state(D3DRENDERSTATE_ZWRITEENABLE, 1);
    // 24 rows × 40 columns of 3×3 tiles on the plane y = -2 cover z from 2 to 74 and x from -60 to
    // 60. Each tile maps the whole texture once, as a fan going far-left, far-right, near-right,
    // near-left.
    for (int row = 0; row < 24; ++row) {
      const float z0 = 2.0f + float(row) * 3.0f, z1 = z0 + 3.0f;
      for (int col = -20; col < 20; ++col) {
        const float x0 = float(col) * 3.0f, x1 = x0 + 3.0f;
        const uint32_t c = 0xFFFFFFFFu;
        const D3dTlVertex quad[4] = {
            project({x0, -2.0f, z1}, c, 0, 0), project({x1, -2.0f, z1}, c, 1, 0),
            project({x1, -2.0f, z0}, c, 1, 1), project({x0, -2.0f, z0}, c, 0, 1)};
        deviceDrawPrimitive(device, D3DPT_TRIANGLEFAN, quad, kDrawFlags);
      }
    }
  }

  void drawCube(Point3 centre, float size, float angle) {
    // Corners turn about y by angle, then about x by 0.7·angle.
    const float c = std::cos(angle), s = std::sin(angle);
    const float c2 = std::cos(angle * 0.7f), s2 = std::sin(angle * 0.7f);
    Point3 corners[8];
    for (int i = 0; i < 8; ++i) {
      // Bits 0, 1 and 2 of i pick the signs of x, y and z. For example, i = 5 gives (+size, -size,
      // +size).
      const float x = (i & 1 ? size : -size), y = (i & 2 ? size : -size),
                  z = (i & 4 ? size : -size);
      const float x1 = x * c + z * s, z1 = -x * s + z * c;       // about y
      const float y2 = y * c2 - z1 * s2, z2 = y * s2 + z1 * c2;  // about x
      corners[i] = {centre.x + x1, centre.y + y2, centre.z + z2};
    }
    // Each face lists its corners in order around its edge, so triangles (0, 1, 2) and (0, 2, 3)
    // cover it. Culling is off, so winding does not matter.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    static const uint32_t tints[6] = {0xFFFF8080u, 0xFF80FF80u, 0xFF8080FFu,
                                      0xFFFFFF80u, 0xFFFF80FFu, 0xFF80FFFFu};
    std::vector<D3dTlVertex> vertices;
    std::vector<uint16_t> indices;
    for (int f = 0; f < 6; ++f) {
      // Each face adds 4 vertices and 6 indices offset by base. That is 24 vertices and 36 indices
      // per cube.
      const uint16_t base = uint16_t(vertices.size());
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int k = 0; k < 4; ++k)
        vertices.push_back(project(corners[faces[f][k]], tints[f], uv[k][0], uv[k][1]));
      for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
    }
    deviceDrawIndexedPrimitive(device, D3DPT_TRIANGLELIST, vertices, indices, kDrawFlags);
  }

  void drawGlow(Point3 centre, float radius, uint32_t color) {
    // The glow is a square of side 2·radius at constant z, so it always faces the camera.
    const D3dTlVertex quad[4] = {
        project({centre.x - radius, centre.y + radius, centre.z}, color, 0, 0),
        project({centre.x + radius, centre.y + radius, centre.z}, color, 1, 0),
        project({centre.x + radius, centre.y - radius, centre.z}, color, 1, 1),
        project({centre.x - radius, centre.y - radius, centre.z}, color, 0, 1)};
    deviceDrawPrimitive(device, D3DPT_TRIANGLEFAN, quad, kDrawFlags);
  }

  bool frame(int n) {
    // fx first carries the clear colour. For 0x7090B0 that is 14<<11 | 36<<5 | 22 = 0x7496.
    DdBltFx fx;
    // The fog colour in 5-6-5.
    fx.fillColor =
        ((kFogColor >> 19) & 31) << 11 | ((kFogColor >> 10) & 63) << 5 | ((kFogColor >> 3) & 31);
    if (!check(
            surfaceBlt(back, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
            "clear"))
      return false;
    // Depth clears to 0, the farthest value, because depth grows towards the eye and the test is
    // greater-or-equal.
    fx.fillDepth = 0;
    if (!check(surfaceBlt(zbuffer, nullptr, DdSurface::none, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT,
                          &fx),
               "depth clear"))
      return false;
    if (!check(deviceBeginScene(device), "BeginScene")) return false;
    // All states are set again each frame, and the first failure ends the frame. Fog is EXP2 with
    // density 0.02, and start and end pass their float bits through d3dFloat.
    bool ok = state(D3DRENDERSTATE_ZENABLE, 1) &&
              state(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL) &&
              state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE) &&
              state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1) &&
              state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD) &&
              state(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR) &&
              state(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR) &&
              state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE) &&
              state(D3DRENDERSTATE_SPECULARENABLE, 0) && state(D3DRENDERSTATE_FOGENABLE, 1) &&
              state(D3DRENDERSTATE_FOGCOLOR, kFogColor) &&
              state(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP2) &&
              state(D3DRENDERSTATE_FOGTABLESTART, d3dFloat(10.0f)) &&
              state(D3DRENDERSTATE_FOGTABLEEND, d3dFloat(80000.0f)) &&
              state(D3DRENDERSTATE_FOGTABLEDENSITY, d3dFloat(0.02f));
    if (!ok) return false;
    drawFloor();
    // Cubes go in after the floor with Z-writes still on, so the depth test keeps the floor and
    // the cubes that cut through each other correct.
    state(D3DRENDERSTATE_TEXTUREHANDLE, cubeHandle);
    // The animation advances 0.25 radians of base angle per frame.
    const float t = float(n) * 0.25f;
    drawCube({-2.2f, 0.2f, 9.0f}, 1.6f, t);
    drawCube({0.2f, -0.4f, 10.0f}, 1.4f, -t * 1.3f + 0.5f);
    drawCube({4.5f, 0.5f, 22.0f}, 2.0f, t * 0.6f);
    drawCube({-7.0f, 1.0f, 35.0f}, 2.5f, t * 0.8f + 1.0f);
    // Glows over everything, blended and leaving the depth alone.
    state(D3DRENDERSTATE_TEXTUREHANDLE, glowHandle);
    // Z-writes are off but the Z-test stays on, so glows do not hide one another, while the cubes
    // in front of them still hide them.
    state(D3DRENDERSTATE_BLENDENABLE, 1);
    state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    state(D3DRENDERSTATE_ZWRITEENABLE, 0);
    state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
    for (int i = 0; i < 5; ++i) {
      const float a = t + float(i) * 1.25f;
      drawGlow({std::cos(a) * 3.5f, 1.0f + std::sin(a * 1.7f), 7.0f + float(i)}, 1.2f, 0xC0FFFFFFu);
    }
    // MODULATE is restored for the next frame. Blending and Z-writes are left as set here, and
    // drawFloor resets them.
    state(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    if (!check(deviceEndScene(device), "EndScene")) return false;
    // Full screen shows the frame by flipping the chain.
    if (!windowed) return check(surfaceFlip(front, DdSurface::none, DDFLIP_WAIT), "Flip");
    // The primary surface is the whole desktop: the frame goes where the
    // window's inside is now.
    const Point at = clientToScreen(window, {0, 0});
    // The copy lands at the window's inside in screen coordinates, and the primary's clipper
    // limits it to what is visible.
    const Rect to{at.x, at.y, at.x + kWidth, at.y + kHeight};
    return check(surfaceBlt(front, &to, back, nullptr, DDBLT_WAIT, nullptr), "Blt");
  }
};

// One pass of the message pump: captured frames are named by it.
void pump() {
  Message m;
  // Drains every pending message without waiting. WM_QUIT also marks the demo closed.
  while (peekMessage(m, nullptr, true)) {
    if (m.message == WM_QUIT) gClosed = true;
    translateMessage(m);
    dispatchMessage(m);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = kFrames;
  bool windowed = false;
  // --frames needs a following value made only of digits that is not negative. Anything else,
  // including an unknown option, prints usage and exits 2.
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::strcmp(argv[i], "--window") == 0) {
      windowed = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc &&
               (frames = int(std::strtol(argv[i + 1], &end, 10)), *end == '\0' && frames >= 0)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: d3ddemo [--frames N] [--window]\n");
      return 2;
    }
  }
  // The result stays 1 unless the screen, device and textures all open and every frame draws.
  int result = 1;
  {
    // The block scope makes Demo's destructor release everything before the global Direct3D and
    // DirectDraw resets.
    Demo demo;
    demo.windowed = windowed;
    if (demo.openScreen() && demo.openDevice() && demo.makeTextures()) {
      result = 0;
      // The pump runs before each frame, so a closed window stops drawing at once. frames = 0
      // loops until then.
      for (int n = 0; (frames == 0 || n < frames) && result == 0; ++n) {
        pump();
        if (gClosed) break;
        if (!demo.frame(n)) result = 1;
      }
      // One more pump after the last frame, unless the window has already closed.
      if (!gClosed) pump();
    }
  }
  resetDirect3D();
  resetDirectDraw();
  return result;
}
