// What the client core calls of the renderer and the in-game display, by the
// names the renderer gives them. render_least.cpp stands in until the
// renderer is built: every call does nothing (and reports itself, see
// least_layer.h); queries answer "nothing there".
#pragma once

#include <cstdint>

// The Direct3D back end's scene, state and texture operations.
#include "client/render/direct.h"
#include "client/render/direct_textures.h"
// The HUD fonts.
#include "client/render/kit/gfont.h"
// The texture database.
#include "client/render/obj3d/texture_db.h"

class Transform;

// The back end in use: the Glide loop, or the Direct3D framework.
extern bool gGlideActive;

// 1..3; class 3 cannot afford the detail map and glows.
int32_t DirectDeviceClass();
void ProfilerShutdown();

namespace RenderPipe {
void Init();
void Shutdown();
void AdjustViewRange(int32_t range, int32_t flag);
void SetDynamicLighting(int32_t on);
void SetSunVector(int32_t x, int32_t y, int32_t z);
void SetCameraPos(int32_t x, int32_t y, int32_t z);
void BeginFrame();
void EndFrame(int32_t pass2d);
void LoadMatrix(const Transform& transform);
void SubmitScreenPolys();
void SetDetailByFps(int32_t fps);
int32_t Nop(int32_t key);
void SetWireFrame(int32_t on);
void SetTexturing(int32_t on);
}  // namespace RenderPipe

namespace ScreenImage {
void Load(const char* library, const char* texture);
void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom);
}  // namespace ScreenImage

namespace CityEnvironment {
// The city's world art.
void LoadArt(const char* cityName);
void Load(int32_t cityNumber);
void Draw(const Transform& camera, bool drawSky);
}  // namespace CityEnvironment

namespace ScreenBurst {
void Start(int32_t ticks);
// Whether a burst is active.
bool Update();
void Draw();
}  // namespace ScreenBurst

namespace DynamicLight {
void InitPool();
void Tick();
void FreeAll();
}  // namespace DynamicLight

namespace VisTest {
void Init(int32_t range);
void Update(const Transform& camera);
}  // namespace VisTest

// A mesh instance. The renderer builds the real one; until then meshes load
// as placeholders (client/sim's render assets) and draw nothing.
class Object3D {
 public:
  // Scale given to meshes loaded from now on.
  static void SetLoadScale(float scale);
  static float LoadScale();
  static void SetUseLod(bool on);
  // The per-step hook of the 3D objects.
  static void Step();
  // Alpha given to meshes loaded from now on.
  static void SetDefaultAlpha(int32_t alpha);
  static Object3D* LoadMesh(const char* name);
  const int32_t* Extents() const { return extents_; }
  const char* Name() const { return name_; }
  // Draws at the transform's world matrix; true when culled.
  bool Draw(const Transform& transform, int32_t skin);
  // The same with every polygon in one packed ARGB colour.
  bool DrawTinted(const Transform& transform, uint32_t colour);

  char name_[16] = {};
  int32_t extents_[6] = {};
  float scale_ = 1.0f;
};

// The level-of-detail ramp after start-up; true while it runs.
bool LodRampStep();

namespace Stars {
void Init();
}

namespace OrbitCamera {
void Attach(int32_t podId);
bool Active();
void Update(Transform* eye);
}  // namespace OrbitCamera

namespace ColourTable {
void Relight(uint32_t rgb);
}

void AppSetEnvMapMode(int32_t mode);

// The power panel's grid of towers (multi-player).
int32_t PowerGridCount();

// The HUD panels: each initialised with its size parameter, laid out for
// the screen and released at the end.
enum class HudPanelId { Status, Modules, Reticule, Planner, Message, Target, Score, Debug, Power };
inline constexpr int32_t kHudPanelCount = 9;
namespace HudPanels {
void Init(HudPanelId panel, int32_t size, int32_t extra);
void Layout(HudPanelId panel, int32_t width, int32_t height);
void Release(HudPanelId panel);
void Invalidate(HudPanelId panel);
void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ClearDisplayMode();
void ClearPageLine();
// The modules panel may consume a key; returns what is left (0: taken).
int32_t ModulesKey(int32_t key);
}  // namespace HudPanels

// Debug shapes and the cockpit's direction markers.
void DrawDebugShapes();
