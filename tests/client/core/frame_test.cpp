#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "client/core/chat_line.h"
#include "client/core/hud_flash.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/system_services.h"
#include "client/core/timed_messages.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "platform/os/system.h"
#include "tests/client/core/client_fixture.h"

namespace {

class FrameTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    MessageSystem::Init();
    TimedMessages::Init();
    provideFonts();
  }
  CallRecorder recorder_;
};

// Ticks elapsed before each run of the steps, and the steps each run makes.
struct StepRow {
  const char* name;
  int32_t ticksPerStep;
  std::vector<uint32_t> elapsed;
  std::vector<int32_t> steps;
};

TEST_F(FrameTest, ElapsedTicksToSteps) {
  const std::vector<StepRow> rows = {
      {"one step per 4 ticks", 4, {4, 8, 3, 1}, {1, 2, 0, 1}},
      {"a late frame runs 8 steps and drops the rest", 4, {100, 4}, {8, 1}},
      {"exactly the cap", 4, {32, 33}, {8, 8}},
      {"a frame every 2 ticks steps every second frame", 4, {2, 2, 2, 2}, {0, 1, 0, 1}},
      {"no time, no step", 4, {0, 0}, {0, 0}},
      {"double speed", 2, {4, 1, 1}, {2, 0, 1}},
      {"quarter speed", 16, {32, 32}, {2, 2}},
  };
  for (const StepRow& row : rows) {
    SCOPED_TRACE(row.name);
    resetApp();
    gAppState.lastStepTick = GetGameTicks(nullptr);
    gAppState.ticksPerStep = row.ticksPerStep;
    std::vector<int32_t> steps;
    for (uint32_t e : row.elapsed) {
      AddGameTicks(e);
      steps.push_back(AppRunSteps());
    }
    EXPECT_EQ(steps, row.steps);
  }
}

TEST_F(FrameTest, StepsSurviveTheCounterWrapping) {
  gAppState.lastStepTick = 0xFFFFFFFCu;
  AddGameTicks(4);  // the counter starts at 0: 8 ticks since 0xFFFFFFFC
  EXPECT_EQ(AppRunSteps(), 2);
}

TEST_F(FrameTest, WithoutTheTimerEachFrameRunsTwoSteps) {
  gGame.useTimer = 0;
  gAppState.frameState = kFrameFirst;
  EXPECT_EQ(AppFrame(), 0);  // the first frame: AppFirstFrame, then a running frame
  EXPECT_TRUE(gAppState.gameRunning);
  recorder_.calls.clear();
  for (int i = 0; i < 5; ++i) AppFrame();
  EXPECT_EQ(recorder_.count("World::UpdateAll"), 10);
  EXPECT_EQ(SimulationTime(), 4u * 12u);  // 2 steps in the first frame, 10 since
}

// Frames read the tick count while the timer's thread advances it: steps
// come from its ticks alone, never more than the per-frame cap.
TEST_F(FrameTest, FramesStepOnTheTimerThreadsTicks) {
  gGame.useTimer = 1;
  gAppState.frameState = kFrameFirst;
  AppFrame();
  recorder_.calls.clear();
  StartTimer();
  ASSERT_TRUE(TimerRunning());
  const uint32_t start = GetGameTicks(nullptr);
  uint32_t last = start;
  // Three steps of the timer thread's ticks, however starved it is.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (recorder_.count("World::UpdateAll") < 3 && std::chrono::steady_clock::now() < deadline) {
    const int32_t before = recorder_.count("World::UpdateAll");
    AppFrame();
    EXPECT_LE(recorder_.count("World::UpdateAll") - before, 8);
    const uint32_t now = GetGameTicks(nullptr);
    EXPECT_GE(now - start, last - start);
    last = now;
    platform::sleepMs(1);
  }
  StopTimer();
  EXPECT_GE(recorder_.count("World::UpdateAll"), 3);
  EXPECT_GT(GetGameTicks(nullptr), start);
}

TEST_F(FrameTest, LoadingScreenThenFirstFrameThenRunning) {
  gGame.useTimer = 0;
  gAppState.frameState = kFrameLoading;
  AppFrame();
  EXPECT_EQ(recorder_.count("World::Init"), 0);
  EXPECT_EQ(gAppState.frameState, kFrameFirst);
  AppFrame();
  EXPECT_EQ(recorder_.count("World::Init"), 1);
  // The first running frame also draws the whole scene.
  EXPECT_EQ(recorder_.count("World::DrawAll"), 1);
  AppFrame();
  EXPECT_EQ(recorder_.count("World::Init"), 1);
  EXPECT_EQ(recorder_.count("World::DrawAll"), 2);
}

TEST_F(FrameTest, StepOrderAndPause) {
  const std::vector<std::string> watched = {"TargetMarker::Step", "UpdatePods",
                                            "World::UpdateAll", "Glows::Update",
                                            "IMotion::RunSearchQueue"};
  AppTick();
  EXPECT_EQ(recorder_.only(watched), watched);
  recorder_.calls.clear();
  gAppState.paused = true;
  AppTick();
  EXPECT_EQ(recorder_.only(watched),
            (std::vector<std::string>{"TargetMarker::Step", "UpdatePods",
                                      "IMotion::RunSearchQueue"}));
}

int32_t gFrameDelivered = 0;
MsgWord countingHandler(void*, int32_t, const MsgArgs&) {
  ++gFrameDelivered;
  return 0;
}

TEST_F(FrameTest, TimedMessagesComeOnEveryFourthStep) {
  gFrameDelivered = 0;
  MessageSystem::setHandler(MSG_SCRIPT, countingHandler);
  int32_t receiver = 0;
  const int32_t handle = MessageSystem::Register(MSG_SCRIPT, &receiver);
  TimedMessages::Schedule(0, handle, 0, 0);
  for (int i = 0; i < 3; ++i) AppTick();
  EXPECT_EQ(gFrameDelivered, 0);
  AppTick();
  EXPECT_EQ(gFrameDelivered, 1);
  MessageSystem::clearHandlers();
}

// A shake that runs while `gShakeRuns` is set, with fixed offsets, and
// counts how often the frame asks it.
bool gShakeRuns = false;
int32_t gShakeAsked = 0;
bool fixedShake(ShakeOffsets* out) {
  ++gShakeAsked;
  if (gShakeRuns) *out = ShakeOffsets{30, -20, 7, 16, 4090};
  return gShakeRuns;
}
void noStart(int32_t, int32_t, int32_t) {}
const ScreenEffectExports kFixedShake = {noStart, fixedShake};

struct CameraRow {
  const char* name;
  int32_t followed;  // pod whose view is followed, or -1
  bool orbit;
  bool shake;
  std::vector<int32_t> position;  // the stand-in pods' eyes are all at 0
  std::vector<int32_t> rotation;  // x-axis, z-axis, y-axis angle
  int32_t shakeAsked;             // asking steps the shake: only the own eye may
  int32_t orbitUpdates;
};

TEST_F(FrameTest, CameraChoice) {
  const std::vector<CameraRow> rows = {
      {"followed pod: 500 above it, turned by a half turn",
       3,
       true,
       true,
       {0, -500, 0},
       {0, 0, 2048},
       0,
       1},
      {"orbit camera", -1, true, true, {0, 0, 0}, {0, 0, 0}, 0, 1},
      {"screen shake: the eye (640 above the pod) plus the offsets",
       -1,
       false,
       true,
       {30, -660, 7},
       {16, 0, 4090},
       1,
       0},
      {"the player's eye, 640 above the pod", -1, false, false, {0, -640, 0}, {0, 0, 0}, 1, 0},
  };
  InstallScreenEffect(&kFixedShake);
  for (const CameraRow& row : rows) {
    SCOPED_TRACE(row.name);
    resetApp();
    recorder_.calls.clear();
    gShakeRuns = row.shake;
    gShakeAsked = 0;
    recorder_.results["FollowPodView"] = row.followed;
    recorder_.results["OrbitCamera::Active"] = row.orbit;
    AppFrame();
    const Transform& camera = AppCamera();
    EXPECT_EQ(std::vector<int32_t>(camera.position, camera.position + 3), row.position);
    EXPECT_EQ(std::vector<int32_t>(camera.rotation, camera.rotation + 3), row.rotation);
    EXPECT_EQ(gShakeAsked, row.shakeAsked);
    EXPECT_EQ(recorder_.count("OrbitCamera::Update"), row.orbitUpdates);
  }
  InstallScreenEffect(nullptr);
}

TEST_F(FrameTest, ViewIsTheInverseCameraComposed) {
  SinCosTables::Build();  // as the game's start does
  InstallScreenEffect(&kFixedShake);
  gShakeRuns = true;
  AppFrame();
  InstallScreenEffect(nullptr);
  // The view takes the eye to the origin and a point ahead of the eye to the
  // same distance in front of it.
  const Transform& camera = AppCamera();
  const float eye[3] = {30, -660, 7};
  float local[3];
  TransformPoint(eye, local, AppView().world);
  for (float v : local) EXPECT_NEAR(v, 0.0f, 1e-3f);
  const float ahead[3] = {0, 0, 100};
  float world[3];
  TransformPoint(ahead, world, camera.working);
  TransformPoint(world, local, AppView().world);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(local[i], ahead[i], 1e-2f);
}

TEST_F(FrameTest, TickIdSetHoldsHundredDistinctIds) {
  for (int32_t id = 0; id < 120; ++id) {
    AppAddTickId(id);
    AppAddTickId(id);
  }
  EXPECT_EQ(gAppState.tickIdCount, 100);
  EXPECT_EQ(gAppState.tickIds[99], 99);
  AppTick();
  EXPECT_EQ(gAppState.tickIdCount, 0);
}

TEST_F(FrameTest, BlinkIsATriangleOverThirtyFrames) {
  std::vector<int32_t> values;
  for (int i = 0; i < 31; ++i) {
    AppBlink();
    values.push_back(gAppState.blink);
  }
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[14], 15);
  EXPECT_EQ(values[15], 14);  // phase 16
  EXPECT_EQ(values[28], 1);   // phase 29
  EXPECT_EQ(values[29], 0);   // phase 0 again
  EXPECT_EQ(values[30], 1);
}

TEST_F(FrameTest, EndTickEndsTheGameOncePassed) {
  gAppState.endTick = GetGameTicks(nullptr) + 10;
  AppProcessKeys();
  EXPECT_EQ(gAppState.endGameResult, 0);
  AddGameTicks(11);
  AppProcessKeys();
  EXPECT_EQ(gAppState.endGameResult, 1);
}

TEST_F(FrameTest, KeysGoThroughTheChatLineAndMenu) {
  // Thirty-two keys a frame at most: the rest wait for the next frame.
  for (int i = 0; i < 32; ++i) KeyQueue::Add('a');
  recorder_.results["HudPanels::ModulesKey"] = 'a';
  AppProcessKeys();
  EXPECT_EQ(recorder_.count("CommandsMenu::HandleKey"), 32);
  EXPECT_EQ(KeyQueue::Pending(), 0);
  // Keys before the drop-in of a multi-player game stay queued.
  gGame.multiplayer = true;
  KeyQueue::Add('b');
  AppProcessKeys();
  EXPECT_EQ(KeyQueue::Pending(), 1);
}

// The keys of the help cards dismiss them on their way to whoever takes
// them: the modules panel's bay key as well, Enter held with Shift too; a
// key typed into the open chat line leaves the cards alone.
TEST_F(FrameTest, KeysDismissTheHelpCardsTheyTeach) {
  HudFlash::Init();
  for (int32_t card : {26, 35, 25, 31}) HudFlash::ShowHelp(card);
  recorder_.results["HudPanels::ModulesKey"] = 0;  // the panel takes every key
  KeyQueue::Add('1');
  KeyQueue::Add(13u | kKeyShift);
  AppProcessKeys();
  EXPECT_EQ(HudFlash::queueEntry(0), 0);
  EXPECT_EQ(HudFlash::queueEntry(1), 0);
  EXPECT_EQ(HudFlash::queueEntry(2), 25);

  recorder_.results["HudPanels::ModulesKey"] = 'w';
  gChatLine.open = true;
  KeyQueue::Add('w');
  AppProcessKeys();
  EXPECT_EQ(HudFlash::queueEntry(2), 25);
  gChatLine = ChatLine{};
  KeyQueue::Add('m');
  KeyQueue::Add('w');
  AppProcessKeys();
  EXPECT_EQ(HudFlash::queueEntry(2), 0);
  EXPECT_EQ(HudFlash::queueEntry(3), 0);
  HudFlash::Init();
}

}  // namespace
