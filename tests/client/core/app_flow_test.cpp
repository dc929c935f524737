// The game flow around the frame: the end-game events, the mission end with
// its results file and end timer, quit and pause, and target selection
// through the player's pod.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/core/app_connect.h"
#include "client/core/game.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "platform/os/system.h"
#include "tests/client/core/client_fixture.h"

namespace {

// This is the player's pod id; the recorder answers PlayerPodId with it, and sim actions name it
// as pod 7.
constexpr int32_t kPlayer = 7;

// These record what the fakes receive: the script names passed to the results writer, and each sim
// call as text.
std::vector<std::string> gResultsWrites;
std::vector<std::string> gSimCalls;

// Only the fifth export records anything: the script name handed over when the results file is
// written.
const InventoryExports kInventory = {
    [](const char*) {},
    [](const char*) {},
    [](int32_t, int32_t, int32_t) {},
    [](const char*) {},
    [](const char* script) { gResultsWrites.push_back(script); },
};

// Of the sim exports, the third to the eighth record their calls as text, and the name lookup
// answers Hawk.
const AppSimExports kSim = {
    [] { return false; },
    [] { return false; },
    [] { gSimCalls.push_back("mark"); },
    [](int32_t item, int32_t pod) {
      gSimCalls.push_back("delivery " + std::to_string(item) + " " + std::to_string(pod));
      return 1;
    },
    [](int32_t pod, int32_t action) {
      gSimCalls.push_back("action " + std::to_string(pod) + " " + std::to_string(action));
    },
    [](int32_t) { gSimCalls.push_back("pickup"); },
    [](int32_t step) { gSimCalls.push_back("waypoint " + std::to_string(step)); },
    [] { gSimCalls.push_back("state"); },
    [](int32_t) { return "Hawk"; },
    [](int32_t, int32_t) { return -1; },
    [] { return false; },
};

// The player's pod: answers target requests from a script of ids.
struct FakePod {
  MsgWord nextAnswer = 12;
  // These answer MSG_TARGETLIST, indexed by the first argument.
  MsgWord listAnswer[3] = {21, 22, 23};
  std::vector<std::string> asked;
};
FakePod* gPod = nullptr;

// Handler for the fake pod. It logs each target request with its arguments and answers from gPod's
// script; a list index outside 0 to 2 falls back to entry 0, and a select echoes the chosen id
// back.
MsgWord podMessage(void*, int32_t kind, const MsgArgs& a) {
  switch (kind) {
    case MSG_TARGETNEXT:
      gPod->asked.push_back("next " + std::to_string(a[0]) + " " + std::to_string(a[1]));
      return gPod->nextAnswer;
    case MSG_TARGETLIST:
      gPod->asked.push_back("list " + std::to_string(a[0]) + " " + std::to_string(a[9]));
      return gPod->listAnswer[a[0] >= 0 && a[0] < 3 ? a[0] : 0];
    case MSG_TARGETSELECT:
      gPod->asked.push_back("select " + std::to_string(a[0]));
      return a[0];
    default:
      return 0;
  }
}

class AppFlowTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    gResultsWrites.clear();
    recorder_.calls.clear();
    gSimCalls.clear();
    gPod = &pod_;
    ResetAppConnectState();
    InstallInventory(&kInventory);
    InstallAppSim(&kSim);
    // The recorder answers PlayerPodId with 7, so the app's target requests go to the fake pod.
    recorder_.results["PlayerPodId"] = kPlayer;
    gLogFile = 1;
    MessageSystem::Init();
    IdRegistry::Init();
    MessageSystem::setHandler(MSG_ROBOT, &podMessage);
    // Registers the fake pod under id 7, so messages sent to that id reach podMessage.
    IdRegistry::Add(kPlayer, MessageSystem::Register(MSG_ROBOT, &pod_), E_VORANPOD);
    // The clock starts 1000 ticks in, so end ticks are checked against a nonzero now().
    AddGameTicks(1000);
  }
  void TearDown() override {
    InstallInventory(nullptr);
    InstallAppSim(nullptr);
    ResetAppConnectState();
    gPod = nullptr;
    ClientTest::TearDown();
  }
  // Reads bug.lst and keeps the text after "GameMessage: " on each line that starts with it, first
  // trimming a trailing carriage return so CRLF line endings compare equal.
  std::vector<std::string> messages() const {
    std::vector<std::string> lines;
    std::istringstream log(test_support::readText(dir_ / "bug.lst"));
    const std::string head = "GameMessage: ";
    for (std::string line; std::getline(log, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(head, 0) == 0) lines.push_back(line.substr(head.size()));
    }
    return lines;
  }
  std::string log() const { return test_support::readText(dir_ / "bug.lst"); }
  uint32_t now() const { return GetGameTicks(nullptr); }

  CallRecorder recorder_;
  FakePod pod_;
};

TEST_F(AppFlowTest, EndGameEvents) {
  std::snprintf(gGame.scriptName, sizeof gGame.scriptName, "mission3");
  // Event 0 invalidates the HUD panels; an unknown event 42 also returns 1 and writes no results.
  EXPECT_EQ(AppEndGame(0, 0, nullptr), 1);
  EXPECT_EQ(recorder_.count("HudPanels::Invalidate"), 1);
  EXPECT_EQ(AppEndGame(42, 0, "nothing"), 1);
  EXPECT_TRUE(gResultsWrites.empty());

  // Game over: the text, the results once, four seconds to go.
  AppEndGame(7, 0, "Enemy forces defeated!!");
  EXPECT_EQ(gResultsWrites, std::vector<std::string>{"mission3"});
  // The end is set 480 ticks after now; a second game-over 100 ticks later leaves it unchanged.
  EXPECT_EQ(gAppState.endTick, now() + 480);
  EXPECT_NE(log().find("GameOver Message"), std::string::npos);
  AddGameTicks(100);
  AppEndGame(7, 0, nullptr);
  EXPECT_EQ(gAppState.endTick, now() - 100 + 480);  // kept
  EXPECT_EQ(messages(), (std::vector<std::string>{"Enemy forces defeated!!", "Game over."}));
  EXPECT_EQ(gAppState.endGameResult, 0);

  // Quit ends the frame at once.
  AppEndGame(9, 0, nullptr);
  EXPECT_EQ(gAppState.endGameResult, 1);
  EXPECT_EQ(messages().back(), "Quitting game.");
  EXPECT_NE(log().find("SERVER LOGOUT"), std::string::npos);
}

TEST_F(AppFlowTest, QuitInAMultiPlayerGameWaitsForTheServer) {
  gGame.multiplayer = true;
  AppEndGame(9, 0, nullptr);
  EXPECT_TRUE(gResultsWrites.empty());  // no results file in a network game
  // A multiplayer quit sets the end 120 ticks out instead of 480.
  EXPECT_EQ(gAppState.endTick, now() + 120);
}

TEST_F(AppFlowTest, TheScriptsEndTextReachesTheShutdownBounded) {
  const std::string text(5000, 'x');
  // Makes process exit throw ProcessExit, so the test survives event 8 and can then read
  // gamesout.cfg.
  platform::ScopedExitThrows exits;
  EXPECT_THROW(AppEndGame(8, 0, text.c_str()), platform::ProcessExit);
  const std::string results = test_support::readText(dir_ / "gamesout.cfg");
  EXPECT_NE(results.find("SHUTDOWN=Shutdown reason xxx"), std::string::npos) << results.substr(0, 80);
  // The 5000-character end text is cut short: the shutdown reason appears in the file, but no run
  // of 300 x's does.
  EXPECT_EQ(results.find(std::string(300, 'x')), std::string::npos);
}

TEST_F(AppFlowTest, QuitAndPause) {
  struct Case {
    bool multiplayer;
    std::vector<std::string> messages;
    uint32_t endDelay;
    std::vector<std::string> sim;
  };
  // Single player pauses, then quits after 1200 ticks with one sim mark; multiplayer refuses to
  // pause, asks for confirmation, sends sim actions 13 and then 7, and waits 3600 ticks.
  for (const Case& c :
       {Case{false,
             {"Press Shift-Q to quit game.", "Game paused, press | to unpause.", "Game resumed."},
             1200,
             {"mark"}},
        Case{true,
             {"Press Shift-Q to quit game.", "Can't pause a multiplayer game.",
              "Can't pause a multiplayer game.", "Awaiting confirmation.",
              "Sent logout request to server."},
             3600,
             {"action 7 13", "action 7 7"}}}) {
    SCOPED_TRACE(c.multiplayer);
    // The fixture is rebuilt for each case, so end tick, pause state, log and recorded calls all
    // start empty.
    TearDown();
    SetUp();
    gGame.multiplayer = c.multiplayer;
    AppHandleAction('q', 0);
    EXPECT_EQ(gAppState.endTick, 0u);
    AppHandleAction('|', 0);
    EXPECT_EQ(gAppState.paused, !c.multiplayer);
    AppHandleAction('|', 0);
    EXPECT_FALSE(gAppState.paused);
    // waitForVoice is set here to show that the shifted quit clears it.
    gAppState.waitForVoice = true;
    AppHandleAction('Q', kActionShift);
    EXPECT_EQ(gAppState.endTick, now() + c.endDelay);
    EXPECT_FALSE(gAppState.waitForVoice);
    AddGameTicks(10);
    AppHandleAction('q', kActionShift);  // the end is already set
    EXPECT_EQ(gAppState.endTick, now() - 10 + c.endDelay);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(gSimCalls, c.sim);
    EXPECT_EQ(recorder_.count("DestroyById"), c.multiplayer ? 0 : 1);
  }
}

TEST_F(AppFlowTest, SelectNearestTargetModes) {
  // Modes 4 and 5 take list entries 1 and 2, and mode 1 asks for the next target; every successful
  // pick is followed by a select message carrying its id.
  SelectNearestTarget(4);
  EXPECT_EQ(CurrentTarget(), 22);
  SelectNearestTarget(5);
  EXPECT_EQ(CurrentTarget(), 23);
  SelectNearestTarget(1);
  EXPECT_EQ(CurrentTarget(), 12);
  pod_.nextAnswer = -1;
  // A failed pick keeps the current target and sends no select; mode 0 then clears the target to
  // -1 with "Target lost."
  SelectNearestTarget(2);  // nothing: the target stays, no message
  EXPECT_EQ(CurrentTarget(), 12);
  pod_.listAnswer[0] = pod_.listAnswer[1] = pod_.listAnswer[2] = -1;
  SelectNearestTarget(3);
  SelectNearestTarget(4);
  SelectNearestTarget(5);
  EXPECT_EQ(CurrentTarget(), 12);
  SelectNearestTarget(0);
  EXPECT_EQ(CurrentTarget(), -1);
  EXPECT_EQ(pod_.asked, (std::vector<std::string>{"list 1 -1", "select 22", "list 2 -1", "select 23",
                                                   "next 1 -1", "select 12", "next -1 -1",
                                                   "list 0 -1", "list 1 -1", "list 2 -1"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"No target found.", "No enemy target found.",
                                                  "No friendly target found.", "Target lost."}));
  // The action keys reach the same selections.
  pod_.listAnswer[1] = 30;
  // With list entry 1 set to 30, E selects 30, and Shift-T clears the target again.
  AppHandleAction('E', 0);
  EXPECT_EQ(CurrentTarget(), 30);
  AppHandleAction('t', kActionShift);
  EXPECT_EQ(CurrentTarget(), -1);
}

TEST_F(AppFlowTest, TheMissionEndsOnceInSinglePlayerOnly) {
  // Writes the results once and sets a 480-tick end; in multiplayer a second call writes nothing
  // more.
  AppMissionOver(1);
  EXPECT_EQ(gResultsWrites.size(), 1u);
  EXPECT_EQ(gAppState.endTick, now() + 480);
  gGame.multiplayer = true;
  AppMissionOver(1);
  EXPECT_EQ(gResultsWrites.size(), 1u);
}

TEST(NetStatsTest, TheOverlaysLines) {
  NetStatsFigures f;
  f.framesPerSecond = 30;
  f.textureSelections = 4;
  f.textureUploads = 5;
  f.triangles = 1200;
  f.pieces = 9;
  f.srtt = 80;
  f.sinceDelivery = 15;
  f.bytesIn = 900;
  f.bytesOut = 400;
  f.incomingLoss = 2;
  f.peerLoss = 3;
  char lines[7][64];
  FormatNetStats(f, true, lines);
  EXPECT_STREQ(lines[0], "FR:30 VASSIGN:0");
  EXPECT_STREQ(lines[1], "TC:4 TL: 5 TRI:1200 TESS: 9");
  EXPECT_STREQ(lines[2], "");
  EXPECT_STREQ(lines[4], "80 MS 15 MS/LST");
  EXPECT_STREQ(lines[5], "900 IBPS 400 OBPS");
  EXPECT_STREQ(lines[6], "2%lossin 3%lossout");
  FormatNetStats(f, false, lines);
  EXPECT_STREQ(lines[4], "");
}

// The path editor's tools and the zoom ramp, recorded.
std::vector<std::string> gToolCalls;
// Returned by the editor-active export, so the test can switch the path editor on and off.
bool gEditorActive = false;
// Only the zoom, add, remove and adjust tools record, and zoom records its value truncated to an
// int.
const AiToolExports kTools{
    [](const char*) { return false; },
    [] {},
    [] {},
    [](int32_t, int32_t, int32_t) {},
    [](const char*) { return false; },
    [](float) { return false; },
    [](float t) { gToolCalls.push_back("zoom " + std::to_string(static_cast<int>(t))); },
    [](int32_t, int32_t, int32_t) { gToolCalls.push_back("add"); },
    [] { gToolCalls.push_back("remove"); },
    [](int32_t, int32_t, int32_t) { gToolCalls.push_back("adjust"); },
    [] { return gEditorActive; },
    [] {},
};

// With the path editor active the brackets and n enter points (the
// brackets only in single player); otherwise they keep their game meaning.
// The zoom key eases the view in and back out.
TEST_F(AppFlowTest, PathEditorPointKeysAndTheZoomKey) {
  InstallAiTools(&kTools);
  gToolCalls.clear();
  gEditorActive = false;
  // With the editor off, N records nothing and ] reaches the sim as action 2 for pod 7.
  AppKeyDown('N');
  AppHandleAction(']', 0);
  EXPECT_TRUE(gToolCalls.empty());
  EXPECT_EQ(gSimCalls, (std::vector<std::string>{"action 7 2"}));
  gEditorActive = true;
  AppHandleAction(']', 0);
  AppKeyDown('[');
  AppKeyDown('N');
  gGame.multiplayer = true;
  // In multiplayer, ] adds no point, so the four point keys yield only add, remove and adjust.
  AppKeyDown(']');
  gGame.multiplayer = false;
  EXPECT_FALSE(AppIsZoomMode());
  // G turns zoom mode on and g turns it off, recording zoom 5 and then zoom 0.
  AppKeyDown('G');
  EXPECT_TRUE(AppIsZoomMode());
  AppKeyDown('g');
  EXPECT_FALSE(AppIsZoomMode());
  EXPECT_EQ(gToolCalls,
            (std::vector<std::string>{"add", "remove", "adjust", "zoom 5", "zoom 0"}));
  EXPECT_EQ(gSimCalls, (std::vector<std::string>{"action 7 2"}));
  InstallAiTools(nullptr);
}

}  // namespace
