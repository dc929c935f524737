/*
 * Tests the console's command handling: the table that maps command words to indices, the gates
 * that decide whether a typed, script or server line is taken, and what each accepted line
 * changes. Each case runs a line through ConsoleCommand with its privileged flag, through
 * ConsoleServerLine or through RunConsoleScript. It then checks globals such as gConsole, gValues
 * and gDifficulty, the settings file, or the calls a CallRecorder saw. Tests that install AI tool
 * hooks build an AiToolExports table of the free functions below. They remove it with
 * InstallAiTools(nullptr) before the local table goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/env_map_mode.h"
#include "client/core/hud_flash.h"
#include "client/core/module_package.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/render/city_environment.h"
#include "client/render/pipe/render_pipe.h"
#include "tests/client/core/client_fixture.h"
#include "tests/client/core/fake_services.h"

namespace {

// The fixture loads config values and then settings after the base setup, so every test starts
// from the loaded defaults; the privileged-line test relies on gDifficulty being 3 here.
class ConsoleTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    LoadConfigValues(true, false);
    LoadSettings(true);
  }
  // Collects the names of probed calls; Gates filters them with only() and the server-line test
  // counts Inventory::WriteFile through it.
  CallRecorder recorder_;
};

// Lookups ignore case ("WoRlD" gives 5), match whole words only ("worl" gives -1), and a name past
// the last index is nullptr. The loop requires every name to map back to its own index, so two
// entries sharing a name would fail for one of them.
TEST(ConsoleTable, NamesAndIndices) {
  EXPECT_EQ(ConsoleCommandName(0), std::string("airdrop"));
  EXPECT_EQ(ConsoleCommandIndex("world"), 5);
  EXPECT_EQ(ConsoleCommandIndex("WoRlD"), 5);
  EXPECT_EQ(ConsoleCommandIndex("mk4"), 45);
  EXPECT_EQ(ConsoleCommandIndex("wobbin"), 67);
  EXPECT_EQ(ConsoleCommandIndex("modulehud"), 93);
  EXPECT_EQ(ConsoleCommandIndex("dropin"), 117);
  EXPECT_EQ(ConsoleCommandIndex("rolt"), 118);
  EXPECT_EQ(ConsoleCommandIndex("worl"), -1);
  EXPECT_EQ(ConsoleCommandName(kConsoleCommandCount), nullptr);
  for (int32_t i = 0; i < kConsoleCommandCount; ++i)
    EXPECT_EQ(ConsoleCommandIndex(ConsoleCommandName(i)), i) << ConsoleCommandName(i);
}

// One line under one set of gates: whether it is taken, and what it did.
struct GateRow {
  // The console line, passed as typed.
  const char* line;
  // The privileged flag given to ConsoleCommand, as for a script's or the server's line.
  bool privileged = false;
  // Copied into gConsole.enabled; with it off the line is not handled at all.
  bool enabled = true;
  // Copied into gConsole.cheat.
  int32_t cheat = 0;
  // Copied into gConsole.spawnGate.
  int32_t spawn = 0;
  // Copied into gGame.multiplayer.
  bool multiplayer = false;
  // Copied into gGame.skirmish as 1 or 0.
  bool skirmish = false;
  // The return value ConsoleCommand must give.
  bool handled = true;
  std::string effect;  // a probed call, or empty for none of those below
};

// For each row the console is reset, the gates are set and the wire frame is cleared before the
// line runs. Effects are the probed calls in order, with the wire-frame state prepended because it
// is read from the render pipe rather than recorded. Only the first effect is compared with the
// row's.
TEST_F(ConsoleTest, Gates) {
  // Only these call names count as effects; any other call the recorder sees is ignored.
  const std::vector<std::string> effects = {"Inventory::Add", "SetTeam",
                                            "Inventory::WriteGamesOut", "RenderPipe::SetWireFrame",
                                            "DumpAllAI",      "ToggleTeamPodModel",
                                            "SpawnByType",    "CreatePodNewId"};
  // Cases by row: "wire" needs cheat mode or privilege. An unprivileged "inventory" needs both
  // cheat and spawn gate, while a privileged one needs only the spawn gate. "team 0" calls SetTeam
  // but "team 4" and "team x" do not. "loss" writes no results in skirmish, and "victory" writes
  // none in multiplayer. Unknown words, blanks and "airdrop" return false.
  const std::vector<GateRow> rows = {
      {"wire", false, false, 0, 0, false, false, false, ""},  // console not enabled
      {"wire", false, true, 0, 0, false, false, true, ""},    // gated, no cheat
      {"wire", false, true, 1, 0, false, false, true, "RenderPipe::SetWireFrame"},
      {"WIRE", true, true, 0, 0, false, false, true, "RenderPipe::SetWireFrame"},
      {"fcontrol", false, true, 1, 0, false, false, true, "DumpAllAI"},
      {"inventory", false, true, 1, 0, false, false, true, ""},  // no spawn gate
      {"inventory", false, true, 0, 1, false, false, true, ""},  // no cheat
      {"inventory", false, true, 1, 1, false, false, true, "Inventory::Add"},
      {"inventory", true, true, 0, 1, false, false, true, "Inventory::Add"},
      {"team 4", true, true, 0, 1, false, false, true, ""},
      {"team 0", true, true, 0, 1, false, false, true, "SetTeam"},
      {"team x", true, true, 0, 1, false, false, true, ""},
      {"marker E_MINE", false, true, 1, 1, false, false, true, "SpawnByType"},
      {"voranpod2", false, true, 1, 1, false, false, true, "CreatePodNewId"},
      {"loss", false, true, 1, 0, false, true, true, ""},
      {"loss", false, true, 1, 0, false, false, true, "Inventory::WriteGamesOut"},
      {"victory", true, true, 0, 0, false, false, true, "Inventory::WriteGamesOut"},
      {"victory", true, true, 0, 0, true, false, true, ""},  // no results in a network game
      {"skelepod", false, true, 0, 0, true, false, true, ""},  // single player only
      {"skelepod", false, true, 0, 0, false, false, true, "ToggleTeamPodModel"},
      {"remember plinket", false, true, 0, 0, false, false, true, "SpawnByType"},
      {"remember nothing", false, true, 0, 0, false, false, true, ""},
      {"airdrop", true, true, 1, 1, false, false, false, ""},  // known, handled elsewhere
      {"xyzzy", true, true, 1, 1, false, false, false, ""},
      {"   ", true, true, 1, 1, false, false, false, ""},
  };
  for (const GateRow& row : rows) {
    SCOPED_TRACE(std::string(row.line) + (row.privileged ? " privileged" : ""));
    // Resetting per row keeps a toggle made by one row, such as cheat mode, from reaching the
    // next.
    resetConsole();
    gConsole.enabled = row.enabled;
    gConsole.cheat = row.cheat;
    gConsole.spawnGate = row.spawn;
    gGame.multiplayer = row.multiplayer;
    gGame.skirmish = row.skirmish ? 1 : 0;
    recorder_.calls.clear();
    // Cleared first so that a non-zero wire frame afterwards can only come from this row's line.
    RenderPipe::SetWireFrame(0);
    EXPECT_EQ(ConsoleCommand(row.line, row.privileged), row.handled);
    std::vector<std::string> done = recorder_.only(effects);
    // The wire-frame switch lands in the render pipe.
    if (RenderPipe::WireFrame() != 0) done.insert(done.begin(), "RenderPipe::SetWireFrame");
    if (row.effect.empty())
      EXPECT_TRUE(done.empty()) << done.front();
    else
      EXPECT_TRUE(!done.empty() && done.front() == row.effect);
  }
}

// An unprivileged value line is refused before the console is enabled and leaves difficulty at the
// fixture's 3. A privileged one sets difficulty or gravity even with the console off. After
// ConsoleEnable an unprivileged "gravity 30" is still refused and gravity stays 20.
TEST_F(ConsoleTest, PrivilegedLinesSetValuesAndSettingsBeforeTheConsoleIsOn) {
  EXPECT_FALSE(ConsoleCommand("difficulty 2", false));
  EXPECT_EQ(gDifficulty, 3);
  EXPECT_TRUE(ConsoleCommand("difficulty 2", true));
  EXPECT_EQ(gDifficulty, 2);
  EXPECT_TRUE(ConsoleCommand("gravity 20", true));
  EXPECT_EQ(gValues.gravity, 20);
  // Once on, an unprivileged value line is still no value line.
  ConsoleEnable();
  EXPECT_FALSE(ConsoleCommand("gravity 30", false));
  EXPECT_EQ(gValues.gravity, 20);
}

// "wobbin" flips cheat mode, to 1 and then back to 0. While it is on, "world" clears drawWorld and
// "glowedit" sets both glowEdit and slew. "lighting" clears gDynamicLighting and "spyder" sets
// gBayWatch to 8. With cheat off again, "world" still returns true but changes nothing.
TEST_F(ConsoleTest, TogglesAndCheatMode) {
  ConsoleEnable();
  EXPECT_TRUE(ConsoleCommand("wobbin", false));
  EXPECT_EQ(gConsole.cheat, 1);
  EXPECT_TRUE(ConsoleCommand("world", false));
  EXPECT_EQ(gConsole.drawWorld, 0);
  EXPECT_TRUE(ConsoleCommand("glowedit", false));
  EXPECT_EQ(gConsole.glowEdit, 1);
  EXPECT_EQ(gConsole.slew, 1);
  EXPECT_TRUE(ConsoleCommand("lighting", false));
  EXPECT_EQ(gDynamicLighting, 0);
  EXPECT_TRUE(ConsoleCommand("spyder", false));
  EXPECT_EQ(gBayWatch, 8);
  // The sky's variant, drawn from the next frame; clear weather comes back
  // to it.
  EXPECT_TRUE(ConsoleCommand("setsky 4", false));
  EXPECT_EQ(CityEnvironment::State().skyVariant, 4);
  EXPECT_EQ(ConfiguredEnvMapMode(), 4);
  // Both the sky variant and the configured mode are put back to 0 so the 4 set here does not
  // carry into later tests.
  CityEnvironment::SetSkyVariant(0);
  SetConfiguredEnvMapMode(0);
  EXPECT_TRUE(ConsoleCommand("wobbin", false));
  EXPECT_EQ(gConsole.cheat, 0);
  EXPECT_TRUE(ConsoleCommand("world", false));  // handled, but gated again
  EXPECT_EQ(gConsole.drawWorld, 0);
}

// The AI tools' words, recorded.
std::vector<std::string> gToolWords;
// Stands in for the tool-word hook: it records only "aipoint", "connect" and "pvs" and returns
// false for any other word.
bool recordTool(const char* word) {
  const std::string w = word;
  if (w != "aipoint" && w != "connect" && w != "pvs") return false;
  gToolWords.push_back(w);
  return true;
}
// The no-op stubs below fill the AiToolExports slots a test does not probe.
bool noPathCommand(const char*) { return false; }
void nothing() {}
void noViewer(int32_t, int32_t, int32_t) {}
bool noZoom(float) { return false; }
void noTarget(float) {}
bool noEditor() { return false; }

// Tool words reach the hook only from unprivileged lines typed in cheat mode. An "aipoint" typed
// before cheat mode, a privileged "pvs" and a "connect" from a script all record nothing. Typed
// "AIPOINT" is recorded as "aipoint", so the hook receives the word lower-cased, since recordTool
// rejects any other spelling.
TEST_F(ConsoleTest, GeneratorsRunOnlyFromLinesTypedInCheatMode) {
  // The fifth slot takes the tool-word hook and the first takes path commands; the rest are
  // no-ops.
  const AiToolExports tools{&noPathCommand, &nothing,  &nothing, &noViewer, &recordTool, &noZoom,
                            &noTarget,      &noViewer, &nothing, &noViewer, &noEditor,   &nothing};
  InstallAiTools(&tools);
  gToolWords.clear();
  ConsoleEnable();
  ConsoleCommand("aipoint", false);  // no cheat mode
  // Turns cheat mode on for the later typed lines.
  ConsoleCommand("wobbin", false);
  ConsoleCommand("pvs", true);  // privileged: a script's or the server's
  dir_.write("gen.cfg", "connect\r\n");
  // The script file is written to the test directory first, and the file layer is set up as in the
  // other script-running tests.
  SLAPI::Init(20, 1);
  SLAPI::LogCurrentDirectory();
  RunConsoleScript("gen.cfg");
  EXPECT_TRUE(gToolWords.empty());
  EXPECT_TRUE(ConsoleCommand("AIPOINT", false));
  EXPECT_TRUE(ConsoleCommand("connect", false));
  EXPECT_TRUE(ConsoleCommand("pvs", false));
  EXPECT_EQ(gToolWords, (std::vector<std::string>{"aipoint", "connect", "pvs"}));
  InstallAiTools(nullptr);
}

// Counts calls to the last AiToolExports slot, which the circles line drives.
int gLinkToggles = 0;
void toggleLinks() {
  ++gLinkToggles;
}

// Every line that switches the circle drawing switches the circles' links
// with it: typed in cheat mode, from a script, from the server.
TEST_F(ConsoleTest, CirclesSwitchTheDrawingAndTheLinksTogether) {
  // The same table with toggleLinks in its last slot.
  const AiToolExports tools{&noPathCommand, &nothing,  &nothing,  &noViewer,
                            &recordTool,    &noZoom,   &noTarget, &noViewer,
                            &nothing,       &noViewer, &noEditor, &toggleLinks};
  InstallAiTools(&tools);
  gLinkToggles = 0;
  ConsoleEnable();
  // Unprivileged without cheat mode nothing changes. A privileged line, a server line and a
  // cheat-mode typed line each flip circles, and gLinkToggles rises by one with each flip: 1, 2,
  // 3.
  ConsoleCommand("circles", false);  // no cheat mode: neither
  EXPECT_EQ(gConsole.circles, 0);
  EXPECT_EQ(gLinkToggles, 0);
  ConsoleCommand("circles", true);
  EXPECT_EQ(gConsole.circles, 1);
  EXPECT_EQ(gLinkToggles, 1);
  ConsoleServerLine("circles");
  EXPECT_EQ(gConsole.circles, 0);
  EXPECT_EQ(gLinkToggles, 2);
  gConsole.cheat = 1;
  ConsoleCommand("circles", false);
  EXPECT_EQ(gConsole.circles, 1);
  EXPECT_EQ(gLinkToggles, 3);
  InstallAiTools(nullptr);
}

std::vector<std::string> gPathLines;
// Takes the first word up to a space and records the whole line only for "path", "psave" and
// "pload", returning false otherwise.
bool recordPathCommand(const char* line) {
  const std::string word = std::string(line).substr(0, std::string(line).find(' '));
  if (word != "path" && word != "psave" && word != "pload") return false;
  gPathLines.push_back(line);
  return true;
}

// A server line may set values and pass the cheat gates as a script's
// does, but nothing it runs reads or writes a file of the player's.
TEST_F(ConsoleTest, ServerLinesNeverTouchFiles) {
  // Path commands go to the first slot here so psave and pload lines can be observed.
  const AiToolExports tools{&recordPathCommand, &nothing,  &nothing,  &noViewer,
                            &recordTool,        &noZoom,   &noTarget, &noViewer,
                            &nothing,           &noViewer, &noEditor, &nothing};
  InstallAiTools(&tools);
  gPathLines.clear();
  gToolWords.clear();
  ConsoleEnable();
  // Kept so the test can show that a server "logfile 1" leaves gLogFile unchanged.
  const int32_t logFile = gLogFile;
  // Each of these server lines returns true (handled), yet none reaches the path hook, writes the
  // inventory file, changes gLogFile or starts session recording.
  for (const char* line : {"psave x", "PLOAD x", "pload ../x", "inv 1", "logfile 1",
                           "recordsession 1", "RecordSession 2"})
    EXPECT_TRUE(ConsoleServerLine(line)) << line;
  // Tool words from the server are dropped as well, so gToolWords stays empty.
  ConsoleServerLine("aipoint");
  ConsoleServerLine("pvs");
  EXPECT_TRUE(gPathLines.empty());
  EXPECT_TRUE(gToolWords.empty());
  EXPECT_EQ(recorder_.count("Inventory::WriteFile"), 0);
  EXPECT_EQ(gLogFile, logFile);
  EXPECT_EQ(gRecordSession, 0);
  // Everything else a privileged line may do still happens.
  EXPECT_TRUE(ConsoleServerLine("gravity 25"));
  EXPECT_EQ(gValues.gravity, 25);
  EXPECT_TRUE(ConsoleServerLine("path a"));
  EXPECT_EQ(gPathLines, (std::vector<std::string>{"path a"}));
  // A script's line keeps the editor's files.
  EXPECT_TRUE(ConsoleCommand("psave x", true));
  EXPECT_EQ(gPathLines.back(), "psave x");
  InstallAiTools(nullptr);
}

// Module-package services with one pod, id 7: GetPodStatus copies out the ten bays and succeeds
// only for 7, and no bay reports a module.
struct OnePod : ModulePackageServices {
  bool GetPodStatus(int32_t podId, PackageBay out[10]) override {
    for (int i = 0; i < 10; ++i) out[i] = bays[i];
    return podId == 7;
  }
  bool PodCanAct() override { return true; }
  bool FindPod(int32_t podId) override { return podId == 7; }
  bool BayHasModule(int32_t, int32_t) override { return false; }
  int32_t RequestDelivery(int32_t, int32_t) override { return 0; }
  void GameMessage(const char*) override {}
  PackageBay bays[10] = {};
};

// A server may change the player's settings for the game it runs, but
// what is saved in VR.CFG stays the player's own choice. A setting the
// player saves after the server changed it is the player's again.
TEST_F(ConsoleTest, ServerSettingsLastForTheGameAndStayOutOfThePlayersFile) {
  // VR.CFG holds the player's values (FullScreen 1, modfkey abc, bay1a 40, bay2b 41), and server
  // lines then change each of them for the running game. The file saved after SaveModulePackage
  // and the one saved at shutdown must match. Both keep the player's values except bay2b, which
  // the player's package save set to M_CLOAK over the server's 97.
  ResetSettings();
  dir_.write("VR.CFG", "FullScreen 1\r\nmodfkey abc\r\nbay1a 40\r\nbay2b 41\r\n");
  SLAPI::Init(20, 1);
  SLAPI::LogCurrentDirectory();
  LoadSettings(false);
  // bay1a is read into gModulePackages[0][0], so this confirms the file was loaded before the
  // server lines.
  ASSERT_EQ(gModulePackages[0][0], 40);
  ConsoleEnable();
  for (const char* line : {"FullScreen 0", "MODFKEY evil", "bay1a 99", "bay2b 98", "bay2b 97"})
    EXPECT_TRUE(ConsoleServerLine(line)) << line;
  OnePod pod;
  // Bay index 1 of the package saved as number 1 becomes the "bay2b" line checked below.
  pod.bays[1] = {M_CLOAK, false};
  SetModulePackageServices(&pod);
  SaveModulePackage(7, 1);  // writes VR.CFG at once
  SetModulePackageServices(nullptr);
  const std::string packageSave = test_support::readText(dir_ / "VR.CFG");
  SavePlayerConfig();  // as at shutdown
  const std::string saved = test_support::readText(dir_ / "VR.CFG");
  EXPECT_EQ(saved, packageSave);
  // The leading "\n" and trailing "\r\n" make each match a whole line rather than part of a longer
  // key or value.
  for (const std::string& kept :
       {std::string("FullScreen 1"), std::string("modfkey abc"), std::string("bay1a 40"),
        std::string("bay1b 0"), "bay2b " + std::to_string(M_CLOAK)})
    EXPECT_NE(saved.find("\n" + kept + "\r\n"), std::string::npos) << kept << "\n" << saved;
  // The game goes on with what the server set.
  EXPECT_EQ(gFullScreen, 0);
  EXPECT_STREQ(gModFKey, "evil");
  EXPECT_EQ(gModulePackages[0][0], 99);
  // The mission script's setting lines are saved as before.
  EXPECT_TRUE(ConsoleCommand("skydome 0", true));
  SavePlayerConfig();
  EXPECT_NE(test_support::readText(dir_ / "VR.CFG").find("\nskydome 0\r\n"), std::string::npos);
}

// A wrong easter word leaves easter at 0, the expected word sets it to 1, and ResetPerGameSettings
// clears it again.
TEST_F(ConsoleTest, EasterAndItsReset) {
  ConsoleEnable();
  ConsoleCommand("easter bunnies", false);
  EXPECT_EQ(gConsole.easter, 0);
  ConsoleCommand("easter xDORVEXx", false);
  EXPECT_EQ(gConsole.easter, 1);
  ResetPerGameSettings();
  EXPECT_EQ(gConsole.easter, 0);
}

TEST_F(ConsoleTest, TutorialPromptsQueueCardsAndFlashes) {
  // Constructing it installs it as the client services for the rest of the test.
  FakeServices services;
  HudFlash::Init();
  ConsoleEnable();
  // A privileged "firekey" queues three flash entries with 28 first; "battery" lights bit 0 of the
  // flash mask.
  ConsoleCommand("firekey", true);
  EXPECT_EQ(HudFlash::queuedCount(), 3);
  EXPECT_EQ(HudFlash::queueEntry(0), 28);
  ConsoleCommand("battery", true);
  EXPECT_EQ(HudFlash::litMask() & 1u, 1u);
}

// A script run before the console is enabled applies settings such as difficulty, but not game
// values or cheat mode. Run again after ConsoleEnable, it sets difficulty back from 3 to 1 and
// turns cheat mode on. A missing script is run with nothing to check afterwards.
TEST_F(ConsoleTest, ScriptFileRunsWithTheRightsOfTheConfiguration) {
  dir_.write("opts.cfg", "difficulty 1\r\nheal_timer_period 9\r\nwobbin\r\ngod 1\r\n");
  SLAPI::Init(20, 1);
  SLAPI::LogCurrentDirectory();
  const int32_t healPeriod = gValues.heal_timer_period;
  RunConsoleScript("opts.cfg");  // settings take effect before the console is on
  EXPECT_EQ(gDifficulty, 1);
  EXPECT_EQ(gValues.heal_timer_period, healPeriod);  // game values do not
  EXPECT_EQ(gConsole.cheat, 0);
  gDifficulty = 3;
  ConsoleEnable();
  RunConsoleScript("opts.cfg");
  EXPECT_EQ(gDifficulty, 1);
  EXPECT_EQ(gConsole.cheat, 1);
  RunConsoleScript("missing.cfg");
}

}  // namespace
