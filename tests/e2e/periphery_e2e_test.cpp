// The front end's periphery in the sample world: the logo videos before
// the main screen, and the skirmish set-up writing skirmish.cfg and
// starting the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

using test_support::readText;

class PeripheryE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_world::build(dir.str()));
    dir.write("game.cfg", "Direct3D 1\r\nFullScreen 1\r\n");
  }
  // Frames are kept every captureEvery passes (0: none).
  test_support::RunResult run(const std::vector<std::string>& args, const std::string& input,
                              int captureEvery = 0) {
    prepare(input, captureEvery);
    return test_support::runProgram(test_support::binDir() / "frontend", args, dir.path(), env_);
  }
  // The same run, beside the test: it waits for what it needs and then
  // ends the front end (finish()).
  std::unique_ptr<test_support::Child> start(const std::vector<std::string>& args,
                                             const std::string& input, int captureEvery = 0) {
    prepare(input, captureEvery);
    return std::make_unique<test_support::Child>(test_support::binDir() / "frontend", args,
                                                 dir.path(), env_);
  }
  static test_support::RunResult finish(test_support::Child& child) {
    test_support::RunResult r;
    r.exitCode = child.close(kCeilingMs);
    r.stderrText = child.stderrText();
    return r;
  }
  std::vector<fs::path> frames() const {
    std::vector<fs::path> out;
    // A frame lands whole under its name; one being written is a hidden ".part".
    for (const auto& e : fs::directory_iterator(dir / "frames"))
      if (e.path().extension() == ".png") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // What a waiting test allows a loaded machine at most.
  static constexpr int kCeilingMs = 120000;
  test_support::TempDir dir;

 private:
  void prepare(const std::string& input, int captureEvery) {
    fs::remove_all(dir / "frames");
    fs::create_directory(dir / "frames");
    dir.write("input.txt", input);
    env_ = {"VORANTIS_INPUT=" + (dir / "input.txt").string()};
    if (captureEvery > 0) {
      env_.push_back("VORANTIS_CAPTURE=" + (dir / "frames").string());
      env_.push_back("VORANTIS_CAPTURE_EVERY=" + std::to_string(captureEvery));
    }
  }
  std::vector<std::string> env_;
};

uint64_t hashArea(const test_support::RgbImage& image, int l, int t, int r, int b) {
  uint64_t h = 1469598103934665603ull;
  for (int y = t; y < b; y++)
    for (int x = l; x < r; x++) h = (h ^ image.rgb(x, y)) * 1099511628211ull;
  return h;
}

TEST_F(PeripheryE2e, LogoVideosPlayFrameByFrameBeforeTheMainScreen) {
  // The main screen as one started without the videos shows it.
  run({"/W", "/NI"}, "20 close\n", 1);
  ASSERT_FALSE(frames().empty());
  const auto main = test_support::readPngRgb(frames().back());
  // The pointer may stand elsewhere.
  auto isMain = [&](const test_support::RgbImage& image) {
    if (image.width != main.width || image.height != main.height) return false;
    int same = 0;
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 800; x += 3) same += image.rgb(x, y) == main.rgb(x, y);
    return same > 200 * 267 * 95 / 100;
  };
  // Three videos of two seconds each, then the main screen: the front end
  // runs until it shows it.
  const auto child = start({"/W"}, "", 4);
  size_t looked = 0;
  child->waitFor(
      [&] {
        const std::vector<fs::path> done = frames();
        bool shown = false;
        for (; looked < done.size() && !shown; looked++)
          shown = isMain(test_support::readPngRgb(done[looked]));
        return shown;
      },
      kCeilingMs);
  const auto r = finish(*child);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::vector<fs::path> shots = frames();
  ASSERT_GT(shots.size(), 8u);
  // Video frames: black at the corners, pictures in the middle (the
  // 320 x 200 logos and the 640 x 480 intro, centred).
  std::set<uint64_t> distinct;
  bool reached = false;
  for (const fs::path& shot : shots) {
    const auto image = test_support::readPngRgb(shot);
    reached = reached || isMain(image);
    if (image.rgb(2, 2) != 0 || image.rgb(797, 597) != 0) continue;
    if (image.rgb(400, 300) == 0) continue;
    distinct.insert(hashArea(image, 240, 200, 560, 400));
  }
  EXPECT_GE(distinct.size(), 8u) << "the frames of the videos differ";
  // After them the main screen.
  EXPECT_TRUE(reached);
}

TEST_F(PeripheryE2e, SkirmishLaunchWritesTheConfigAndStartsTheClient) {
  // The results a skirmish leaves, whole, so the front end reads them at once.
  dir.write("client.fun",
            "#!/bin/sh\necho \"$@\" > client_args.txt\n"
            "printf 'Skirmish Complete\\r\\nEND_GAMESOUT.CFG\\r\\n' > GamesOut.cfg\nexit 0\n",
            true);
  // The sample world's last choices: the screen opens on them.
  const std::string sample = readText(dir / "skirmish.cfg");
  const auto child = start({"/W", "/NI", "/GE=" + (dir / "client.fun").string()},
                           "20 click left 680 270\n"   // main screen: skirmish
                           "50 click left 475 559\n");  // skirmish: launch
  // Until the client has been and gone, leaving its results.
  child->waitFor(
      [&] {
        const std::string results = readText(dir / "GamesOut.cfg");
        return readText(dir / "client_args.txt").find('\n') != std::string::npos &&
               results.find("END_GAMESOUT.CFG\r\n") != std::string::npos;
      },
      kCeilingMs);
  const auto r = finish(*child);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string cfg = readText(dir / "skirmish.cfg");
  // Every list kept the sample's choice, written back as it was read.
  int32_t kept = 0;
  for (size_t at = 0; at < sample.size();) {
    const size_t end = sample.find('\n', at);
    const std::string line = sample.substr(at, end - at + 1);
    at = end == std::string::npos ? sample.size() : end + 1;
    if (line.rfind("NAME", 0) == 0) continue;
    EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
    kept++;
  }
  EXPECT_EQ(kept, 22);
  for (const char* line : {"MAP_NAME 09\r\n", "ENEMY_CLAN 02\r\n", "NAME0 Player\r\n"})
    EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
  // Two squad pods named besides the player.
  EXPECT_EQ(std::count(cfg.begin(), cfg.end(), '\n'), 25) << cfg;
  EXPECT_NE(readText(dir / "client_args.txt").find("skirmish"), std::string::npos)
      << r.stderrText;
}

// A new game's first mission flown by a client that reports a win, its
// statistics and a salvaged pilot: the debriefing shows them.
TEST_F(PeripheryE2e, DebriefingShowsTheResultsOfARecordedMission) {
  dir.write("client.fun",
            "#!/bin/sh\n"
            "printf 'PRIMARY_END_GAME=1\\r\\nADD_PILOT_TO_SALVAGE=Rook Vane,1,50,50,0,50,0,100,0\\r\\n"
            "PERF_START\\r\\nshots_fired_by_player 123\\r\\nshots_fired_by_squad 456\\r\\n"
            "PERF_END\\r\\nEND_GAMESOUT.CFG\\r\\n' > GamesOut.cfg\nexit 0\n",
            true);
  auto white = [](uint32_t c) { return c == 0xFFFFFF; };
  auto green = [](uint32_t c) { return (c >> 16) < 80 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 80; };
  auto lit = [](uint32_t c) { return c != 0; };
  const auto child = start({"/W", "/NI", "/GE=" + (dir / "client.fun").string()},
                           "20 click left 400 350\n"    // main screen: new game
                           "60 click left 430 120\n"    // mission control: the briefing
                           "100 click left 526 521\n",  // briefing: launch
                           20);
  // Until the front end shows a debriefing: a performance table, an
  // outcome and a salvage list.
  size_t looked = 0;
  child->waitFor(
      [&] {
        const std::vector<fs::path> done = frames();
        bool shown = false;
        for (; looked < done.size() && !shown; looked++) {
          const auto image = test_support::readPngRgb(done[looked]);
          shown = image.width >= 800 && image.height >= 600 &&
                  image.count(437, 286, 758, 482, white) > 200 &&
                  image.count(28, 68, 404, 120, green) > 100 &&
                  image.count(437, 92, 758, 252, lit) > 200;
        }
        return shown;
      },
      kCeilingMs);
  const auto r = finish(*child);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::vector<fs::path> shots = frames();
  ASSERT_FALSE(shots.empty());
  const auto last = test_support::readPngRgb(shots.back());
  EXPECT_GT(last.count(437, 286, 758, 482, white), 200) << "the performance table";
  EXPECT_GT(last.count(28, 68, 404, 120, green), 100) << "the outcome";
  EXPECT_GT(last.count(437, 92, 758, 252, lit), 200)
      << "the salvage";
}

}  // namespace

namespace {

// A campaign saved from the save screen, loaded back from the load screen
// and saved again: the second save holds what the first one held, with the
// money changed between the runs. Each save is named by typing over the
// slot's "Empty": as text in the first run, key by key in the second.
TEST_F(PeripheryE2e, SaveAndLoadScreensRoundTripACampaign) {
  const auto first = run({"/W", "/NI"},
                         "20 click left 400 350\n"   // main screen: new game
                         "40 click left 307 298\n"   // mission control: save game
                         "60 click left 400 87\n"    // save screen: the first slot
                         "62 key BACK\n62 key BACK\n62 key BACK\n62 key BACK\n62 key BACK\n"
                         "64 text Night raid 2\n"
                         "70 key RETURN\n"
                         "100 close\n");
  EXPECT_EQ(first.exitCode, 0) << first.stderrText;
  std::string saved = readText(dir / "SaveGames" / "terall0.sav");
  const std::string name = "FDESCNAME=Night raid 2";
  const size_t at = saved.find(name);
  ASSERT_NE(at, std::string::npos) << saved;
  EXPECT_NE(std::string("\r\n").find(saved[at + name.size()]), std::string::npos) << saved;
  const size_t money = saved.find("SET_MONEY=");
  ASSERT_NE(money, std::string::npos) << saved;
  saved.replace(money, saved.find_first_of("\r\n", money) - money, "SET_MONEY=4321");
  dir.write("SaveGames/terall0.sav", saved);

  const auto second = run({"/W", "/NI"},
                          "20 click left 708 80\n"    // main screen: load game
                          "40 click left 200 87\n"    // load screen: the first slot
                          "70 click left 307 298\n"   // mission control: save game
                          "90 click left 400 122\n"   // save screen: the second slot
                          "92 key BACK\n92 key BACK\n92 key BACK\n92 key BACK\n92 key BACK\n"
                          "94 keydown SHIFT\n94 key N\n94 keyup SHIFT\n"
                          "95 key I\n95 key G\n95 key H\n95 key T\n95 key SPACE\n"
                          "96 text raid 2\n"
                          "100 key RETURN\n"
                          "130 close\n");
  EXPECT_EQ(second.exitCode, 0) << second.stderrText;
  EXPECT_EQ(readText(dir / "SaveGames" / "terall1.sav"), saved);
}

}  // namespace
