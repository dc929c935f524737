/*
 * Implements the two modal dialogs. A message box passes each click to GadgetMessageBox and, when
 * the click came from "ok" and a next state was stored, then sends the screen switcher to that
 * state. A yes/no question builds itself from a picture, three buttons and a text, pushes itself
 * onto the application's modal stack when constructed and takes itself off in Close. On Yes or No
 * it reports the answer to its receiver as a YesNoMemo. Both read clicks through clickedName.
 */
#include "frontend/screens/message_boxes.h"

#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

namespace {

// The name of the gadget that sent a click, or null for any other memo.
const char* clickedName(GadgetMemo& memo) {
  // Anything that is not a click from a sender gives null, so callers can tell it apart from a
  // sender with no name, which gives "" and matches no button name.
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender) return nullptr;
  return memo.sender->Name() ? memo.sender->Name() : "";
}

}  // namespace

const char* const VoranMessageBox::kClassName = "VoranMessageBox";
const char* const YesNoQuestion::kClassName = "YesNoQuestion";
const char* const YesNoMemo::kClassName = "YesNoMemo";

// Each IsA checks its own class name and then asks its base, so a VoranMessageBox also answers
// true for GadgetMessageBox's name.
bool VoranMessageBox::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || GadgetMessageBox::IsA(className);
}

const char* VoranMessageBox::ClassName() const {
  return kClassName;
}

// The flag, not the value, decides whether closing moves the switcher on.
void VoranMessageBox::SetNextState(int32_t state) {
  hasNextState = 1;
  nextState = state;
}

bool VoranMessageBox::OnMemo(GadgetMemo& memo) {
  // The name is tested before the base class handles the click, and the switcher moves only after
  // the base has handled it; the memo is never reported as handled.
  const char* name = clickedName(memo);
  const bool closing = name && platform::equalsIgnoreCase(name, "ok");
  GadgetMessageBox::OnMemo(memo);
  if (closing && hasNextState) {
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(nextState);
  }
  return false;
}

void ShowMessageBox(const char* text, int32_t nextState) {
  // The root owns the box once it is added in front; without an application or root the box has no
  // owner and is deleted here.
  auto* box = new VoranMessageBox("msgbox", "dialog.jpg", false);
  box->SetText(text);
  if (nextState != 0) box->SetNextState(nextState);
  GameApp* app = GetFrontEndApp();
  if (app && app->root) {
    app->root->AddChildFront(box);
  } else {
    if (app) app->RemoveModal(box);
    delete box;
  }
}

YesNoQuestion::YesNoQuestion(const char* name, Gadget* receiverGadget)
    : StaticBitmap(name, "dialog.jpg", false), receiver(receiverGadget) {
  // The question is modal from construction on; Close is its only way off the stack.
  if (GameApp* app = GetFrontEndApp()) app->PushModal(this);
  MoveTo(35, 140);
  Show(true);
  okButton =
      new Button("ok", nullptr, "dismissn.jpg", "dismissp.jpg", "dismissn.jpg", "dismissn.jpg");
  yesButton = new Button("yes", "Yes");
  noButton = new Button("no", "No");
  message = new StaticText("message", "test");
  for (Gadget* child : {static_cast<Gadget*>(okButton), static_cast<Gadget*>(yesButton),
                        static_cast<Gadget*>(noButton), static_cast<Gadget*>(message)}) {
    AddChild(child);
  }
  okButton->MoveTo(288, 203);
  // The yes/no buttons sit side by side on one row: left starts at 40 and grows by 120, so Yes is
  // at x 40 and No at x 160, each 100 wide.
  int32_t left = 40;
  for (Button* b : {yesButton, noButton}) {
    b->SetFaceColor(0x007F00);
    b->SetLabelColor(0x00FF00);
    b->SetTextAlign(1);
    b->MoveTo(left, 203);
    b->SetSize(100, 25);
    b->SetFontByName("helv15.fnt");
    left += 120;
  }
  message->MoveTo(19, 19);
  message->SetSize(323, 168);
  message->SetFontByName("helv22.fnt");
  // The children are shown only after all four have been placed and sized.
  for (Gadget* child : {static_cast<Gadget*>(okButton), static_cast<Gadget*>(yesButton),
                        static_cast<Gadget*>(noButton), static_cast<Gadget*>(message)}) {
    child->Show(true);
  }
}

bool YesNoQuestion::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* YesNoQuestion::ClassName() const {
  return kClassName;
}

void YesNoQuestion::SetText(const char* text) {
  if (message) message->SetText(text);
}

void YesNoQuestion::Close() {
  // This question leaves the stack, whatever was pushed after it.
  if (GameApp* app = GetFrontEndApp()) {
    app->RemoveModal(this);
    // The dialog's whole screen rectangle is redrawn, so what lay under it shows again.
    app->InvalidateRect(AbsRect());
  }
  Destroy();
}

// "ok" closes without an answer; "yes" or "no" close and then send "Yes" or "No" to the receiver;
// clicks on any other name are ignored. For example, a click on "no" closes the question, then the
// receiver gets a YesNoMemo whose answer is "No".
bool YesNoQuestion::OnMemo(GadgetMemo& memo) {
  const char* name = clickedName(memo);
  if (!name) return false;
  const char* answer = nullptr;
  if (platform::equalsIgnoreCase(name, "yes")) {
    answer = "Yes";
  } else if (platform::equalsIgnoreCase(name, "no")) {
    answer = "No";
  } else if (!platform::equalsIgnoreCase(name, "ok")) {
    return false;
  }
  Close();
  if (answer && receiver) {
    YesNoMemo reply(this, answer);
    receiver->OnMemo(reply);
  }
  return false;
}

bool YesNoMemo::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || GadgetMemo::IsA(className);
}
