/*
 * Tests the modal message boxes with a screen switcher as the root. Stacked VoranMessageBox
 * instances go onto the app's modal stack and close from the top through their ok buttons. Only a
 * box created with a nonzero state moves the switcher to that state when it closes. YesNoQuestion
 * sends its receiver one YesNoMemo for yes or no and nothing for ok. Each test calls
 * FlushDestroyedGadgets before checking which gadget is the root's first child.
 */
#include "frontend/screens/message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/static_text.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

class MessageBoxesTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // These are the font, the dialog background and the two dismiss pictures the boxes load; both
    // button pictures share one 80x30 image.
    write("helv22.fnt", gfxfix::windowsFont(gfxfix::FontSpec{}));
    write("dialog.jpg", gfxfix::jpegFile(390, 250, 3, gfxfix::testPictureRGB(390, 250)));
    const auto small = gfxfix::testPictureRGB(80, 30);
    write("dismissn.jpg", gfxfix::jpegFile(80, 30, 3, small));
    write("dismissp.jpg", gfxfix::jpegFile(80, 30, 3, small));
    // The front end's root is the screen switcher.
    delete app->root;
    // The fixture's old root is deleted first, so app->root, root and switcher all name this one
    // switcher.
    app->root = root = switcher = new ScreenSwitcher(640, 480);
  }
  // Sends enter, press and release at local (1,1) with button 1, the sequence these tests use to
  // press a button.
  static void click(Button* b) {
    b->OnMouseEnter();
    b->OnMouseDown(1, 1, 1);
    b->OnMouseUp(1, 1, 1);
  }
  // The newest box is the root's first child; the cast assumes a message box is in front.
  VoranMessageBox* front() { return static_cast<VoranMessageBox*>(root->firstChild); }

  ScreenSwitcher* switcher = nullptr;
  std::vector<std::string> memos;
};

TEST_F(MessageBoxesTest, StackedBoxesCloseOneAtATimeAndMoveTheSwitcherOnlyWithAState) {
  ShowMessageBox("first", 12);
  VoranMessageBox* lower = front();
  // State 0 means closing this box leaves the switcher where it is, unlike the 12 given above.
  ShowMessageBox("second", 0);
  VoranMessageBox* upper = front();
  ASSERT_NE(lower, upper);
  EXPECT_TRUE(upper->IsA("VoranMessageBox"));
  EXPECT_TRUE(upper->IsA("GadgetMessageBox"));
  EXPECT_STREQ(upper->Name(), "msgbox");
  EXPECT_EQ(std::string(lower->label->GetText()), "first");
  EXPECT_EQ(lower->hasNextState, 1);
  EXPECT_EQ(upper->hasNextState, 0);
  // The modal stack lists boxes oldest first, so upper is on top.
  ASSERT_EQ(app->modalStack, (std::vector<Gadget*>{lower, upper}));

  // Another click leaves both open and the screen as it is.
  Button other("cancel", "x");
  // A click memo from a button the box does not own: OnMemo returns false and neither box closes.
  ClickMemo notOk(&other, 1);
  EXPECT_FALSE(upper->OnMemo(notOk));
  EXPECT_EQ(app->modalStack.size(), 2u);

  // Only the top box leaves the stack, and with hasNextState 0 the switcher state stays 0.
  click(upper->okButton);
  EXPECT_EQ(app->modalStack, std::vector<Gadget*>{lower});
  EXPECT_EQ(switcher->state, 0);
  FlushDestroyedGadgets();
  EXPECT_EQ(front(), lower);

  // Closing the box created with 12 empties the stack and sets the switcher state to 12; after the
  // flush the Load slot's screen is in front.
  click(lower->okButton);
  EXPECT_TRUE(app->modalStack.empty());
  EXPECT_EQ(switcher->state, 12);
  FlushDestroyedGadgets();
  EXPECT_EQ(root->firstChild, switcher->Slot(ScreenKind::Load));
}

TEST_F(MessageBoxesTest, QuestionAnswersItsReceiverOnceAndOkSendsNothing) {
  struct Case {
    const char* button;
    std::vector<std::string> answers;
  };
  for (const Case& c :
       {Case{"yes", {"YesNoMemo Yes"}}, Case{"no", {"YesNoMemo No"}}, Case{"ok", {}}}) {
    SCOPED_TRACE(c.button);
    std::vector<std::string> answers;
    // Logs every memo it gets, adding the answer for a YesNoMemo, so the empty log expected for ok
    // shows that ok sends nothing at all.
    struct Receiver : Gadget {
      explicit Receiver(std::vector<std::string>* out) : Gadget("screen"), log(out) {}
      bool OnMemo(GadgetMemo& memo) override {
        if (memo.IsA("YesNoMemo")) {
          log->push_back(std::string(memo.ClassName()) + " " +
                         static_cast<YesNoMemo&>(memo).answer);
          EXPECT_TRUE(memo.sender->IsA("YesNoQuestion"));
        } else {
          log->push_back(memo.ClassName());
        }
        return false;
      }
      std::vector<std::string>* log;
    } receiver(&answers);
    auto* q = new YesNoQuestion("quit?", &receiver);
    root->AddChildFront(q);
    q->SetText("Really?");
    EXPECT_EQ(std::string(q->message->GetText()), "Really?");
    // Layout relative to the box's absolute origin (35,140): yes at +40, no at +160 and 100 wide,
    // ok at +288.
    EXPECT_EQ(q->absLeft, 35);
    EXPECT_EQ(q->absTop, 140);
    EXPECT_EQ(q->yesButton->AbsRect().left, 35 + 40);
    EXPECT_EQ(q->noButton->AbsRect().left, 35 + 160);
    EXPECT_EQ(q->noButton->AbsRect().right - q->noButton->AbsRect().left, 100);
    EXPECT_EQ(q->okButton->absLeft, 35 + 288);
    ASSERT_EQ(app->modalStack, std::vector<Gadget*>{q});

    Button* pressed = std::string(c.button) == "yes"  ? q->yesButton
                      : std::string(c.button) == "no" ? q->noButton
                                                      : q->okButton;
    click(pressed);
    EXPECT_EQ(answers, c.answers);
    EXPECT_TRUE(app->modalStack.empty());
    FlushDestroyedGadgets();
    EXPECT_EQ(root->firstChild, nullptr);
  }
}

}  // namespace
}  // namespace uitest
