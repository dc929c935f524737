/*
 * Tests when script event handlers fire. It covers one-shot against persistent registration,
 * running order within one event, destroy tests over groups and destroyers, messages arriving
 * during a handler run, the window between start and mission end, end-game codes and unknown
 * events. Most tests use one counting handler whose event mask is filled in per test.
 */
#include "script_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

// A tick handler that adds 1 to word 300 each time it fires.
const char* const kCounting =
    ".memory 512\n"
    "HANDLER after, act, MASK\nPUSH 1\nHALT\n"
    "act: PUSH 300\nLOAD\nPUSH 1\nADD\nPUSH 300\nSTORE\nHALT\n"
    "after: HALT\n";

std::string withMask(const char* source, const char* mask) {
  std::string s = source;
  // Replaces the first MASK only; the source must contain it.
  s.replace(s.find("MASK"), 4, mask);
  return s;
}

TEST_F(ScriptTest, OneShotHandlerFiresOnceUntilRegisteredAgain) {
  // Without the top bit the handler is one-shot: it fires on the first tick, is dropped, and the
  // second tick does nothing.
  start(withMask(kCounting, "2"));
  script->PostTick();
  script->PostTick();
  EXPECT_EQ(smem(300), 1);
  EXPECT_EQ(script->activeHandlerCount(), 0u);
  // Running the registration again re-activates the same handler.
  script->Execute(0);
  EXPECT_EQ(script->activeHandlerCount(), 1u);
  script->PostTick();
  EXPECT_EQ(smem(300), 2);
}

TEST_F(ScriptTest, PersistentHandlerFiresOnEveryMatchingEvent) {
  start(withMask(kCounting, "0x80000002"));
  for (int i = 0; i < 3; ++i) script->PostTick();
  // The debug key does not match this mask, so only the three ticks count.
  script->HandleEvent(kEventDebugKey);
  EXPECT_EQ(smem(300), 3);
}

TEST_F(ScriptTest, HandlersRunInAddressOrderWithConditionsFirst) {
  // The higher handler registers first. The lower one's action sets word
  // 301, which the higher one's condition reads: evaluated before any
  // action, it is still 0.
  start(".memory 512\n"
        "JMP second\n"
        "first: HANDLER firstEnd, act1, 2\nPUSH 1\nHALT\n"
        "act1: PUSH 300\nLOAD\nPUSH 10\nMUL\nPUSH 1\nADD\nPUSH 300\nSTORE\n"
        "PUSH 1\nPUSH 301\nSTORE\nHALT\n"
        "firstEnd: HALT\n"
        "second: HANDLER secondEnd, act2, 2\nPUSH 1\nHALT\n"
        "act2: PUSH 300\nLOAD\nPUSH 10\nMUL\nPUSH 2\nADD\nPUSH 300\nSTORE\nHALT\n"
        "secondEnd: HANDLER thirdEnd, act3, 2\nPUSH 301\nLOAD\nHALT\n"
        "act3: PUSH 1\nPUSH 302\nSTORE\nHALT\n"
        "thirdEnd: JMP first\n");
  // The lower handler's action runs first: 0 * 10 + 1 = 1, then the higher one's gives 1 * 10 + 2
  // = 12.
  script->PostTick();
  EXPECT_EQ(smem(300), 12);
  // The third handler's condition read word 301 before the first action set it, so its action
  // never ran.
  EXPECT_EQ(smem(302), 0);
}

// Destroy tests on a group: persistent handlers counting into 310 (any
// destroyer) and 311 (destroyer 6).
const char* const kDestroyTests =
    ".memory 512\n"
    "PUSH 77\nPUSH 301\nSTORE\nNEWGROUP\nPUSH 301\nGROUPADD\nPUSH 300\nSTORE\n"
    "HANDLER h1, a1, 0x80000004\nPUSH 300\nLOAD\nPUSH 0x80000000\nISDESTROYED\nHALT\n"
    "a1: PUSH 310\nLOAD\nPUSH 1\nADD\nPUSH 310\nSTORE\nHALT\n"
    "h1: HANDLER h2, a2, 0x8000000C\nPUSH 300\nLOAD\nPUSH 6\nISDESTROYED\nHALT\n"
    "a2: PUSH 311\nLOAD\nPUSH 1\nADD\nPUSH 311\nSTORE\nHALT\n"
    "h2: HALT\n";

TEST_F(ScriptTest, DestroyTestsMatchGroupMembersAndAnyDestroyer) {
  start(kDestroyTests);
  struct Step {
    int32_t event, object, by, any, six;
  } steps[] = {{kEventDestroyed, 77, 5, 1, 0},
               {kEventDestroyed, 78, 6, 1, 0},
               {kEventDestroyed, 77, 6, 2, 1},
               {kEventDamaged, 77, 6, 2, 1}};
  for (const Step& s : steps) {
    script->HandleEvent(s.event, s.object, s.by);
    EXPECT_EQ(smem(310), s.any);
    EXPECT_EQ(smem(311), s.six);
  }
}

TEST_F(ScriptTest, DestroyDeliveredDuringATickHandlerIsLost) {
  start(".memory 512\n"
        "HANDLER h1, a1, 2\nPUSH 1\nHALT\na1: SHOWTEXT\nHALT\n"
        "h1: HANDLER h2, a2, 0x80000004\nPUSH 5\nPUSH 0x80000000\nISDESTROYED\nHALT\n"
        "a2: PUSH 1\nPUSH 300\nSTORE\nHALT\n"
        "h2: HALT\n");
  // SHOWTEXT in the tick action calls this hook, so the destroy arrives while a handler is
  // running.
  game.onShow = [this] { script->OnMessage(MSG_DESTROY, MsgArgs{5, 9}); };
  script->PostTick();
  // That destroy is dropped, not queued, while the same message sent afterwards is counted.
  EXPECT_EQ(smem(300), 0);
  script->OnMessage(MSG_DESTROY, MsgArgs{5, 9});
  EXPECT_EQ(smem(300), 1);
}

TEST_F(ScriptTest, TicksOnlyBetweenStartAndTheMissionEnd) {
  test_support::TempDir dir;
  const auto bytes = vrxasm::assembleOrThrow(withMask(kCounting, "0x80000002"));
  dir.write("M1.vrx", std::string(bytes.begin(), bytes.end()));
  slb_writer::ScopedResources resources(dir.str());
  script = std::make_unique<VRLScript>();
  // Before Start there is no script to run, so the tick is not counted.
  script->PostTick();
  EXPECT_EQ(script->tickCount(), 0);
  ASSERT_EQ(script->Start("M1"), 1);
  script->PostStart();
  script->PostTick();
  script->PostTick();
  EXPECT_EQ(smem(300), 2);
  // This timed event ends the mission: later ticks run no handlers, and the game gets end code 9.
  script->OnMessage(MSG_TEVENT, MsgArgs{1, 39});
  script->PostTick();
  EXPECT_EQ(smem(300), 2);
  EXPECT_EQ(game.calls, std::vector<std::string>{"endgame 9 0 -"});
}

TEST_F(ScriptTest, EndGameCodesAreSetOnce) {
  start("VICTORY\nDEFEAT\nDEATH\nHALT\n");
  // VICTORY sets the primary code to 1. The later DEFEAT and DEATH and the explicit set leave it
  // unchanged.
  EXPECT_EQ(script->PrimaryEndGame(), 1);
  script->SetPrimaryEndGameOnce(0);
  EXPECT_EQ(script->PrimaryEndGame(), 1);
  // Only the first end reaches the game.
  EXPECT_EQ(game.calls, std::vector<std::string>{"endgame 7 0 Victory"});
}

TEST_F(ScriptTest, PrimaryCodeStaysUnsetWithoutAnEnd) {
  start("HALT\n");
  // -1 means unset, so the first SetPrimaryEndGameOnce call still takes effect.
  EXPECT_EQ(script->PrimaryEndGame(), -1);
  script->SetPrimaryEndGameOnce(0);
  EXPECT_EQ(script->PrimaryEndGame(), 0);
}

TEST_F(ScriptTest, UnknownEventIsPrintedAndIgnored) {
  start(withMask(kCounting, "0xFFFFF"));
  testing::internal::CaptureStdout();
  // Event 13 is reported on stdout and no handler runs, even with this wide mask.
  script->HandleEvent(13);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "VRLScript: Unknown event 13\n");
  EXPECT_EQ(smem(300), 1);  // only the start event's run
}

}  // namespace
