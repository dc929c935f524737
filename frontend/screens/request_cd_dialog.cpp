/*
 * The dialog registers itself as modal and builds its message and two buttons on construction.
 * SetDisc fills in the prompt and the marker file to look for. OnMemo closes the dialog only once
 * the marker is found or the player cancels. Close removes the modal entry, repaints the area the
 * dialog covered and destroys the gadget.
 */
#include "frontend/screens/request_cd_dialog.h"

#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

const char* const RequestCDDialog::kClassName = "RequestCDDialog";

RequestCDDialog::RequestCDDialog(const char* name) : StaticBitmap(name, "dialog.jpg", false) {
  if (GameApp* app = GetFrontEndApp()) app->PushModal(this);
  MoveTo(220, 176);
  Show(true);
  // The "test" text shows until SetDisc replaces it.
  message = new StaticText("message", "test");
  AddChild(message);
  message->MoveTo(19, 19);
  message->SetSize(323, 168);
  message->SetFontByName("helv17b.fnt");
  message->Show(true);
  int32_t left = 40;
  // OnMemo compares against the button names "ok" and "cancel"; the buttons sit at x 40 and x 120,
  // 80 pixels apart.
  for (auto [id, text] : {std::pair{"ok", "Ok"}, std::pair{"cancel", "Cancel"}}) {
    auto* button = new Button(id, text);
    AddChild(button);
    button->MoveTo(left, 203);
    button->SetSize(60, 20);
    button->SetFontByName("helv15.fnt");
    button->SetFaceColor(0x007F00);
    button->SetLabelColor(0x00FF00);
    button->SetTextAlign(1);
    button->Show(true);
    left += 80;
  }
}

bool RequestCDDialog::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* RequestCDDialog::ClassName() const {
  return kClassName;
}

void RequestCDDialog::SetDisc(const char* label, const char* marker, int32_t next,
                              int32_t number) {
  markerFile = marker ? marker : "";
  nextState = next;
  discNumber = number;
  const std::string disc = label ? label : "";
  const std::string text = "Insert " + disc +
                           ":\n\nPress the eject button on your CD-ROM drive, remove any CD, then "
                           "insert " +
                           disc +
                           ", close the CD-ROM drive, and click OK.\n\n(You may need to click OK "
                           "several times.)";
  message->SetText(text.c_str());
  // Libraries are let go here, when a disc is set; the cancel path logs them again.
  if (FrontEndApp* fe = GetFrontEnd()) fe->UnlogLibraries();
}

void RequestCDDialog::Close() {
  if (GameApp* app = GetFrontEndApp()) {
    app->RemoveModal(this);
    app->InvalidateRect(AbsRect());
  }
  Destroy();
}

bool RequestCDDialog::OnMemo(GadgetMemo& memo) {
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  const char* name = memo.sender->Name();
  if (platform::equalsIgnoreCase(name, "ok")) {
    // While the marker is still missing, the click does nothing and the dialog stays up, which is
    // why the message asks for several clicks.
    if (FindDataFile(markerFile.c_str()).empty()) return false;
    Close();
    if (ScreenSwitcher* s = GetSwitcher()) {
      // A disc number of zero leaves the switcher's disc unchanged.
      if (discNumber > 0) s->SetDiscNumber(discNumber);
      s->GoToScreen(nextState);
    }
  } else if (platform::equalsIgnoreCase(name, "cancel")) {
    Close();
    if (FrontEndApp* fe = GetFrontEnd()) fe->LogLibraries();
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(8);
  }
  // Every memo is reported as unhandled, including the clicks acted on above.
  return false;
}
