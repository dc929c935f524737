/*
 * Builds a modal message box on a picture. At construction it pushes itself onto the front-end
 * app's modal stack, then adds a dismiss button and a text label as children. SetText passes the
 * text on to the label. A click memo from the child named "ok" takes the box off the stack,
 * repaints the area it covered and destroys it.
 */
#include "frontend/ui/message_box.h"

#include "frontend/ui/button.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

const char* const GadgetMessageBox::kClassName = "GadgetMessageBox";

GadgetMessageBox::GadgetMessageBox(const char* name, const char* imageFile, bool transparent)
    : StaticBitmap(name, imageFile, transparent) {
  if (GameApp* app = GetFrontEndApp()) app->PushModal(this);
  MoveTo(35, 140);
  Show(true);
  okButton =
      new Button("ok", nullptr, "dismissn.jpg", "dismissp.jpg", "dismissn.jpg", "dismissn.jpg");
  label = new StaticText("message", "test");
  AddChild(okButton);
  AddChild(label);
  okButton->MoveTo(288, 203);
  label->MoveTo(19, 19);
  label->SetSize(323, 168);
  okButton->Show(true);
  label->Show(true);
  label->SetFontByName("helv22b.fnt");
}

bool GadgetMessageBox::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* GadgetMessageBox::ClassName() const {
  return kClassName;
}

void GadgetMessageBox::SetText(const char* text) {
  if (label) label->SetText(text);
}

bool GadgetMessageBox::OnMemo(GadgetMemo& memo) {
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender) return false;
  const char* senderName = memo.sender->Name() ? memo.sender->Name() : "";
  if (!platform::equalsIgnoreCase(senderName, "ok")) return false;
  // This box leaves the stack, whatever was pushed after it.
  if (GameApp* app = GetFrontEndApp()) {
    app->RemoveModal(this);
    // AbsRect is read before Destroy, while the box still exists.
    app->InvalidateRect(AbsRect());
  }
  Destroy();
  return false;
}
