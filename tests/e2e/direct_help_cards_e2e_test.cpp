// A help card in a real run: the tutorial prompt "towerdrop" shows the
// card that teaches Enter, and pressing Enter takes it away long before its
// 960 ticks run out; without the key it stays. A mission's script may raise
// the card from its start event, before the first frame is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/e2e/console_input.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/sample_world/sample_world.h"
#include "tools/slb/slb_writer.h"
#include "tools/vrxasm/vrxasm.h"

namespace help_cards_e2e {
namespace {

namespace fs = std::filesystem;

// The card comes at pass 32 and would stay 120 frames; the frames compared
// are the last ones, near pass 100.
constexpr int kShown = 100;

// The last frame captured of a run that closes at pass `closeAt`.
test_support::RgbImage frameOf(const test_support::TempDir& dir, const std::string& name,
                               const std::string& input, int closeAt = kShown + 5,
                               const std::vector<std::string>& args = {"notimer"}) {
  const fs::path run = dir / name;
  fs::create_directories(run / "frames");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.is_regular_file()) fs::create_symlink(entry.path(), run / entry.path().filename());
  {
    std::FILE* f = std::fopen((run / "keys.txt").c_str(), "w");
    if (!f) return {};
    std::fputs((input + std::to_string(closeAt) + " close\n").c_str(), f);
    std::fclose(f);
  }
  const auto result = test_support::runProgram(
      test_support::binDir() / "direct", args, run,
      {"VORANTIS_INPUT=" + (run / "keys.txt").string(),
       "VORANTIS_CAPTURE=" + (run / "frames").string(), "VORANTIS_CAPTURE_EVERY=10"});
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(run / "frames")) frames.push_back(entry.path());
  if (frames.empty()) return {};
  return test_support::readPngRgb(*std::max_element(frames.begin(), frames.end()));
}

// Pixels that differ in the middle of the view, where the card stands,
// clear of the message window at the left (which shows the typed lines).
int differing(const test_support::RgbImage& a, const test_support::RgbImage& b) {
  int n = 0;
  for (int y = 80; y < 380; ++y)
    for (int x = 240; x < 480; ++x) n += a.rgb(x, y) != b.rgb(x, y);
  return n;
}

// The sample world with every card's picture, loose beside the libraries
// (which hold the first three only), in both resolutions' names.
bool buildWorld(const test_support::TempDir& dir) {
  if (!sample_world::build(dir.str())) return false;
  dir.write("GAME.CFG", "logfile 1\r\n");
  std::vector<asset_writers::Tx3Texture> cards;
  for (int i = 1; i <= 33; ++i) {
    asset_writers::Tx3Texture t;
    char name[16];
    std::snprintf(name, sizeof name, "help%02d", i);
    t.name = name;
    t.picture = asset_writers::patternPicture(64, 64, uint32_t(i));
    cards.push_back(t);
  }
  const std::vector<uint8_t> tx3 = asset_writers::writeTx3(cards);
  for (const char* file : {"HELP.TX3", "HELPA.TX3"})
    dir.write(file, std::string(tx3.begin(), tx3.end()));
  return true;
}

TEST(DirectHelpCardsE2e, EnterDismissesTheCardThatTeachesIt) {
  test_support::TempDir dir;
  ASSERT_TRUE(buildWorld(dir));
  const std::string cheat = e2e::console(10, "/wobbin");
  const std::string card = cheat + e2e::console(30, "/towerdrop");
  // Enter is also the commands menu's tower request, with its message: the
  // run without a card presses it too.
  const std::string enter = "60 key RETURN\n";
  std::future<test_support::RgbImage> runs[3] = {
      std::async(std::launch::async, [&] { return frameOf(dir, "card", card); }),
      std::async(std::launch::async, [&] { return frameOf(dir, "dismissed", card + enter); }),
      std::async(std::launch::async, [&] { return frameOf(dir, "none", cheat + enter); })};
  const test_support::RgbImage shown = runs[0].get(), dismissed = runs[1].get(),
                               none = runs[2].get();
  ASSERT_GE(shown.width, 480);
  ASSERT_GE(shown.height, 380);
  ASSERT_EQ(shown.width, dismissed.width);
  ASSERT_EQ(shown.width, none.width);
  // The card covers much of a 128 x 128 square of the view.
  EXPECT_GT(differing(shown, none), 128 * 128 / 4);
  // Dismissed, the frame is the one without a card.
  EXPECT_LT(differing(dismissed, none), 200);
}

// A mission whose start event prompts "towerdrop" shows the card over its
// first frames: the start event runs before them, and the card it raised
// stays for its 960 ticks.
TEST(DirectHelpCardsE2e, AMissionsStartEventShowsItsCard) {
  test_support::TempDir dir;
  ASSERT_TRUE(buildWorld(dir));
  const auto mission = [](const std::string& start) {
    return vrxasm::assembleOrThrow(".memory 512\n.player player\n" + start +
                                   "PUSHSTR \"create_voranpod\"\nCONFIG\nHALT\n"
                                   "player: .word -1\n");
  };
  ASSERT_TRUE(slb_writer::writeLibrary((dir / "CARD.SLB").string(),
                                       {{"CARD.VRX", mission("PUSHSTR \"towerdrop\"\nCONFIG\n")}}));
  ASSERT_TRUE(slb_writer::writeLibrary((dir / "PLAIN.SLB").string(), {{"PLAIN.VRX", mission("")}}));
  // Closed well inside the card's 120 frames.
  constexpr int kClose = 45;
  std::future<test_support::RgbImage> runs[2] = {
      std::async(std::launch::async,
                 [&] {
                   return frameOf(dir, "card", "", kClose, {"notimer", "script", "CARD"});
                 }),
      std::async(std::launch::async, [&] {
        return frameOf(dir, "plain", "", kClose, {"notimer", "script", "PLAIN"});
      })};
  const test_support::RgbImage shown = runs[0].get(), plain = runs[1].get();
  ASSERT_GE(shown.width, 480);
  ASSERT_GE(shown.height, 380);
  ASSERT_EQ(shown.width, plain.width);
  EXPECT_GT(differing(shown, plain), 128 * 128 / 4);
}

}  // namespace
}  // namespace help_cards_e2e
