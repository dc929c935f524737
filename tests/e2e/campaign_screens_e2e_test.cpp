// The campaign's screens played headless in the sample world: mission
// control, the supplies screen, the briefing and the arming screen, and
// the squad file the launch leaves for the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

using test_support::readText;

bool sameArea(const test_support::RgbImage& a, const test_support::RgbImage& b, int left, int top,
              int right, int bottom) {
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if (a.rgb(x, y) != b.rgb(x, y)) return false;
  return true;
}

// The bright green of the arming screen's texts.
int greenPixels(const test_support::RgbImage& image, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) {
      const uint32_t c = image.rgb(x, y);
      n += (c >> 16) < 100 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 100;
    }
  return n;
}

class CampaignScreensE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_world::build(dir.str()));
    dir.write("game.cfg", "Direct3D 1\r\nFullScreen 1\r\n");
  }
  // Runs the front end on the input and keeps every frame by its pass.
  test_support::RunResult run(const std::string& input, int every = 1,
                              const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"/W", "/NI"};
    args.insert(args.end(), more.begin(), more.end());
    return test_support::runProgram(test_support::binDir() / "frontend", args, dir.path(),
                                    prepare(input, every));
  }
  // A stand-in client that only leaves the results file, so that the front
  // end comes back at once (sound off: no music fade before the launch).
  std::vector<std::string> standInClient(const std::string& results) {
    dir.write("client.sh", "#!/bin/sh\nprintf '" + results + "' > GamesOut.cfg\n");
    fs::permissions(dir / "client.sh", fs::perms::owner_all);
    fs::create_directory(dir / "SaveGames");
    return {"/NS", "/GE=" + (dir / "client.sh").string()};
  }
  // The same run beside the test, which ends it once it has seen enough.
  std::unique_ptr<test_support::Child> start(const std::string& input, int every = 1) {
    return std::make_unique<test_support::Child>(test_support::binDir() / "frontend",
                                                 std::vector<std::string>{"/W", "/NI"},
                                                 dir.path(), prepare(input, every));
  }
  std::vector<std::string> prepare(const std::string& input, int every) {
    const fs::path frames = dir / "frames";
    fs::remove_all(frames);
    fs::create_directory(frames);
    dir.write("input.txt", input);
    return {"VORANTIS_INPUT=" + (dir / "input.txt").string(), "VORANTIS_CAPTURE=" + frames.string(),
            "VORANTIS_CAPTURE_EVERY=" + std::to_string(every)};
  }
  // The passes of the frames captured so far, in order.
  std::vector<int> capturedPasses() const {
    std::vector<int> passes;
    for (const auto& entry : fs::directory_iterator(dir / "frames")) {
      // A frame lands whole under its name; one being written is a hidden ".part".
      if (entry.path().extension() != ".png") continue;
      const std::string name = entry.path().filename().string();
      passes.push_back(std::stoi(name.substr(name.find('-') + 1)));
    }
    std::sort(passes.begin(), passes.end());
    return passes;
  }
  test_support::RgbImage frame(int pass) {
    char name[32];
    std::snprintf(name, sizeof name, "frontend-%06d.png", pass);
    return test_support::readPngRgb(dir / "frames" / name);
  }
  test_support::TempDir dir;
};

// New game, mission control, the shop: buy a batch of missile racks by
// double click, sell it back, buy it again; back to mission control, the
// first briefing, "arm": the racks go into the player's pod by double
// click; back to the briefing and launch. A double click's two clicks come
// in one pass, so that no slow pass between them makes them two single ones.
constexpr const char* kScript =
    "20 click left 400 350\n"   // main screen: new game
    "40 click left 320 245\n"   // mission control: shop
    "70 move 100 90\n"
    "80 click left 100 90\n"    // market: Missile Rack, twice
    "80 click left 100 90\n"
    "100 move 620 90\n"
    "110 click left 620 90\n"   // storage: Missile Rack, twice (sell)
    "110 click left 620 90\n"
    "130 move 100 90\n"
    "140 click left 100 90\n"   // buy again
    "140 click left 100 90\n"
    "160 click left 50 30\n"    // exit the shop
    "180 click left 430 120\n"  // mission control: first briefing
    "200 click left 526 461\n"  // briefing: arm
    "220 click left 205 90\n"   // arming: the Explosive tab
    "235 move 100 115\n"
    "240 click left 100 115\n"  // storage: Missile Rack, twice (load)
    "240 click left 100 115\n"
    "260 click left 740 563\n"  // arming: back to the briefing
    "280 click left 526 521\n"  // briefing: launch
    "330 close\n";

TEST_F(CampaignScreensE2e, ShopArmingAndLaunchLeaveTheSquadFile) {
  const auto r = run(kScript);
  // Without a client program the launch ends the front end with a message.
  EXPECT_NE(r.stderrText.find("direct.fun"), std::string::npos) << r.stderrText;
  // The shop: the money label changes with the purchase, the sale and the
  // second purchase.
  const auto before = frame(75), bought = frame(95), sold = frame(125), again = frame(155);
  EXPECT_FALSE(sameArea(before, bought, 612, 16, 784, 54));
  EXPECT_FALSE(sameArea(bought, sold, 612, 16, 784, 54));
  EXPECT_TRUE(sameArea(before, again, 612, 16, 700, 54)) << "the label keeps its start";
  EXPECT_FALSE(sameArea(before, again, 612, 16, 784, 54));
  // The arming screen shows the squad: the pods in the middle, the player's
  // load-out on the right.
  const auto arming = frame(250);
  EXPECT_GT(greenPixels(arming, 290, 100, 513, 230), 100);
  EXPECT_GT(greenPixels(arming, 558, 100, 776, 250), 100);
  // 120000 - 3000 + 2000 - 3000; the racks (four a batch) ride in the
  // player's pod.
  const std::string save = readText(dir / "tempsave.sav");
  EXPECT_NE(save.find("SET_MONEY=116000"), std::string::npos) << save;
  const std::string squad = readText(dir / "terall61.cfg");
  const size_t first = squad.find("POD_SLOT_BEGIN"), end = squad.find("POD_SLOT_END");
  ASSERT_NE(first, std::string::npos) << squad;
  const std::string player = squad.substr(first, end - first);
  EXPECT_NE(player.find("PILOT=New Player"), std::string::npos) << squad;
  size_t racks = 0;
  for (size_t at = player.find("M_TROCKET"); at != std::string::npos;
       at = player.find("M_TROCKET", at + 1))
    racks++;
  EXPECT_EQ(racks, 4u) << squad;
}

}  // namespace

namespace {

// New game, then the first briefing, left to play by itself.
TEST_F(CampaignScreensE2e, TheBriefingPlaysByItself) {
  const auto child = start(
      "20 click left 400 350\n"   // main screen: new game
      "40 click left 430 120\n",  // mission control: first briefing
      4);
  // The front end runs until its briefing has moved the map a few times
  // and paged its text on, then closes.
  {
    std::optional<test_support::RgbImage> first, previous;
    int mapMoves = 0;
    bool paged = false;
    size_t looked = 0;
    child->waitFor(
        [&] {
          const std::vector<int> passes = capturedPasses();
          for (; looked < passes.size(); looked++) {
            if (passes[looked] <= 60) continue;
            const auto image = frame(passes[looked]);
            if (!first) first = image;
            if (previous) mapMoves += !sameArea(*previous, image, 437, 69, 758, 365);
            paged = paged || !sameArea(*first, image, 31, 69, 400, 300);
            previous = image;
          }
          return passes.size() > 20 && mapMoves > 5 && paged;
        },
        120000);
  }
  const auto r = test_support::RunResult{child->close(120000), child->stderrText()};
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::vector<int> passes = capturedPasses();
  ASSERT_GT(passes.size(), 20u);
  // From the first frame after the click: the map moves while the tape
  // buttons stay; the text pages on.
  const auto first = frame(passes[size_t(std::find_if(passes.begin(), passes.end(),
                                                       [](int p) { return p > 60; }) -
                                         passes.begin())]);
  int mapChanges = 0, buttonChanges = 0;
  bool textChanged = false;
  for (size_t i = 1; i < passes.size(); i++) {
    if (passes[i - 1] <= 60) continue;
    const auto a = frame(passes[i - 1]), b = frame(passes[i]);
    mapChanges += !sameArea(a, b, 437, 69, 758, 365);
    buttonChanges += !sameArea(a, b, 93, 498, 180, 538);
    textChanged = textChanged || !sameArea(first, b, 31, 69, 400, 300);
  }
  EXPECT_GT(mapChanges, 5);
  EXPECT_EQ(buttonChanges, 0);
  EXPECT_TRUE(textChanged) << "a later page of the briefing";
}

// The second briefing's mission (23) is won with salvage, and the player
// saves from the debriefing: the save holds what Exit keeps, the next
// mission and the salvage in storage.
TEST_F(CampaignScreensE2e, ASaveFromAWonDebriefingKeepsTheWin) {
  const auto args = standInClient(
      "PRIMARY_END_GAME=1\\r\\nSECONDARY_END_GAME=0\\r\\nADD_SALVAGE_BEGIN\\r\\n"
      "E_POD_MK3,1\\r\\nM_PLASMA,2\\r\\nADD_SALVAGE_END\\r\\nEND_GAMESOUT.CFG\\r\\n");
  const auto r = run(
      "20 click left 400 350\n"   // main screen: new game
      "40 click left 430 260\n"   // mission control: the second briefing
      "70 click left 526 521\n"   // briefing: launch
      "200 click left 610 25\n"   // debriefing: save
      "230 click left 300 85\n"   // the first slot
      "250 text Won it\n"
      "260 key RETURN\n"
      "300 close\n",
      10, args);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string before = readText(dir / "tempsave.sav");
  const std::string save = readText(dir / "SaveGames" / "terall0.sav");
  EXPECT_NE(before.find("MISSION=23"), std::string::npos) << before;
  EXPECT_NE(save.find("FDESCNAME=Won it"), std::string::npos) << save;
  EXPECT_NE(save.find("MISSION=24"), std::string::npos) << save;
  // The Mark III pod and the two plasma cannons, by their catalogue lines.
  auto storage = [](const std::string& text) {
    const size_t from = text.find("SET_STORAGE_BEGIN"), to = text.find("SET_STORAGE_END");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : text.substr(from, to - from);
  };
  for (const char* line : {"\n3,1,50000\r", "\n13,2,6000\r"}) {
    EXPECT_EQ(storage(before).find(line), std::string::npos) << line;
    EXPECT_NE(storage(save).find(line), std::string::npos) << line << save;
  }
}

// A skirmish set up from mission control at mission 23 (the second
// briefing's, looked at and left) is won: 20000
// credits. The load screen's Back twice shows the debriefing again; the
// save made from it holds the reward once.
TEST_F(CampaignScreensE2e, AWonSkirmishsRewardIsPaidOnce) {
  const auto args = standInClient(
      "Skirmish Complete\\r\\nPRIMARY_END_GAME=1\\r\\nSECONDARY_END_GAME=0\\r\\n"
      "END_GAMESOUT.CFG\\r\\n");
  const auto r = run(
      "20 click left 400 350\n"   // main screen: new game
      "40 click left 430 260\n"   // mission control: the second briefing
      "60 click left 700 25\n"    // briefing: exit
      "80 click left 750 370\n"   // mission control: skirmish
      "100 click left 440 560\n"  // skirmish: launch
      "220 click left 540 25\n"   // debriefing: load
      "240 click left 730 560\n"  // load screen: back
      "260 click left 540 25\n"
      "280 click left 730 560\n"
      "300 click left 610 25\n"   // debriefing: save
      "320 click left 300 85\n"
      "340 text Paid\n"
      "350 key RETURN\n"
      "390 close\n",
      10, args);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string save = readText(dir / "SaveGames" / "terall0.sav");
  EXPECT_NE(save.find("FDESCNAME=Paid"), std::string::npos) << save;
  EXPECT_NE(save.find("SET_MONEY=140000"), std::string::npos) << save;
  EXPECT_NE(save.find("MISSION=23"), std::string::npos) << save;
}

}  // namespace
