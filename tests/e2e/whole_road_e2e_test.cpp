// The three programs as one game, headless, in an installation of the
// sample world: `launch` starts the front end, the front end starts the
// real client for a campaign mission and a skirmish and reads its results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/city_world.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

// The client's console ends the battle as won, so that it writes its
// results before it goes; the close comes only should the victory not end it.
const std::string kConsoleVictory =
    "direct: 40 text '\n"
    "direct: 41 text /wobbin\n"
    "direct: 42 key RETURN\n"
    "direct: 60 text '\n"
    "direct: 61 text /victory\n"
    "direct: 62 key RETURN\n"
    "direct: @120000 close\n";

// The sample world as `make world` builds it, with the programs installed
// under the names they start each other by.
bool installWorld(const test_support::TempDir& dir) {
  if (!e2e::buildCityWorld(dir)) return false;
  for (const auto& [program, installed] :
       {std::pair{"launch", "launch"}, {"frontend", "frontend.fun"}, {"direct", "direct.fun"}})
    fs::create_symlink(test_support::binDir() / program, dir / installed);
  return true;
}

// Captured frames of one program ("frontend", "direct"), in the order they
// were shown.
std::vector<fs::path> framesOf(const fs::path& folder, const std::string& program) {
  std::vector<fs::path> out;
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(program + "-", 0) == 0) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Share of sampled pixels that two pictures have in common (the pointer
// may stand elsewhere).
double likeness(const test_support::RgbImage& a, const test_support::RgbImage& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 0;
  int same = 0, all = 0;
  for (int y = 0; y < a.height; y += 3)
    for (int x = 0; x < a.width; x += 3, all++) same += a.rgb(x, y) == b.rgb(x, y);
  return double(same) / all;
}

bool lit(const test_support::RgbImage& image) {
  int n = 0;
  for (int y = 0; y < image.height; y += 7)
    for (int x = 0; x < image.width; x += 7) n += image.rgb(x, y) != 0;
  return n > 1000;
}

class WholeRoadE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installWorld(dir));
    fs::create_directory(dir / "frames");
  }
  test_support::RunResult run(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input, int every) {
    dir.write("input.txt", input);
    return test_support::runProgram(
        dir / program, args, dir.path(),
        {"VORANTIS_INPUT=" + (dir / "input.txt").string(),
         "VORANTIS_CAPTURE=" + (dir / "frames").string(),
         "VORANTIS_CAPTURE_EVERY=" + std::to_string(every)});
  }
  // The front end driven by input that launches the client: it runs until
  // it is back from the client and has shown a screenful of passes since
  // (its frames after the client's last one), then is closed as the
  // system closes it. A launch waits out the music's fade by the clock, so
  // no pass number can say when the client is over.
  test_support::RunResult runUntilBack(const std::string& input, int every) {
    dir.write("input.txt", input);
    test_support::Child child(dir / "frontend.fun", {"/W", "/NI"}, dir.path(),
                              {"VORANTIS_INPUT=" + (dir / "input.txt").string(),
                               "VORANTIS_CAPTURE=" + (dir / "frames").string(),
                               "VORANTIS_CAPTURE_EVERY=" + std::to_string(every)});
    test_support::RunResult r;
    if (!child.started()) return r;
    const bool back = child.waitFor(
        [&] {
          const auto client = framesOf(dir / "frames", "direct");
          if (client.empty()) return false;
          std::error_code ec;
          const auto end = fs::last_write_time(client.back(), ec);
          int after = 0;
          for (const auto& f : framesOf(dir / "frames", "frontend"))
            after += !ec && fs::last_write_time(f, ec) > end;
          return !ec && after >= 20;
        },
        600000);
    EXPECT_TRUE(back) << "the front end came back from the client";
    r.exitCode = child.close(120000);
    r.stderrText = child.stderrText();
    return r;
  }
  // The main screen as the front end shows it when started without videos
  // (args hold "/Q": Escape ends it).
  test_support::RgbImage mainScreen(const std::vector<std::string>& args) {
    test_support::TempDir other;
    EXPECT_TRUE(sample_world::build(other.str()));
    fs::create_directory(other / "frames");
    other.write("input.txt", "frontend: 20 key ESCAPE\n");
    test_support::runProgram(test_support::binDir() / "frontend", args, other.path(),
                             {"VORANTIS_INPUT=" + (other / "input.txt").string(),
                              "VORANTIS_CAPTURE=" + (other / "frames").string()});
    const auto frames = framesOf(other / "frames", "frontend");
    return frames.empty() ? test_support::RgbImage{} : test_support::readPngRgb(frames.back());
  }
  test_support::TempDir dir;
};

// The player's first start: the logo videos, the main screen, "Exit", the
// final picture and a click. Only the front end reads these lines. A click
// that comes while a logo still plays (a slow machine) skips that logo, one
// on the main screen is "Exit", one on the final picture ends it: clicks at
// intervals, more than the road needs, bring it to its end whatever the pace.
TEST_F(WholeRoadE2e, LaunchStartsTheFrontEndWhichQuitsFromItsMainScreen) {
  std::string clicks;
  for (int ms : {15000, 18000, 30000, 45000, 60000, 75000, 90000})
    clicks += "frontend: @" + std::to_string(ms) + " click left 100 450\n";
  const auto r = run("launch", {}, clicks, 5);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const auto frames = framesOf(dir / "frames", "frontend");
  ASSERT_GT(frames.size(), 10u);
  const auto main = mainScreen({"/NI", "/Q"});
  ASSERT_TRUE(lit(main));
  size_t mainAt = frames.size();
  for (size_t i = 0; i < frames.size() && mainAt == frames.size(); i++)
    if (likeness(test_support::readPngRgb(frames[i]), main) > 0.95) mainAt = i;
  ASSERT_LT(mainAt, frames.size()) << "the main screen was shown";
  const auto last = test_support::readPngRgb(frames.back());
  EXPECT_TRUE(lit(last));
  EXPECT_LT(likeness(last, main), 0.5) << "the final picture came last";
  EXPECT_TRUE(framesOf(dir / "frames", "launch").empty()) << "launch shows nothing";
}

// One campaign mission, the whole road: New Game, mission control, the
// first briefing playing by itself, "arm" (a batch of missile racks into
// the player's pod), back, "launch". The real client flies terall61 with
// no input of its own until its script ends the mission 20 s in; the
// front end reads the results and shows the debriefing.
TEST_F(WholeRoadE2e, ACampaignMissionFromNewGameToTheDebriefing) {
  const auto r = runUntilBack("frontend: 20 click left 400 350\n"   // main screen: new game
                              "frontend: 40 click left 430 120\n"   // mission control: first briefing
                              "frontend: 200 click left 526 461\n"  // briefing: arm
                              "frontend: 220 click left 205 90\n"   // arming: the Explosive tab
                              "frontend: 235 move 100 115\n"
                              "frontend: 240 click left 100 115\n"  // storage: Missile Rack, twice
                              "frontend: 240 click left 100 115\n"  // in one pass: a double click
                              "frontend: 260 click left 740 563\n"  // back to the briefing
                              "frontend: 280 click left 526 521\n",  // launch
                              10);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  // The client played the mission to its end, and its frames are its own.
  // (The mission ends by its clock: how many frames fill its 20 s is the
  // machine's affair.)
  const auto client = framesOf(dir / "frames", "direct");
  EXPECT_GE(client.size(), 2u);
  if (!client.empty()) {
    EXPECT_TRUE(lit(test_support::readPngRgb(client.back())));
  }
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  EXPECT_NE(results.find("PRIMARY_END_GAME=1\r\n"), std::string::npos) << results;
  const std::string end = "END_GAMESOUT.CFG\r\n";
  ASSERT_GE(results.size(), end.size()) << r.stderrText;
  EXPECT_EQ(results.substr(results.size() - end.size()), end);
  EXPECT_FALSE(fs::exists(dir / "terall61.cfg")) << "the client took its loadout";
  // The front end's frames go on after the client's: the debriefing.
  const auto frontend = framesOf(dir / "frames", "frontend");
  ASSERT_GT(frontend.size(), 40u);
  const auto briefing = test_support::readPngRgb(frontend[15]);
  const auto debriefing = test_support::readPngRgb(frontend.back());
  EXPECT_TRUE(lit(debriefing));
  EXPECT_LT(likeness(briefing, debriefing), 0.9);
  // The campaign saved before the launch loads back.
  const auto tool = test_support::runProgram(test_support::binDir() / "campaign_tool",
                                             {"load", "tempsave.sav", "print"}, dir.path(), {});
  EXPECT_EQ(tool.exitCode, 0) << tool.stderrText;
}

// A skirmish from the main menu: the real client plays it until its own
// input closes it, and the front end comes back to its main screen.
TEST_F(WholeRoadE2e, ASkirmishFromTheMainMenuAndBack) {
  const auto r = runUntilBack("frontend: 20 click left 680 270\n"  // main screen: skirmish
                              "frontend: 50 click left 475 559\n"  // skirmish: launch
                              "direct: 40 close\n",  // after a few frames of its own
                              10);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_FALSE(framesOf(dir / "frames", "direct").empty());
  const auto frontend = framesOf(dir / "frames", "frontend");
  ASSERT_FALSE(frontend.empty());
  EXPECT_GT(likeness(test_support::readPngRgb(frontend.back()), mainScreen({"/W", "/NI", "/Q"})), 0.9);
}

// A skirmish set up from mission control and won: New Game, mission
// control's skirmish console, "Launch"; the real client's console ends the
// battle as won. Back in the front end the debriefing says so: under
// "Mission Successful" the reward line (a failure has nothing under its
// first line), and the statistics the client counted fill the player's
// and the squad's columns.
TEST_F(WholeRoadE2e, ASkirmishFromMissionControlWonIsDebriefedAsAWin) {
  const auto r = runUntilBack(std::string("frontend: 20 click left 400 350\n"  // new game
                                          "frontend: 40 click left 750 375\n"  // skirmish
                                          "frontend: 60 click left 475 559\n") +  // launch
                                  kConsoleVictory,
                              10);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  EXPECT_EQ(results.rfind("Skirmish Complete\r\nPRIMARY_END_GAME=1\r\n", 0), 0u) << results;
  EXPECT_EQ(results.find("ADD_"), std::string::npos) << "a skirmish takes nothing home";
  const auto frontend = framesOf(dir / "frames", "frontend");
  ASSERT_GE(frontend.size(), 2u);
  const auto debriefing = test_support::readPngRgb(frontend.back());
  ASSERT_GE(debriefing.width, 800);
  auto green = [](uint32_t c) { return (c >> 16) < 80 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 80; };
  auto white = [](uint32_t c) { return c == 0xFFFFFF; };
  EXPECT_GT(debriefing.count(28, 68, 404, 95, green), 100) << "the outcome";
  EXPECT_GT(debriefing.count(28, 105, 404, 200, green), 100) << "the reward line";
  EXPECT_GT(debriefing.count(600, 300, 758, 482, white), 20) << "the statistics";
}

// The same with the music switched off in the options: the fade before the
// launch still ends, the client plays, and its results come back.
TEST_F(WholeRoadE2e, ASkirmishWithTheMusicOffLaunchesAndComesBack) {
  const std::string config =
      fs::exists(dir / "game.cfg") ? test_support::readText(dir / "game.cfg") : std::string();
  dir.write("game.cfg", config + "MusicOn 0\r\n");
  // The client's console ends the battle as won, so that it writes its
  // results before it goes.
  const auto r = runUntilBack(std::string("frontend: 20 click left 680 270\n"  // skirmish
                                          "frontend: 50 click left 475 559\n") +  // launch
                                  kConsoleVictory,
                              10);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_FALSE(framesOf(dir / "frames", "direct").empty()) << "the client was started";
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  // A skirmish without pod slots says so on its first line.
  EXPECT_EQ(results.rfind("Skirmish Complete\r\n", 0), 0u) << results;
  // The front end came back after the client and read the results: its
  // main screen again.
  const auto frontend = framesOf(dir / "frames", "frontend");
  const auto client = framesOf(dir / "frames", "direct");
  ASSERT_GE(frontend.size(), 2u);
  ASSERT_FALSE(client.empty());
  EXPECT_GT(fs::last_write_time(frontend.back()), fs::last_write_time(client.back()));
  const auto last = test_support::readPngRgb(frontend.back());
  EXPECT_GT(likeness(last, test_support::readPngRgb(frontend.front())), 0.9);
}

// Left alone on its main screen, with no input to replay, the front end
// waits between its passes instead of taking a whole processor.
TEST_F(WholeRoadE2e, AnIdleFrontEndSleepsBetweenItsPasses) {
  // Start-up done once the main screen is first shown, then a few idle
  // seconds measured on their own.
  const fs::path presents = dir / "presents.txt";
  test_support::Child child(dir / "frontend.fun", {"/W", "/NI"}, dir.path(),
                            {"VORANTIS_FRAME_TIMES=" + presents.string()});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor(
      [&] { return test_support::readText(presents).find('\n') != std::string::npos; }, 120000))
      << child.stderrText();
  const pid_t pid = child.pid();
  const auto cpu = [pid] {
    std::string stat = test_support::readText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size()) {
      const size_t end = stat.find(' ', at);
      fields.push_back(stat.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    if (fields.size() < 13) return -1.0;
    return double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(::sysconf(_SC_CLK_TCK));
  };
  const double start = cpu();
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const double spent = cpu() - start;
  const int exitCode = child.close(120000);
  ASSERT_GE(start, 0);
  EXPECT_LT(spent, 2.0) << "seconds of processor time in 4 idle seconds";
  EXPECT_EQ(exitCode, 0) << child.stderrText();
}

}  // namespace
