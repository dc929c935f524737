// The client's frame and its fixed-rate simulation steps. Game time counts
// ticks of 1/120 second; the simulation steps every 4 ticks, at most 8
// times a frame however slow frames come.
#pragma once

#include <cstdint>

inline constexpr int32_t kFrameRunning = 0;
inline constexpr int32_t kFrameFirst = 1;
inline constexpr int32_t kFrameLoading = 2;

inline constexpr uint32_t kMaxElapsedTicks = 32;
inline constexpr int32_t kTickIdCapacity = 100;
inline constexpr int32_t kMaxKeysPerFrame = 32;

struct AppState {
  int32_t frameState = kFrameRunning;
  bool gameRunning = false;
  int32_t endGameResult = 0;
  uint32_t endTick = 0;
  bool paused = false;
  bool droppedIn = false;
  bool waitForVoice = false;
  bool menuOpen = false;
  bool clearRequested = false;
  bool netStatsShown = false;
  uint32_t lastStepTick = 0;
  int32_t subStep = 0;
  int32_t ticksPerStep = 4;
  int32_t stepCount = 0;  // simulation steps run, for the timed messages' cadence
  uint32_t lastSecondTick = 0;
  int32_t periodCount = 0;
  int32_t blinkPhase = 0;
  int32_t blink = 0;
  int32_t rememberedMapDisplay = 0;
  bool burstActive = false;
  bool cockpitDrawn = false;
  int32_t screenWidth = 640;
  int32_t screenHeight = 480;
  char cityName[64] = "";
  int32_t tickIds[kTickIdCapacity] = {};
  int32_t tickIdCount = 0;
  bool panelsSkipReinit = true;
};
extern AppState gAppState;

// One frame: 0 to go on, else the end-game result.
int32_t AppFrame();
// One simulation step.
void AppTick();
// The simulation steps owed since the last call: one AppTick per
// ticks-per-step ticks, counting at most 32 ticks. Returns the steps run.
int32_t AppRunSteps();
void AppFirstFrame();
void AppLayoutPanels(int32_t width, int32_t height);
void AppInitPanels();
void AppInitView(int32_t width, int32_t height);
void AppReleasePanels();
void AppBlink();
// Adds an id to this step's set of at most 100 distinct ids.
void AppAddTickId(int32_t id);
void AppProcessKeys();
// Whether Shift was held when the key being handled was typed; outside the
// handling of a key, whether it is held now.
bool AppKeyShift();
void AppAmbientSound();

// The frame-rate meter's latest average.
int32_t AppFramesPerSecond();

class Transform;
// This frame's camera: position and rotation of the eye, its world matrix
// the inverse placement.
const Transform& AppCamera();
// This frame's view: world = the inverse camera composed with the view.
const Transform& AppView();

// Back to a process before its first frame (tests).
void resetApp();
