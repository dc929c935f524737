// The skirmish set-up: defaults from the last skirmish.cfg, the clan lock,
// the written file, the report's wrapping and short data files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/screens/skirmish_screen.h"
#include "frontend/ui/gfx_facade.h"
#include "platform/os/system.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace {

using screenstest::ScreensTest;

// Skirmish screen fixture. The screen reads skirmish.dat for its lists and skirmish.cfg for its
// defaults, and it writes skirmish.cfg back.
class SkirmishTest : public ScreensTest {
 protected:
  // Goes first to the given state, then to 21. The state it comes from decides the screen's
  // behaviour: 9 (the campaign) sets afterState 26 and locks the clan.
  Skirmish* open(int32_t from = 8) {
    switcher->GoToScreen(from);
    switcher->GoToScreen(21);
    return static_cast<Skirmish*>(switcher->Slot(ScreenKind::Skirmish));
  }
  // Reads skirmish.cfg whole and in binary, so the CR LF pairs are kept. A missing file reads as
  // "".
  std::string written() {
    std::ifstream in(dir / "skirmish.cfg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SkirmishTest, DefaultsMatchTheFirstTwoCharactersExactly) {
  // Adds a 23rd combo, EXTRA, whose items begin "cd" and "AB", after the sample lists.
  dir.write("skirmish.dat", campaign_files::skirmishDat() +
                                "NEW_COMBO EXTRA\r\ncd two\r\nAB one\r\nEND_COMBO\r\n");
  std::string cfg = "TIME_OF_DAY 03\r\n";
  // The 21 lines of "KEY 99" name no item, so combos 1 to 21 keep their first entry.
  for (int i = 1; i < 22; ++i) cfg += "KEY 99\r\n";
  dir.write("skirmish.cfg", cfg + "EXTRA ab\r\n");
  Skirmish* s = open();
  ASSERT_EQ(s->combos.size(), 23u);
  EXPECT_EQ(s->combos[0]->GetSelectedText(), "03 Night");
  // The shown text drops the two-digit prefix and the space after it: "03 Night" becomes "Night".
  EXPECT_EQ(s->combos[0]->DisplayText("03 Night"), "Night");
  EXPECT_EQ(s->combos[1]->GetSelectedText(), "00 Rukara Pass") << "no item 99: the first stays";
  // Matching on the first two characters is case-sensitive, so "ab" matches nothing and the first
  // item stays selected.
  EXPECT_EQ(s->combos[22]->GetSelectedText(), "cd two") << "ab is not AB";
  dir.write("skirmish.cfg", cfg + "EXTRA AB\r\n");
  // Leaving the screen and opening it again builds it afresh, so the rewritten file is read.
  switcher->GoToScreen(8);
  s = open();
  EXPECT_EQ(s->combos[22]->GetSelectedText(), "AB one");
}

TEST_F(SkirmishTest, CampaignClanLocksThePlayerAndTheEnemyList) {
  dir.write("skirmish.dat", campaign_files::skirmishDat());
  campaign->clan = 2;
  Skirmish* s = open(9);
  // Coming from the campaign at clan 2 locks combo 2 to that clan. It also disables the same clan
  // in the enemy list, combo 14, while other enemies stay selectable.
  EXPECT_EQ(s->afterState, 26);
  EXPECT_EQ(s->combos[2]->GetSelectedText(), "01 Davidezed ir Ivuzozuzar");
  EXPECT_TRUE(s->combos[2]->flags & GF_DISABLED);
  EXPECT_TRUE(s->combos[14]->IsItemDisabled("01 Davidezed ir Ivuzozuzar"));
  EXPECT_FALSE(s->combos[14]->IsItemDisabled("00 Zeveru Zezadovi"));
  // Randomizing leaves both clans alone.
  s->combos[14]->Select("03 Kaddar Mun", false);
  s->Randomize();
  EXPECT_EQ(s->combos[2]->GetSelectedText(), "01 Davidezed ir Ivuzozuzar");
  EXPECT_EQ(s->combos[14]->GetSelectedText(), "03 Kaddar Mun");
}

TEST_F(SkirmishTest, WrittenFileAndTheLaunch) {
  dir.write("skirmish.dat", campaign_files::skirmishDat());
  Skirmish* s = open();
  // Each combo writes its key and its selected item's two-digit prefix, one per CR LF line.
  // ENEMY_CLAN defaults to 01, not 00, and NAME0 defaults to "Player".
  EXPECT_EQ(s->SkirmishCfgText(),
            "TIME_OF_DAY 00\r\nMAP_NAME 00\r\nPLAYER_CLAN 00\r\nFRIENDLY_INTEL_LEVEL 00\r\n"
            "FRIENDLY_ARMAMENT_LEVEL 00\r\nFRIENDLY_POWER_GRID 00\r\nENEMY_FORCE 00\r\n"
            "PLAYER_VORANPOD_TYPE 00\r\nFRIENDLY_TURRET_TYPE 00\r\n"
            "NUMBER_OF_FRIENDLY_VORANPODS 00\r\nNUMBER_OF_FRIENDLY_RAVENS 00\r\n"
            "NUMBER_OF_FRIENDLY_TANKS 00\r\nFRIENDLY_VORANPOD_TYPE 00\r\n"
            "NUMBER_OF_FRIENDLY_TURRETS 00\r\nENEMY_CLAN 01\r\nENEMY_TURRET_TYPE 00\r\n"
            "ENEMY_INTEL_LEVEL 00\r\nENEMY_ARMAMENT_LEVEL 00\r\nENEMY_POWER_GRID 00\r\n"
            "NUMBER_OF_ENEMY_RAVENS 00\r\nNUMBER_OF_ENEMY_TANKS 00\r\n"
            "NUMBER_OF_ENEMY_TURRETS 00\r\nNAME0 Player\r\n");
  // Combo 9 is NUMBER_OF_FRIENDLY_VORANPODS. Choosing 02 makes the launch write NAME0 from the
  // player's name plus NAME1 and NAME2, and no NAME3.
  s->combos[9]->Select("02 two", false);
  campaign->playerName = "Ada Korr";
  clickOn(s, "launch");
  const std::string cfg = written();
  EXPECT_NE(cfg.find("NUMBER_OF_FRIENDLY_VORANPODS 02\r\nNUMBER_OF_FRIENDLY_RAVENS"),
            std::string::npos);
  const size_t name0 = cfg.find("NAME0 Ada Korr\r\nNAME1 ");
  ASSERT_NE(name0, std::string::npos);
  EXPECT_NE(cfg.find("\r\nNAME2 ", name0), std::string::npos);
  EXPECT_EQ(cfg.find("NAME3"), std::string::npos);
  // After a successful launch, skirmishMode is 1 and the return screen is 22.
  EXPECT_EQ(fe->skirmishMode, 1);
  EXPECT_EQ(fe->returnScreen, 22);
  // The next visit starts from what was written.
  switcher->GoToScreen(8);
  s = open();
  EXPECT_EQ(s->combos[9]->GetSelectedText(), "02 two");
}

// A skirmish.cfg that cannot be written starts no client: it would read
// the file of an earlier skirmish.
TEST_F(SkirmishTest, AnUnwritableFileStartsNoClient) {
  dir.write("skirmish.dat", campaign_files::skirmishDat());
  Skirmish* s = open();
  // A folder in the place of skirmish.cfg makes the write fail.
  dir.write("skirmish.cfg/keep", "x");
  clickOn(s, "launch");
  // A failed write starts no fade and no client, keeps skirmishMode at 0 and shows one message.
  EXPECT_FALSE(switcher->IsFading());
  EXPECT_EQ(fe->skirmishMode, 0);
  ASSERT_EQ(modalCount(), 1);
  fe->RemoveModal(fe->modalStack.back());
}

// The set-up the player chose last lives in skirmish.cfg. A write that
// fails part way (the disk full: here a file size limit the new text does
// not fit) stops the launch and leaves the earlier file as it was.
TEST_F(SkirmishTest, AFailedWriteKeepsTheSavedSettings) {
  dir.write("skirmish.dat", campaign_files::skirmishDat());
  const std::string saved = "TIME_OF_DAY 03\r\nMAP_NAME 00\r\n";
  dir.write("skirmish.cfg", saved);
  Skirmish* s = open();
  ASSERT_EQ(s->combos[0]->GetSelectedText(), "03 Night");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // SIGXFSZ is ignored so that writing past the limit fails with an error. Under the signal's
  // default action, the process would end instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // 64 bytes is less than the full configuration text, so the write stops part way through.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  clickOn(s, "launch");
  // The limit and the handler are restored before any check, so a failed EXPECT cannot leave them
  // in place.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(switcher->IsFading()) << "no client";
  EXPECT_EQ(fe->skirmishMode, 0);
  // The earlier file is still byte for byte what was saved.
  EXPECT_EQ(written(), saved);
  ASSERT_EQ(modalCount(), 1);
  fe->RemoveModal(fe->modalStack.back());
  std::vector<std::string> leftovers;
  // Looks for any leftover file whose name starts with ".skirmish.cfg"; rfind with position 0
  // tests for that prefix.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind(".skirmish.cfg", 0) == 0)
      leftovers.push_back(entry.path().filename().string());
  EXPECT_EQ(leftovers, std::vector<std::string>{}) << "no temporary left behind";
}

TEST_F(SkirmishTest, ReportWordsWrapBeforeTheRightMargin) {
  dir.write("skirmish.dat", campaign_files::skirmishDat());
  Skirmish* s = open();
  // Word widths are measured with helv22.fnt.
  Gfx::UseFontNamed("helv22.fnt");
  int32_t wraps = 0;
  int32_t lastY = 30;
  for (const Skirmish::Placed& p : s->LayoutReport()) {
    // A word of the form "#n" stands for combo n and takes that combo's width.
    const int32_t width = p.word[0] == '#' ? s->combos[std::stoul(p.word.substr(1))]->Width()
                                           : Gfx::TextWidth(p.word.c_str());
    // Any word that does not start the line at x 30 must end within 800 - 60 = 740.
    if (p.x != 30) {
      EXPECT_LE(p.x + width, 800 - 60) << p.word;
    }
    // A wrap is counted when a text word starts at x 30 lower than the previous text word.
    if (p.word[0] != '#' && p.y > lastY && p.x == 30) wraps++;
    if (p.word[0] != '#') lastY = p.y;
  }
  EXPECT_GT(wraps, 10);
  // Combos sit where the report put them, 3 pixels above the line.
  EXPECT_TRUE(s->combos[1]->IsShown());
  // Combo 1 sits at 27, which is 3 pixels above its report line at y 30.
  EXPECT_EQ(s->combos[1]->GetY(), 27);
}

TEST_F(SkirmishTest, ShortOrMissingDataFilesStillWork) {
  // n = 0 means there is no skirmish.dat at all. 1 and 10 are short files with that many lists.
  // Each case must still lay out, randomize and write a file that holds NAME0.
  for (int32_t n : {0, 1, 10}) {
    SCOPED_TRACE(n);
    if (n == 0) {
      std::filesystem::remove(dir / "skirmish.dat");
    } else {
      dir.write("skirmish.dat", campaign_files::skirmishDat(n));
    }
    campaign->clan = 0;
    Skirmish* s = open();
    EXPECT_EQ(s->combos.size(), size_t(n));
    s->LayoutReport();
    s->Randomize();
    clickOn(s, "randomize");
    EXPECT_NE(written().find("NAME0 "), std::string::npos);
    switcher->GoToScreen(8);
    FlushDestroyedGadgets();
  }
  // A list closed before it was opened is a broken data file.
  dir.write("skirmish.dat", "END_COMBO\r\n");
  // While this object lives, the exit shows as a thrown platform::ProcessExit. Stderr is captured
  // so the error text stays out of the test output.
  platform::ScopedExitThrows throws;
  testing::internal::CaptureStderr();
  EXPECT_THROW(open(), platform::ProcessExit);
  testing::internal::GetCapturedStderr();
}

}  // namespace
