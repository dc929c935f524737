/*
 * Builds the options screen: a fixed 800 by 600 bitmap with a title, a tab bar of five option tabs
 * and an exit button, then loads the GameConfig and shows the video page. Only one page lives at a
 * time: each switch destroys every page through DestroyPages, creates the new one under the tabs
 * and hands it a pointer to Config, so every page edits the screen's Config directly.
 * TabSelectMemo is routed by tab name, falling back to the help topics. The exit button saves
 * Config; success sends the parent an OptionDoneMemo, while failure shows a message, and from the
 * second failure in a row dismissing that message quits.
 */
#include "frontend/options/options_screen.h"

#include <strings.h>

#include "frontend/options/video_options.h"
#include "frontend/ui/button.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/message_box.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/tab_bar.h"

const char* const OptionDoneMemo::kClassName = "OptionDoneMemo";
const char* const OptionsScreen::kClassName = "OptionsScreen";

namespace {

constexpr uint32_t kGreen = 0x00FF00;      // 0, 255, 0 (red in the low byte)
constexpr uint32_t kDarkGreen = 0x007F00;  // 0, 127, 0
constexpr uint32_t kPageFill = 0x05190C;   // 12, 25, 5

// The message of the last failed save: the program ends once the player has
// read it and dismissed it, not before it was ever drawn.
class QuitWhenDismissed : public GadgetMessageBox {
 public:
  using GadgetMessageBox::GadgetMessageBox;
  // Whether the click came from the OK button is decided before the base handler runs, and Quit is
  // called only after it, so the box handles its own dismissal first.
  bool OnMemo(GadgetMemo& memo) override {
    const bool dismissed =
        memo.IsA(ClickMemo::kClassName) && okButton && memo.sender == okButton;
    const bool handled = GadgetMessageBox::OnMemo(memo);
    if (dismissed) {
      if (GameApp* app = GetFrontEndApp()) app->Quit();
    }
    return handled;
  }
};

}  // namespace

// With a null image nothing is built, and Build must be called before the screen is usable.
OptionsScreen::OptionsScreen(const char* name, const char* image) : StaticBitmap(name) {
  if (image) Build(image);
}

OptionsScreen::~OptionsScreen() = default;

bool OptionsScreen::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* OptionsScreen::ClassName() const {
  return kClassName;
}

void OptionsScreen::Build(const char* image) {
  // Without its picture the screen still works, as every other screen does.
  SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
  // Config starts from defaults here and is loaded only at the end of Build, after the children
  // exist, just before the first page is handed &Config.
  Config = GameConfig();
  inputPage = nullptr;
  keyboardMousePage = nullptr;
  videoPage = nullptr;
  soundPage = nullptr;
  gamePage = nullptr;
  helpPage = nullptr;

  Title = new StaticText("label", "Options");
  AddChild(Title);
  Title->MoveTo(20, 22);
  Title->SetSize(756, 23);
  Title->SetFontByName("helv22b.fnt");
  Title->SetColor(kGreen);
  Title->Show(true);

  Tabs = new TabBar("tabbar");
  AddChild(Tabs);
  Tabs->MoveTo(20, 45);
  Tabs->SetSize(756, 1);
  Tabs->SetTabColors(kDarkGreen, kGreen);
  Tabs->SetBorderColor(kPageFill);
  Tabs->FitToTabs();
  // The tab order puts Video at index 0, matching the selected tab and the page Build shows; the
  // names must match, ignoring case, those SelectPage compares.
  for (const char* tab : {"Video", "Game", "Joystick", "Keyboard/Mouse", "Sound"}) {
    Tabs->AddTab(tab);
  }
  Tabs->SelectTab(0);
  Tabs->Show(true);

  BackButton = new Button("back", nullptr, "optexit_up.jpg", "optexit_dn.jpg");
  AddChild(BackButton);
  BackButton->MoveTo(690, 544);
  BackButton->Show(true);

  Config.Load();
  ShowVideoPage();
}

// ---- pages ----

void OptionsScreen::DestroyPages() {
  // Each slot is destroyed and nulled, so whichever page is showing goes away and later checks
  // find null.
  auto drop = [](auto*& slot) {
    if (slot) slot->Destroy();
    slot = nullptr;
  };
  drop(inputPage);
  drop(videoPage);
  drop(soundPage);
  drop(gamePage);
  drop(keyboardMousePage);
  drop(helpPage);
}

template <typename Page>
Page* OptionsScreen::showPage(Page*& slot, const char* name) {
  DestroyPages();
  // The page sits just under the tabs: if the tab bar is 23 tall, the page starts at y 45 with
  // height 481, ending at 526, above the exit button at 544.
  const int32_t h = Tabs->Height(), w = Tabs->Width();
  slot = new Page(name);
  AddChild(slot);
  slot->MoveTo(20, h + 22);
  slot->SetSize(w, 504 - h);
  slot->SetBorderColor(kGreen);
  slot->SetFillColor(kPageFill);
  slot->Show(true);
  slot->InvalidateOnce(true);
  // The config is handed over last, after the page is placed, sized and shown.
  slot->SetConfig(&Config);
  return slot;
}

void OptionsScreen::ShowInputPage() {
  showPage(inputPage, "inputoptions");
}

void OptionsScreen::ShowKeyboardMousePage() {
  showPage(keyboardMousePage, "keyboardmouseoptions");
}

void OptionsScreen::ShowVideoPage() {
  showPage(videoPage, "videooptions");
}

void OptionsScreen::ShowSoundPage() {
  showPage(soundPage, "soundoptions");
}

void OptionsScreen::ShowGamePage() {
  showPage(gamePage, "gameoptions");
}

// The help page is placed from the tab bar's own y, with 5 pixels of gap and height 475 minus the
// tab height, and gets no config; a topic not in HelpTopics leaves it cleared and empty.
void OptionsScreen::ShowHelpPage(const std::string& topic) {
  DestroyPages();
  const int32_t h = Tabs->Height(), w = Tabs->Width();
  helpPage = new HelpDisplay("help");
  AddChild(helpPage);
  helpPage->Clear();
  helpPage->MoveTo(20, Tabs->GetY() + h + 5);
  helpPage->SetSize(w, 475 - h);
  helpPage->SetBorderColor(kGreen);
  helpPage->SetFillColor(kPageFill);
  const auto it = HelpTopics.find(topic);
  if (it != HelpTopics.end()) helpPage->Build(&it->second);
  helpPage->Show(true);
  helpPage->InvalidateOnce(true);
}

bool OptionsScreen::SelectPage(TabSelectMemo& memo) {
  // A null tab name becomes the empty string, which matches no option tab and is then looked up as
  // a help topic key; false means the memo stays unhandled.
  const char* name = memo.GetTabName() ? memo.GetTabName() : "";
  if (strcasecmp(name, "joystick") == 0) {
    ShowInputPage();
  } else if (strcasecmp(name, "keyboard/mouse") == 0) {
    ShowKeyboardMousePage();
  } else if (strcasecmp(name, "sound") == 0) {
    ShowSoundPage();
  } else if (strcasecmp(name, "video") == 0) {
    ShowVideoPage();
  } else if (strcasecmp(name, "game") == 0) {
    ShowGamePage();
  } else if (HelpTopics.count(name)) {
    ShowHelpPage(name);
  } else {
    return false;
  }
  return true;
}

// ---- leaving ----

void OptionsScreen::ShowMessage(const char* text, bool quitWhenDismissed) {
  // Without a root gadget no box can be shown: a quitting message quits at once, and any other
  // message is dropped.
  Gadget* root = GetRootGadget();
  if (!root) {
    if (quitWhenDismissed) {
      if (GameApp* app = GetFrontEndApp()) app->Quit();
    }
    return;
  }
  GadgetMessageBox* box = quitWhenDismissed
                              ? new QuitWhenDismissed("msgbox", "dialog.jpg", false)
                              : new GadgetMessageBox("msgbox", "dialog.jpg", false);
  root->AddChildFront(box);
  box->SetText(text);
}

bool OptionsScreen::OnMemo(GadgetMemo& memo) {
  // Past tab selection, only a click from a gadget named "back" (any case) is handled; everything
  // else returns false.
  if (memo.IsA(TabSelectMemo::kClassName)) return SelectPage(static_cast<TabSelectMemo&>(memo));
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name() ||
      strcasecmp(memo.sender->Name(), "back") != 0) {
    return false;
  }
  // A successful save resets the failure count and tells the parent at once through a local
  // OptionDoneMemo.
  if (Config.Save()) {
    SaveFailures = 0;
    if (parent) {
      OptionDoneMemo done(this);
      parent->OnMemo(done);
    }
    return true;
  }
  // The first failure makes the count 1 and shows a plain box; the second and every later one in a
  // row reach 2 or more and show the box that quits when dismissed.
  ShowMessage(kSaveFailedText, ++SaveFailures >= 2);
  return true;
}
