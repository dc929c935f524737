/*
 * Tests the options screen: its back button, what happens when saving fails, and switching between
 * tabs. The fixture writes four JPEG pictures into the test folder and registers one 3D display
 * device with a single 640x480 16-bit mode. It then places a new OptionsScreen under a MemoLog
 * panel, which records as text in memos every memo the screen reports upward. Tests press the
 * screen's buttons, or hand it tab memos directly, and then check which page exists, what was
 * written to game.cfg and whether a message box or the quit flag appeared. Page counts are read
 * after FlushDestroyedGadgets, because a replaced page still sits among the screen's children
 * until then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/options/options_screen.h"
#include "frontend/options/video_options.h"
#include "frontend/ui/button.h"
#include "frontend/ui/message_box.h"
#include "frontend/ui/tab_bar.h"
#include "frontend/ui/two_state_button.h"
#include "tests/frontend/options/options_fixture.h"
#include "tests/support/temp_dir.h"

namespace uitest {
namespace {

class OptionsScreenTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Each name gets a real three-channel JPEG of the given size, all made from the same test
    // pattern, so the screen's picture loading succeeds; options.jpg is the background named when
    // the screen is made below.
    for (auto [name, w, h] : {std::tuple{"options.jpg", 800, 600},
                              {"optexit_up.jpg", 100, 40},
                              {"optexit_dn.jpg", 100, 40},
                              {"dialog.jpg", 390, 250}}) {
      const auto jpeg = gfxfix::jpegFile(w, h, 3, gfxfix::testPictureRGB(w, h), 85);
      write(name, jpeg);
    }
    device("Primary Display", true, {mode(640, 480, 16)});
    panel = add<MemoLog>(root, "panel", {0, 0, 640, 480}, &memos);
    screen = new OptionsScreen("OptionsScreen", "options.jpg");
    panel->AddChild(screen);
  }
  // Sums the IsA test over the screen's direct children, so every Frame child counts as one page;
  // after a flush a single page should be alive.
  int pageCount() const {
    int n = 0;
    for (Gadget* g = screen->firstChild; g; g = g->next) n += g->IsA(Frame::kClassName);
    return n;
  }
  // Hands the screen the same kind of memo its tab bar sends, always with index 0, so the tab's
  // name is what picks the page.
  void tab(const char* name) {
    TabSelectMemo memo(screen->Tabs, 0, name);
    screen->OnMemo(memo);
  }
  MemoLog* panel = nullptr;
  OptionsScreen* screen = nullptr;
  std::vector<std::string> memos;
};

// The card name and chip set written here were picked by the video page when the screen was built,
// since the record's card starts empty; each line ends in CRLF.
TEST_F(OptionsScreenTest, BackSavesAndReportsOnce) {
  ASSERT_NE(screen->videoPage, nullptr);
  EXPECT_EQ(pageCount(), 1);
  screen->BackButton->Click(1);
  EXPECT_EQ(memos, std::vector<std::string>{"OptionDoneMemo OptionsScreen"});
  const std::string saved = test_support::readText(dir / "game.cfg");
  EXPECT_NE(saved.find("VideoCard 3Dfx Reference Card\r\n"), std::string::npos);
  EXPECT_NE(saved.find("ChipSet 1\r\n"), std::string::npos);
}

TEST_F(OptionsScreenTest, AMissingBackgroundStillBuildsTheScreen) {
  auto* bare = new OptionsScreen("OptionsScreen", "nosuch.jpg");
  panel->AddChild(bare);
  EXPECT_TRUE(bare->IsShown());
  EXPECT_NE(bare->videoPage, nullptr);
  EXPECT_NE(bare->BackButton, nullptr);
}

TEST_F(OptionsScreenTest, FailedSavesShowTheMessageAndTheSecondQuits) {
  // A directory in the place of game.cfg makes every save fail.
  std::filesystem::create_directory(dir / "game.cfg");
  screen->BackButton->Click(1);
  // The first failure neither reports done nor quits; it only shows the message box and counts one
  // failure.
  EXPECT_TRUE(memos.empty());
  auto* box = static_cast<GadgetMessageBox*>(root->FindChild("msgbox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(screen->SaveFailures, 1);
  EXPECT_FALSE(app->appFlags & APP_QUIT);
  box->okButton->Click(1);
  // The dismissed box leaves the gadget tree only once deferred destruction runs.
  FlushDestroyedGadgets();
  EXPECT_EQ(root->FindChild("msgbox"), nullptr);
  EXPECT_FALSE(app->appFlags & APP_QUIT);
  // A second failure shows the box again, but this time dismissing it sets APP_QUIT, still without
  // a done memo.
  screen->BackButton->Click(1);
  EXPECT_EQ(screen->SaveFailures, 2);
  // The message is there to be read: the program ends when it is dismissed.
  box = static_cast<GadgetMessageBox*>(root->FindChild("msgbox"));
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->label->GetText(), kSaveFailedText);
  EXPECT_FALSE(app->appFlags & APP_QUIT);
  box->okButton->Click(1);
  EXPECT_TRUE(app->appFlags & APP_QUIT);
  EXPECT_TRUE(memos.empty());
}

TEST_F(OptionsScreenTest, TabsChangeTheOnePage) {
  // The page is replaced rather than added: after Joystick the video page pointer is cleared and
  // the input page, named inputoptions, takes its place.
  tab("Joystick");
  EXPECT_EQ(screen->videoPage, nullptr);
  ASSERT_NE(screen->inputPage, nullptr);
  EXPECT_STREQ(screen->inputPage->Name(), "inputoptions");
  tab("Video");
  FlushDestroyedGadgets();
  EXPECT_EQ(pageCount(), 1);
  ASSERT_NE(screen->videoPage, nullptr);
  tab("VIDEO");
  FlushDestroyedGadgets();
  EXPECT_EQ(pageCount(), 1);
  EXPECT_NE(screen->FindChild("videooptions"), nullptr);

  // A name that is no page and no help topic changes nothing.
  TabSelectMemo other(screen->Tabs, 5, "Credits");
  EXPECT_FALSE(screen->OnMemo(other));
  // Once a help topic of that name has at least one block, the same memo is handled, and it shows
  // a help page that points at that topic.
  HelpBlock block;
  block.text = "Made here.";
  screen->HelpTopics["Credits"].blocks.push_back(block);
  EXPECT_TRUE(screen->OnMemo(other));
  FlushDestroyedGadgets();
  ASSERT_NE(screen->helpPage, nullptr);
  EXPECT_EQ(screen->helpPage->topic, &screen->HelpTopics["Credits"]);
  EXPECT_EQ(pageCount(), 1);
  paint();
}

// The radio groups of a page are made again under the same names while the
// page before is still dying: every switch, back and forth, stays sound.
TEST_F(OptionsScreenTest, EveryTabBackAndForth) {
  // Two rounds of eight switches, with repeats of the same tab, painting after each switch but
  // flushing only at the end of a round, so every new page is built while the one before still
  // awaits destruction.
  for (int round = 0; round < 2; round++) {
    for (const char* name : {"Game", "Joystick", "Keyboard/Mouse", "Sound", "Video", "Joystick",
                             "Joystick", "Sound"}) {
      tab(name);
      paint();
    }
    FlushDestroyedGadgets();
    EXPECT_EQ(pageCount(), 1);
  }
  ASSERT_NE(screen->soundPage, nullptr);
  // Choices are kept in screen->Config and not in the page, so they outlive the page being
  // rebuilt: waveOut stays on after leaving Sound and coming back, and leaves DirectSound off,
  // while the simulation style sets JoyMode to 1.
  screen->soundPage->waveOut->Click(1);
  tab("Joystick");
  screen->inputPage->styleSimulation->Click(1);
  EXPECT_TRUE(screen->inputPage->styleSimulation->GetState());
  tab("Sound");
  EXPECT_TRUE(screen->soundPage->waveOut->GetState());
  EXPECT_FALSE(screen->Config.DirectSound);
  EXPECT_EQ(screen->Config.JoyMode, 1);
}

}  // namespace
}  // namespace uitest
