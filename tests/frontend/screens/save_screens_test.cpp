// The load and save screens: slot labels, the overwrite question, the
// name input, failed writes and the disc step of loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/screens/message_boxes.h"
#include "frontend/screens/request_cd_dialog.h"
#include "frontend/screens/save_screens.h"
#include "frontend/ui/button.h"
#include "frontend/ui/key_event.h"
#include "frontend/ui/text_input.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace {

using screenstest::ScreensTest;

// Save and load screen fixture. SetUp adds a SaveGames folder inside the fixture's folder, which
// is also the current directory, so that listing slots and writing saves both have a place to
// work.
class SaveScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    std::filesystem::create_directories(dir / "SaveGames");
  }
  std::string label(Gadget* screen, const char* slot) {
    auto* b = static_cast<Button*>(screen->FindChild(slot));
    return b && b->GetText() ? b->GetText() : "<none>";
  }
  // Sends the whole text to the screen as one TextChangedMemo from the name field, not key by key.
  // A failed ASSERT here returns only from this helper, so the calling test goes on.
  void type(SaveScreen* s, const std::string& text) {
    ASSERT_NE(s->input, nullptr);
    TextChangedMemo memo(s->input, text, 0);
    s->OnMemo(memo);
  }
};

TEST_F(SaveScreensTest, SlotLabelsAndTheSidesListed) {
  // A save with a FDESCNAME shows that description. disc0 has no FDESCNAME and shows "" rather
  // than "Empty". disc1 has an empty FDESCNAME followed by "second" and shows "second".
  dir.write("SaveGames/terall3.sav", "NAME=x\r\nFDESCNAME=Bridge taken\r\nMISSION=4\r\n");
  dir.write("SaveGames/disc0.sav", "NAME=x\r\nMISSION=2\r\n");
  dir.write("SaveGames/disc1.sav", "FDESCNAME=\r\nFDESCNAME=second\r\n");
  switcher->GoToScreen(12);
  Gadget* load = switcher->Slot(ScreenKind::Load);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(label(load, "terall3"), "Bridge taken");
  EXPECT_EQ(label(load, "terall4"), "Empty");
  EXPECT_EQ(label(load, "disc0"), "") << "no FDESCNAME";
  EXPECT_EQ(label(load, "disc1"), "second");
  EXPECT_EQ(label(load, "disc12"), "Empty");
  // With clan 2, the save screen lists only disc slots, so asking for a terall slot finds no
  // child.
  campaign->clan = 2;
  switcher->GoToScreen(13);
  Gadget* save = switcher->Slot(ScreenKind::Save);
  EXPECT_EQ(label(save, "disc1"), "second");
  EXPECT_EQ(label(save, "terall3"), "<none>") << "only the campaign's side";
}

TEST_F(SaveScreensTest, FreeSlotTypesAtOnceAndAnExistingOneAsks) {
  campaign->clan = 0;
  campaign->SetMoney(1234);
  // State 9 is entered before 13, so a finished save returns to 9.
  switcher->GoToScreen(9);
  switcher->GoToScreen(13);
  auto* s = static_cast<SaveScreen*>(switcher->Slot(ScreenKind::Save));
  clickOn(s, "terall2");
  ASSERT_NE(s->input, nullptr);
  // A free slot opens its input with the text "Empty" and the caret at 5, which is the length of
  // "Empty".
  EXPECT_EQ(s->input->GetText(), "Empty");
  EXPECT_EQ(s->input->caret, 5);
  // While a name is being entered, another slot's button is disabled.
  EXPECT_TRUE(s->FindChild("terall5")->flags & GF_DISABLED);
  type(s, "");  // an empty name never saves
  EXPECT_FALSE(std::filesystem::exists(dir / "SaveGames/terall2.sav"));
  // The CR and LF are dropped from the name, so "Before\r\nthe bridge" is stored as "Beforethe
  // bridge".
  type(s, "Before\r\nthe bridge");
  EXPECT_EQ(ReadSaveDescription(".\\SaveGames\\terall2.sav"), "Beforethe bridge");
  EXPECT_TRUE(campaign->savedFlag);
  EXPECT_EQ(switcher->state, 9);

  // The same slot again: the question first; "No" leaves all as it was.
  switcher->GoToScreen(13);
  s = static_cast<SaveScreen*>(switcher->Slot(ScreenKind::Save));
  EXPECT_EQ(label(s, "terall2"), "Beforethe bridge");
  clickOn(s, "terall2");
  // An occupied slot opens no input at first and shows the yes/no question instead.
  EXPECT_EQ(s->input, nullptr);
  ASSERT_NE(fe->root->FindChild("yesnoquest"), nullptr);
  YesNoMemo no(nullptr, "No");
  // "No" opens no input. "Yes" then opens one that holds the existing description.
  s->OnMemo(no);
  EXPECT_EQ(s->input, nullptr);
  YesNoMemo yes(nullptr, "Yes");
  s->OnMemo(yes);
  ASSERT_NE(s->input, nullptr);
  EXPECT_EQ(s->input->GetText(), "Beforethe bridge");
}

// Keys as the player types them, through the application to the focused
// name field.
TEST_F(SaveScreensTest, TypingReplacesTheSlotsLabel) {
  // keys sends each character as a character code with virtual key 0. press sends only a virtual
  // key.
  const auto keys = [this](const std::string& text) {
    for (char c : text) fe->OnKeyDown(KeyEvent{0, uint32_t(uint8_t(c)), 0});
  };
  const auto press = [this](uint32_t virtualKey) { fe->OnKeyDown(KeyEvent{virtualKey, 0, 0}); };
  // These are the Windows virtual key codes for Return, Backspace and End.
  constexpr uint32_t kReturn = 0x0D, kBack = 0x08, kEnd = 0x23;
  campaign->clan = 0;
  switcher->GoToScreen(9);
  // The slot is free on the first round and occupied on the later rounds. The question is answered
  // "Yes" whenever no input opened.
  const auto openSlot = [this] {
    switcher->GoToScreen(13);
    auto* s = static_cast<SaveScreen*>(switcher->Slot(ScreenKind::Save));
    clickOn(s, "terall2");
    if (!s->input) {
      YesNoMemo yes(nullptr, "Yes");
      s->OnMemo(yes);
    }
    return s;
  };
  SaveScreen* s = openSlot();
  ASSERT_NE(s->input, nullptr);
  EXPECT_EQ(s->input->GetText(), "Empty");
  // Typing over the opening "Empty" replaces it whole rather than adding to it.
  keys("My first save");
  EXPECT_EQ(s->input->GetText(), "My first save");
  press(kReturn);
  EXPECT_EQ(ReadSaveDescription(".\\SaveGames\\terall2.sav"), "My first save");
  EXPECT_EQ(switcher->state, 9);
  // Frees the gadgets left dying when the save screen was left, before the next round opens a new
  // one.
  FlushDestroyedGadgets();

  // A caret move keeps the label to be edited.
  s = openSlot();
  ASSERT_NE(s->input, nullptr);
  EXPECT_EQ(s->input->GetText(), "My first save");
  // End only moves the caret, so the characters typed after it are added to the old label.
  press(kEnd);
  keys(", again");
  press(kReturn);
  EXPECT_EQ(ReadSaveDescription(".\\SaveGames\\terall2.sav"), "My first save, again");
  FlushDestroyedGadgets();

  // Backspace clears the label; an empty name still never saves.
  s = openSlot();
  ASSERT_NE(s->input, nullptr);
  // One backspace empties the whole label, not just one character.
  press(kBack);
  EXPECT_EQ(s->input->GetText(), "");
  press(kReturn);
  // Return with an empty name stays on the save screen, state 13.
  EXPECT_EQ(switcher->state, 13);
  keys("Third");
  press(kReturn);
  EXPECT_EQ(ReadSaveDescription(".\\SaveGames\\terall2.sav"), "Third");
}

TEST_F(SaveScreensTest, FailedWriteKeepsTheOldSaveAndTheFlag) {
  campaign->clan = 0;
  dir.write("SaveGames/terall1.sav", "FDESCNAME=old one\r\n");
  // A folder where the save would go cannot be written over.
  std::filesystem::create_directories(dir / "SaveGames/terall4.sav");
  switcher->GoToScreen(9);
  switcher->GoToScreen(13);
  auto* s = static_cast<SaveScreen*>(switcher->Slot(ScreenKind::Save));
  clickOn(s, "terall4");
  type(s, "new one");
  // The failed write leaves savedFlag clear and the screen at 13, shows a message box, enables the
  // other slots again and leaves terall1's description unchanged.
  EXPECT_FALSE(campaign->savedFlag);
  EXPECT_EQ(switcher->state, 13);
  EXPECT_NE(fe->root->FindChild("msgbox"), nullptr);
  EXPECT_FALSE(s->FindChild("terall1")->flags & GF_DISABLED);
  EXPECT_EQ(ReadSaveDescription(".\\SaveGames\\terall1.sav"), "old one");
}

TEST_F(SaveScreensTest, LoadingAsksForTheDiscOnlyWithoutItsMarker) {
  campaign->clan = 0;
  campaign->SetMoney(50);
  ASSERT_TRUE(campaign->WriteCampaignSave(".\\SaveGames\\terall0.sav", "Saved"));
  campaign->SetMoney(1);
  switcher->GoToScreen(8);
  switcher->GoToScreen(12);
  Gadget* load = switcher->Slot(ScreenKind::Load);
  // An empty slot on the load screen does nothing when clicked.
  clickOn(load, "terall7");  // empty: nothing happens
  EXPECT_EQ(switcher->state, 12);
  clickOn(load, "terall0");
  // terran.dat is not present, so loading stops at the disc request. The file name is kept for
  // later and the disc number stays 0.
  EXPECT_NE(fe->root->FindChild("requestcd"), nullptr);
  EXPECT_EQ(switcher->loadFileName, ".\\SaveGames\\terall0.sav");
  EXPECT_EQ(switcher->state, 12);
  EXPECT_EQ(switcher->discNumber, 0);

  // Once the marker file exists, "ok" finishes the load. It goes to 9, sets disc 1 and restores
  // the saved money of 50 over the 1 set before.
  dir.write("terran.dat", "x");
  clickOn(fe->root->FindChild("requestcd"), "ok");
  EXPECT_EQ(switcher->state, 9);
  EXPECT_EQ(switcher->discNumber, 1);
  EXPECT_EQ(campaign->Money(), 50);

  switcher->GoToScreen(12);
  campaign->SetMoney(2);
  clickOn(switcher->Slot(ScreenKind::Load), "terall0");
  EXPECT_EQ(switcher->state, 9) << "the marker is there: straight on";
  EXPECT_EQ(campaign->Money(), 50);
  switcher->GoToScreen(12);
  // "back" returns to the state the load screen was entered from, which is 9.
  clickOn(switcher->Slot(ScreenKind::Load), "back");
  EXPECT_EQ(switcher->state, 9);

  // The other side's save with its disc in: disc 2, straight on.
  campaign->clan = 2;
  ASSERT_TRUE(campaign->WriteCampaignSave(".\\SaveGames\\disc3.sav", "Other side"));
  // For clan 2 the marker is disc.dat. With it present, the load goes straight on and sets disc 2.
  dir.write("disc.dat", "x");
  switcher->GoToScreen(12);
  clickOn(switcher->Slot(ScreenKind::Load), "disc3");
  EXPECT_EQ(switcher->state, 9);
  EXPECT_EQ(switcher->discNumber, 2);
  EXPECT_EQ(campaign->clan, 2);
}

}  // namespace
