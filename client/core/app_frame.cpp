#include "client/core/app_frame.h"

#include <algorithm>

#include "client/core/app_connect.h"
#include "client/core/app_halloween.h"
#include "client/core/audio.h"
#include "client/core/chat_line.h"
#include "client/core/city_link.h"
#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/hud_flash.h"
#include "client/core/input.h"
#include "client/core/render_services.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/seams/net_seam.h"
#include "client/core/seams/script_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/sfx.h"
#include "client/core/system_services.h"
#include "client/core/timed_messages.h"
#include "client/render/cockpit_markers_hook.h"
#include "client/render/renderer.h"
#include "client/render/transform.h"
#include "client/util/debug_log.h"
#include "client/util/fps_meter.h"
#include "client/util/random.h"

AppState gAppState;

namespace {

// A soft tick for every key the player presses outside the chat line.
constexpr int32_t kKeyClickSound = 29;  // "DINK.wav"
constexpr int32_t kKeyClickVolume = 40;

// The eye's placement in the world; once inverted, its world matrix takes
// the world into the eye's space.
Transform gCamera;
// The view drawn through, composed under the inverted camera as every drawn
// object is.
Transform gView;
FpsMeter gFps;

// Ambience: what plays around the camera, and when the next sound is due
// (in simulation ticks).
enum class Ambience { None, Distant, Near };
struct AmbientState {
  uint32_t due = 0;
  int32_t lastPick = -1;
  bool loopStarted = false;
};
AmbientState gAmbient;

// Jungle cities hum around the player; the others carry far-off sounds.
Ambience ambienceOfCity(int32_t city) {
  switch (city) {
    case 14:
    case 20:
      return Ambience::Near;
    default:
      return Ambience::Distant;
  }
}

int32_t randomBetween(int32_t low, int32_t high) {  // low..high inclusive
  return low + randomNext() % (high - low + 1);
}

void beginFrame() {
  Renderer& renderer = ActiveRenderer();
  renderer.BeginFrame(gAppState.clearRequested);
  gAppState.clearRequested = false;
  renderer.SetTextureState(1);
}

void endFrame() {
  ActiveRenderer().EndFrame();
}

void loadingScreenFrame() {
  Renderer& renderer = ActiveRenderer();
  renderer.BeginFrame(false);
  renderer.SetTextureState(1);
  renderer.SetFilter(1);
  renderer.SetDepthMode(0);
  // Once for each buffer, so the picture stays whichever one is shown.
  for (int i = 0; i < 2; ++i)
    ScreenImage::Draw(0, 0, gAppState.screenWidth - 1, gAppState.screenHeight - 1);
  endFrame();
}

void oncePerSecond(uint32_t now) {
  if (gGame.multiplayer && NetLink::NetReceiveStalled())
    GameMessage("Connection Trouble - not receiving data from server.");
  ++gAppState.periodCount;
  if (gAppState.periodCount == 30) AppHalloween();
  gFps.Update(now);
  if (!gGame.multiplayer && !PodLink::PlayerPodSuspendsScript() && !gAppState.paused &&
      gGame.script)
    gGame.script->PostTick();
  NetLink::NetStatsSecond();
  if (!gGlideActive) {
    DirectLatchTextureLoads();
    if (gAppState.periodCount % 30 == 0) DirectInvalidateTextures();
  }
  if (gGame.multiplayer && gMapDisplay == 0 && HudLink::PowerGridCount() > 0)
    HudLink::Invalidate(HudPanelId::Power);
}

// The pod's eye point stands this far above its position (y grows down).
constexpr int32_t kPodEyeHeight = 640;

void chooseCamera() {
  const int32_t followed = PodLink::FollowPodView();
  if (followed >= 0) {
    const PodEye eye = PodLink::PodEyeOf(followed);
    gCamera.SetPosition(eye.x, eye.y - 500, eye.z);
    gCamera.SetRotation(eye.pitch, 0, (eye.heading + 2048) & 4095);
    OrbitCameraLink::Update(&gCamera);
  } else if (OrbitCameraLink::Active()) {
    OrbitCameraLink::Update(&gCamera);
  } else {
    // Only the own eye asks: asking ends a shake whose time is over.
    ShakeOffsets shake;
    ScreenEffectLink::GetShake(&shake);
    // The pilot looks from the pod's eye point, above where the pod stands
    // (the pod's position stays what the position report and the drop
    // point read).
    const PodEye eye = PodLink::PodEyeOf(PodLink::PlayerPodId());
    gCamera.SetPosition(eye.x + shake.x, eye.y - kPodEyeHeight + shake.y, eye.z + shake.z);
    gCamera.SetRotation(eye.pitch + shake.pitch, 0, (eye.heading + shake.heading) & 4095);
  }
  RenderPipe::SetCameraPos(gCamera.position[0], gCamera.position[1], gCamera.position[2]);
}

}  // namespace

void AppBlink() {
  gAppState.blinkPhase = (gAppState.blinkPhase + 1) % 30;
  gAppState.blink = gAppState.blinkPhase < 16 ? gAppState.blinkPhase : 30 - gAppState.blinkPhase;
}

void AppAddTickId(int32_t id) {
  if (gAppState.tickIdCount >= kTickIdCapacity) return;
  for (int32_t i = 0; i < gAppState.tickIdCount; ++i)
    if (gAppState.tickIds[i] == id) return;
  gAppState.tickIds[gAppState.tickIdCount++] = id;
}

void AppTick() {
  AdvanceSimulationTime();
  gAppState.tickIdCount = 0;
  TargetMarkerLink::Step();
  PodLink::Update();
  gAppState.burstActive = ScreenBurst::Update();
  if (!gAppState.paused) {
    RayDisplayLink::Expire();
    Object3D::FrameHook();
    WorldLink::UpdateAll();
    ParticleLink::Update();
    DynamicLight::Tick();
    RayQueueLink::Update();
    ThreatLink::UpdateAll();
    GlowsLink::Update();
    RainLink::Update(gCamera);
  }
  if (!gGame.multiplayer) NavLink::RunSearchQueue();
  if ((++gAppState.stepCount & 3) == 0) TimedMessages::DeliverDue();
}

int32_t AppRunSteps() {
  const uint32_t now = GetGameTicks(nullptr);
  uint32_t elapsed = now - gAppState.lastStepTick;
  gAppState.lastStepTick = now;
  elapsed = std::min(elapsed, kMaxElapsedTicks);
  int32_t steps = 0;
  for (uint32_t i = 0; i < elapsed; ++i) {
    if (++gAppState.subStep >= gAppState.ticksPerStep) {
      gAppState.subStep = 0;
      AppTick();
      ++steps;
    }
  }
  return steps;
}

void AppLayoutPanels(int32_t width, int32_t height) {
  gAppState.screenWidth = width;
  gAppState.screenHeight = height;
  HudLink::SetViewport(0, 0, width - 1, height - 1);
  for (int32_t i = 0; i < kHudPanelCount; ++i)
    HudLink::Layout(static_cast<HudPanelId>(i), width, height);
}

namespace {
void initPanels() {
  HudLink::Init(HudPanelId::Status, 30, 0);
  HudLink::Init(HudPanelId::Modules, 0, 0);
  HudLink::Init(HudPanelId::Reticule, 16, 0);
  HudLink::Init(HudPanelId::Planner, 4, 0);
  HudLink::Init(HudPanelId::Message, 0, 0);
  HudLink::Init(HudPanelId::Target, 30, 0);
  HudLink::Init(HudPanelId::Score, 30, 0);
  HudLink::Init(HudPanelId::Debug, 1, 0);
  HudLink::Init(HudPanelId::Power, 60, 0);
}
}  // namespace

void AppInitPanels() {
  if (gAppState.panelsSkipReinit) {
    gAppState.panelsSkipReinit = false;
    return;
  }
  initPanels();
}

void AppInitView(int32_t width, int32_t height) {
  AppInitPanels();
  AppLayoutPanels(width, height);
}

void AppReleasePanels() {
  HudLink::ClearDisplayMode();
  SavePlayerConfig();
  for (int32_t i = 0; i < kHudPanelCount; ++i) HudLink::Release(static_cast<HudPanelId>(i));
  DropRequestsLink::Free();
  ThreatLink::FreeList();
  GFont::FreeAll();
  TextureDb::FreeAll();
  PodLink::Shutdown();
  WorldLink::Shutdown();
  TimedMessages::Shutdown();
  ObjectGridLink::Free();
  DynamicLight::FreeAll();
  GlowsLink::Free();
}

void AppFirstFrame() {
  gAppState.rememberedMapDisplay = gMapDisplay;
  // Only the Direct3D back end switches fog here; Glide has no such switch.
  if (!gGlideActive) DirectEnableFog(gFog);
  TargetMarkerLink::Create();
  Object3D::SetLoadScale(1.0f);
  gHudDisplay = 1;
  VisTest::SetTickSource([] { return GetGameTicks(nullptr); });
  VisTest::Init(4000);
  GFont::LoadAll();
  initPanels();
  DynamicLight::InitPool();
  GlowsLink::Init();
  ObjectGridLink::Init();
  WorldLink::Init();
  ParticleLink::Init();
  Stars::Init();
  WeatherLink::CreateSun();
  CityLink::Load(gGame.city);
  RayQueueLink::Init();
  ThreatLink::InitList();
  PodLink::Init();
  DropRequestsLink::Create();
  InventoryLink::Create(gGame.scriptName);
  ActiveRenderer().SetDepthMode(1);
  ActiveRenderer().SetFilter(1);
  DropRequestsLink::Init();
  gAppState.gameRunning = true;
  if (!gGame.multiplayer) {
    PodLink::SetPlayerId(-1);
    if (gGame.script) Sfx::SetScriptHandle(static_cast<int32_t>(gGame.script->PostStart()));
    InventoryLink::ReadPodSlots(gGame.scriptName);
  }
  gMapDisplay = 4;
  AppLayoutPanels(gAppState.screenWidth, gAppState.screenHeight);
  // The flashes' pictures and their places by the panels just laid out;
  // the flash state itself lives from the game's start, so what the
  // script's start event raised above stays.
  HudFlash::Load();
  LogTimeStamp();
  if (!gGlideActive && DirectDeviceClass() == 3) {
    gDetailMap = 0;
    gGlow = 0;
  }
  if (gGame.multiplayer)
    gAppState.paused = false;
  else
    OrbitCameraLink::Attach(PodLink::PlayerPodId());
  CommandsMenuLink::Open();
  Input::Poll(&gInputState, 30, AppInputBusy() != 0);
  PodLink::Update();
  if (gGame.multiplayer && gMouseEnable && gMouseControlMode == 2) {
    GameMessage("Disabling arcade mode controls!");
    GameMessage("Arcade controls not available multiplayer.");
    gMouseControlMode = 0;
  }
  if (gGame.city == 11) CityBuildingsLink::MarkDestroyed();
}

void AppAmbientSound() {
  const uint32_t now = SimulationTime();
  if (static_cast<int32_t>(now - gAmbient.due) < 0) return;
  const int32_t x = gCamera.position[0];
  const int32_t y = gCamera.position[1];
  const int32_t z = gCamera.position[2];
  switch (ambienceOfCity(gGame.city)) {
    case Ambience::None:
      return;
    case Ambience::Distant: {
      gAmbient.due = now + static_cast<uint32_t>((randomNext() % 5 + 2) * 120);
      int32_t pick = randomNext() % 3;
      if (pick == gAmbient.lastPick) pick = (pick + 1 + randomNext() % 2) % 3;
      gAmbient.lastPick = pick;
      Sfx::Play3D(101 + pick, x + randomBetween(-4000, 4000), -56000,
                  z + randomBetween(-4000, 4000), false);
      return;
    }
    case Ambience::Near: {
      gAmbient.due = now + 10;
      if (!gAmbient.loopStarted) {
        gAmbient.loopStarted = true;
        Sfx::Play3D(108, x, y, z, true);
      }
      if (randomNext() % 16 == 0) {
        const int32_t sample = randomNext() % 8 == 0 ? 106 : 109;
        const int32_t channel =
            Sfx::Play3D(sample, x + randomBetween(-3000, 3000), y + randomBetween(-3000, 3000),
                        z + randomBetween(-3000, 3000), false);
        const int32_t rate = randomBetween(10500, 11499);
        if (channel) SetSampleSpeed(channel, rate);
      }
      return;
    }
  }
}

namespace {
// The modifier bits the key being handled was typed with; -1 while no key
// is handled.
int64_t gKeyModifiers = -1;

// Holds a key's modifiers for as long as it is being handled.
class HandlingKey {
 public:
  explicit HandlingKey(uint32_t key) { gKeyModifiers = key & (kKeyShift | kKeyCtrl | kKeyAlt); }
  ~HandlingKey() { gKeyModifiers = -1; }
  HandlingKey(const HandlingKey&) = delete;
  HandlingKey& operator=(const HandlingKey&) = delete;
};
}  // namespace

bool AppKeyShift() {
  if (gKeyModifiers >= 0) return (gKeyModifiers & kKeyShift) != 0;
  return Input::KeyDown(platform::VK_SHIFT);
}

void AppProcessKeys() {
  if (gGame.multiplayer && !gAppState.droppedIn) return;
  CommandsMenuLink::Update();
  const uint32_t now = GetGameTicks(nullptr);
  if (gAppState.endTick != 0 && static_cast<int32_t>(now - gAppState.endTick) > 0 &&
      (!gAppState.waitForVoice || !Sfx::IsVoicePlaying()))
    gAppState.endGameResult = 1;

  for (int32_t handled = 0; handled < kMaxKeysPerFrame && KeyQueue::Pending() > 0; ++handled) {
    int32_t key = RenderPipe::Nop(static_cast<int32_t>(KeyQueue::Wait()));
    // Shift as it was when the key was typed, not as it is by now: a quick
    // Shift-Q may have had Shift let go before this frame.
    const HandlingKey handling(static_cast<uint32_t>(key));
    if (!gChatLine.open) {
      Sfx::Play2D(kKeyClickSound, kKeyClickVolume);
      // A help card leaves when the key it teaches is pressed; the key then
      // does what it does, whoever takes it.
      HudFlash::OnKey(static_cast<int32_t>(static_cast<uint32_t>(key) & ~kKeyShift));
      key = HudLink::ModulesKey(key);
      if (key == 0) continue;
    }
    key = ChatLineKey(&gChatLine, key);
    if (key == 0) continue;
    // Shift rides on the key word for the modules panel; past it a typed
    // character already shows Shift in its case, and the menu's hot keys and
    // the action keys (Shift-Q, Shift-Tab, W) ask AppKeyShift.
    key = static_cast<int32_t>(static_cast<uint32_t>(key) & ~kKeyShift);
    if (gConsole.glowEdit && GlowsLink::EditKey(key)) break;
    const int32_t command = CommandsMenuLink::HandleKey(key);
    if (command)
      AppKeyDown(command);
    else
      CommandsMenuLink::Open();
  }
}

int32_t AppFrame() {
  if (gGame.useTimer == 0) AddGameTicks(8);

  if (gAppState.frameState == kFrameLoading) {
    loadingScreenFrame();
    gAppState.frameState = kFrameFirst;
    return 0;
  }
  if (gAppState.frameState == kFrameFirst) {
    AppFirstFrame();
    gAppState.frameState = kFrameRunning;
    RenderPipe::AdjustViewRange(gGame.city == 14 ? 120000 : 160000, true);
    DebugPrint("Appload complete.\n");
  }

  AppBlink();
  beginFrame();
  Sfx::UpdateVoiceQueue();

  const uint32_t now = GetGameTicks(nullptr);
  if (now - gAppState.lastSecondTick >= 120) {
    gAppState.lastSecondTick = now;
    oncePerSecond(now);
  }

  RenderPipe::SetDynamicLighting(gDynamicLighting);
  RenderPipe::SetSunVector(4000, -30000, 3000);
  chooseCamera();
  Sfx::SetListener(gCamera);
  gCamera.Invert();
  gView.Compose(gCamera);
  AppAmbientSound();

  const bool mpBeforeDropIn = gGame.multiplayer && !gAppState.droppedIn;
  gAppState.cockpitDrawn = PodLink::FollowPodView() < 0 && !OrbitCameraLink::Active() &&
                           !(!gGame.multiplayer && gAppState.endTick != 0);
  Object3D::SetUseLod(!LodRampStep());

  RenderPipe::BeginFrame();
  if (gConsole.drawWorld) CityLink::Draw(gCamera, true);
  RenderPipe::SubmitScreenPolys();
  if (gConsole.drawThings && !mpBeforeDropIn) {
    VisTest::Update(gCamera.position[0], gCamera.position[1], gCamera.position[2],
                    gCamera.rotation[0], gCamera.rotation[2]);
    PodLink::Draw();
    TargetMarkerLink::Update();
    WorldLink::DrawAll(gCamera, 0);
    RenderPipe::LoadMatrix(gCamera.world);
    ParticleLink::Draw();
    AiToolsLink::SetViewer(gCamera.position[0], gCamera.position[1], gCamera.position[2]);
    AiToolsLink::PathDraw();
    RayDisplayLink::Draw();
    if (gConsole.gridStep) ObjectGridLink::DebugStep();
    if (!gGame.multiplayer && gConsole.circles) AiToolsLink::DrawCircles();
    if (CityBuildingsLink::Present()) CityBuildingsLink::Update();
    RenderPipe::EndFrame(false, 0);
    GlowsLink::Draw();
  }
  if (gAppState.burstActive) ScreenBurst::Draw();
  RenderPipe::EndFrame(true, 0);
  gFps.countFrame();
  RenderPipe::SetDetailByFps(gFps.Average());

  if (!gHudAfterScene) HudLink::DrawHud(gAppState.cockpitDrawn);
  RenderPipe::LoadMatrix(gCamera.world);
  const int32_t target = CurrentTarget();
  const bool viewingTarget = target != -1 && GetViewPod() == target;
  // The debug shapes and the cockpit markers draw last, over the HUD, in
  // the frame's own states: their line mode leaves the HUD's states alone.
  if (gAppState.cockpitDrawn && !mpBeforeDropIn && !gConsole.hideHud && !viewingTarget) {
    DebugShapes::Draw();
    HudHooks::DrawCockpitMarkers();
  }
  endFrame();

  AppConnectState();
  if (gHudAfterScene) HudLink::DrawHud(gAppState.cockpitDrawn);
  AppProcessKeys();
  if (gAppState.netStatsShown)
    DrawNetStats();
  else
    HudLink::ClearPageLine();
  WeatherLink::Update();
  return gAppState.endGameResult;
}

int32_t AppFramesPerSecond() {
  return gFps.Average();
}

const Transform& AppCamera() {
  return gCamera;
}

const Transform& AppView() {
  return gView;
}

void resetApp() {
  gAppState = AppState{};
  gAmbient = AmbientState{};
  gFps = FpsMeter{};
  gCamera = Transform{};
  gView = Transform{};
}
