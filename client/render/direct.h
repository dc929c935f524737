// The Direct3D back end of the renderer: attaches to the framework's device,
// sets its default render states, opens and closes scenes, draws
// transformed-and-lit polygons, lines and points, and turns the renderer's
// state operations into render states as the installed chipset needs them.
// Textures are direct_textures.h.
//
// Everything runs on the main thread. Operations other than the setters of
// the chipset, the filter setting and the fog switch need the back end
// attached; before that their device calls fail harmlessly.
#pragma once

#include <cstdint>
#include <span>

#include "platform/d3d/d3d.h"

using DirectVertex = platform::D3dTlVertex;

// --- Chipset ---------------------------------------------------------------

// The chipset's row of the tuning table (values outside 0..14 get the
// row of none).
enum class DirectBlendSet { None, A, B, C };
struct DirectChipsetRow {
  int32_t textureClass;  // -1: unchanged
  bool tableFog;
  bool hudAfterScene;
  uint32_t depthMode2Compare;  // D3DCMP_
  DirectBlendSet blendSet;
};
DirectChipsetRow DirectChipsetInfo(int32_t chipset);

void DirectSetChipset(int32_t chipset);
int32_t DirectGetChipset();
bool DirectChipsetDrawsHud2D();
int32_t DirectTextureClass();
void DirectSetFilterSetting(int32_t on);
void DirectEnableFog(int32_t on);
int32_t DirectFogEnabled();

// --- Start-up --------------------------------------------------------------

// The view's own initialisation once the device exists (the game's).
using DirectViewHook = bool (*)(int width, int height);
void DirectSetViewHook(DirectViewHook hook);

// Fatal conditions of the back end: the detail text and the source line.
// The game installs its shutdown; without a hook the text goes to the debug
// log and standard error and the process ends.
using DirectFatalHook = void (*)(const char* detail, int line);
void DirectSetFatalHook(DirectFatalHook hook);

// Makes the black background material, attaches the back end and runs the
// view hook. False when the material cannot be made.
bool DirectInitView(platform::DirectDraw ddraw, platform::Direct3D d3d, platform::D3dDevice device,
                    platform::D3dViewport viewport, platform::DdSurface backBuffer, bool hardware,
                    int width, int height);
bool DirectAttachDevice(platform::DirectDraw ddraw, platform::Direct3D d3d,
                        platform::D3dDevice device, platform::D3dViewport viewport, bool hardware);
// Mode 0 (attached) only: the client never makes a device of its own.
bool DirectStartup(int32_t mode, int32_t width, int32_t height);
void DirectSetDefaultStates();
// Lets go of the device (it belongs to the framework) and every texture.
void DirectDetach();

// --- Scenes and drawing ----------------------------------------------------

void DirectBeginScene(bool dump);
void DirectEndScene();
void DirectSetTextureState(int32_t on);
void DirectDrawPolygon(int32_t count, DirectVertex* vertices);
// Overwrites the vertices' diffuse colours with white first.
void DirectDrawLineStrip(int32_t count, DirectVertex* vertices);
void DirectDrawPoints(int32_t count, DirectVertex* vertices);
void DirectDrawIndexedTriangles(int32_t count, DirectVertex* vertices,
                                std::span<const uint16_t> indices);
void DirectDrawIndexedLines(int32_t count, DirectVertex* vertices,
                            std::span<const uint16_t> indices);
void DirectDrawLine(uint32_t colour, float x0, float y0, float x1, float y1);

// --- States ----------------------------------------------------------------

void DirectSetZMode(int32_t mode);
void DirectSetAlphaState(int32_t state);
void DirectSetColorKey(int32_t on);
void DirectSetFilter(int32_t on);
void DirectSetFogActive(bool on);
void DirectSetUntexturedMode(int32_t on);
void DirectSetFog(uint32_t colour, float density);
void DirectAddFogDensity(float delta);
void DirectSetCullMode(int32_t on);
void DirectSetSpecular(int32_t on);

// --- Buffers ---------------------------------------------------------------

// Bit 0: colour fill with `colour`; bit 1: depth fill, only while the depth
// mode is non-zero.
void DirectClearBuffers(uint32_t which, uint32_t colour);
void DirectFlip();
// Locks the back buffer for direct access; it stays locked until the next
// flip, clear, blit or DirectReleaseBackBuffer. False when it cannot be
// locked.
bool DirectGetBackBuffer(uint8_t** pixels, int32_t* pitch);
void DirectReleaseBackBuffer();
// A system-memory copy of the back buffer, as large as the back buffer. A
// copy surface that cannot be made is fatal ("surface failed: %ld").
bool DirectLockBackBuffer(uint8_t** pixels, int32_t* pitch);

// The text of a DirectDraw or Direct3D result code; an unknown code is
// formatted into a buffer the next call overwrites.
const char* DirectErrorText(uint32_t code);

// --- Inspection and test support ------------------------------------------

struct DirectBackEndState {
  platform::DirectDraw ddraw = platform::DirectDraw::none;
  platform::Direct3D d3d = platform::Direct3D::none;
  platform::D3dDevice device = platform::D3dDevice::none;
  platform::D3dViewport viewport = platform::D3dViewport::none;
  platform::D3dMaterial background = platform::D3dMaterial::none;
  bool attached = false;
  bool hardware = false;
  int32_t texturesEnabled = 1;
  int32_t filterSetting = 1;
  float fogDensity = 0.002f;
  int32_t currentTexture = -1;
  int32_t frame = 0;
  int32_t selectionsThisFrame = 0;
  int32_t uploadsThisFrame = 0;
  int32_t uploadsLastFrame = 0;
  int32_t lastUnableReport = -1000;
  int32_t chipset = 0;
  int32_t textureClass = 0;
  int32_t fogEnabled = 0;
  int32_t alphaState = 0;
  int32_t depthMode = 0;
  bool dumping = false;
  uint32_t lastResult = 0;
  uint32_t clearColour = 0;  // 0x00RRGGBB, what DirectSetFog last gave
  platform::DdSurface backBufferLocked = platform::DdSurface::none;
  platform::DdSurface copySurface = platform::DdSurface::none;
  uint8_t* copyBits = nullptr;
  int32_t copyPitch = 0;
};
DirectBackEndState& DirectState();
// The back buffer the back end draws into: the framework's.
platform::DdSurface DirectBackBuffer();
// For tests without the framework: the surfaces to use instead of its.
void DirectSetBuffersForTest(platform::DdSurface front, platform::DdSurface back);
// How often a lock is tried before it fails.
inline constexpr int kDirectLockAttempts = 64;
// Forgets everything (tests start clean).
void DirectReset();
