// Stand-ins for the screens that are not built yet: each is its picture
// with its name, an "Ok" button and Escape, both back to the main screen.
#include <cstdio>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/screen_factory.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/screens/smacker.h"
#include "frontend/ui/button.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

namespace {

// Virtual-key code that OnKeyDown compares against.
constexpr uint32_t kEscape = 0x1B;

class LeastScreen : public StaticBitmap {
 public:
  // The screen is always placed at 0,0 and sized 800 by 600, whatever the root's size.
  LeastScreen(const char* name, const char* image) : StaticBitmap(name) {
    // The picture when the world has one; the switcher's black otherwise.
    if (image && DataFileExists(image)) SetImage(image, false);
    MoveTo(0, 0);
    SetSize(800, 600);
    // The title shows the name the screen was created with.
    auto* title = new StaticText("title", name);
    AddChild(title);
    title->MoveTo(20, 20);
    title->SetSize(400, 30);
    title->SetFontByName("helv22.fnt");
    title->Show(true);
    auto* ok = new Button("ok", "Ok");
    AddChild(ok);
    ok->MoveTo(700, 560);
    ok->SetSize(80, 24);
    ok->SetFaceColor(0x007F00);
    ok->SetLabelColor(0x00FF00);
    ok->Show(true);
    Show(true);
    CampaignTrace("Screen '%s' is a stand-in\n", name);
  }
  // Only a click from a child named "ok", in any letter case, leads back. The memo is never
  // reported as handled.
  bool OnMemo(GadgetMemo& memo) override {
    if (memo.IsA(ClickMemo::kClassName) && memo.sender && memo.sender->Name() &&
        platform::equalsIgnoreCase(memo.sender->Name(), "ok")) {
      back();
    }
    return false;
  }
  void OnKeyDown(const KeyEvent& key) override {
    if (key.virtualKey == kEscape) back();
  }

 private:
  static void back() {
    // State 8 is the switcher's main screen; nothing happens when the root is not a switcher.
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(8);
  }
};

}  // namespace

// Every kind gets the same screen, and a null name becomes "screen".
Gadget* CreateLeastScreen(ScreenKind kind, const char* name, const char* image, int32_t flag) {
  (void)kind;
  (void)flag;
  return new LeastScreen(name ? name : "screen", image);
}

void EnterLeastScreen(ScreenKind kind, Gadget* screen, int32_t argument) {
  (void)kind;
  (void)argument;
  // Entering only gives focus; the argument is not used.
  screen->SetFocus();
}

Gadget* CreateVideo(const char* fileName) {
  auto* video = new Smacker("smackerplayer", fileName);
  video->Open();
  return video;
}

bool VideoFinished(Gadget* video) {
  return !video || !video->IsA(Smacker::kClassName) || static_cast<Smacker*>(video)->IsDone();
}
