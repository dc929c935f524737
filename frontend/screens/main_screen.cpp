/*
 * Covers an 800 by 600 picture with invisible named buttons and sends each click on them, by the
 * button's name, to a screen switch or a dialog. Refresh clears the clan and rereads the version
 * line. Draw paints that line right-aligned over the picture, and Tick repaints its area every
 * tick. Tick also checks, once per screen, whether game.cfg exists, and greets the player when it
 * does not.
 */
#include "frontend/screens/main_screen.h"

#include <cstring>

#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/request_cd_dialog.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/mem_text_file.h"
#include "platform/os/path.h"

namespace {

// The version text ends at x 790; its top is at y 580.
constexpr int32_t kVersionRight = 790;
constexpr int32_t kVersionTop = 580;

// A named, invisible button with its help text and its rectangle as left, top, width and height.
struct HotSpot {
  const char* name;
  const char* help;
  int32_t x, y, w, h;
};
// In the order they are added. The last two are ours: the credits and the
// intro have no area of their own on the picture, so the bottom corners
// take them.
constexpr HotSpot kHotSpots[] = {
    {"singleplay", "New Game", 256, 172, 322, 413},
    {"multiplay", "Online", 0, 64, 186, 239},
    {"load", "Load Game", 617, 0, 182, 159},
    {"skirmish", "Skirmish", 627, 218, 112, 117},
    {"options", "Options", 579, 451, 100, 97},
    {"quit", "Exit", 30, 421, 185, 101},
    {"credits", "Credits", 0, 560, 40, 40},
    {"replayintro", "Intro", 760, 560, 40, 40},
};

}  // namespace

const char* const MAINSCREEN::kClassName = "MAINSCREEN";

MAINSCREEN::MAINSCREEN(const char* name, const char* image, bool transparent)
    : StaticBitmap(name, image, transparent) {
  for (const HotSpot& spot : kHotSpots) {
    auto* button = new Button(spot.name, nullptr);
    button->SetHelpText(spot.help);
    button->MoveTo(spot.x, spot.y);
    button->SetSize(spot.w, spot.h);
    // No picture and no face: the area is drawn by the screen's image.
    button->Gadget::SetTransparent(true);
    AddChild(button);
    button->Show(true);
  }
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
}

bool MAINSCREEN::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* MAINSCREEN::ClassName() const {
  return kClassName;
}

// Returns only the first line of version.dat, or empty when the file is missing or has no line.
std::string ReadVersionLabel() {
  MemTextFile file("version.dat");
  char line[256] = {};
  if (!file.IsOpen() || !file.ReadLine(line, sizeof line)) return {};
  // Cuts off the line ending, so a CR from a CRLF file never reaches the label.
  line[std::strcspn(line, "\r\n")] = '\0';
  return line;
}

void MAINSCREEN::ReadVersion() {
  versionLabel = ReadVersionLabel();
}

void MAINSCREEN::Refresh() {
  SetFocus();
  // A clan of -1 means no clan is chosen.
  if (gCampaign) gCampaign->SetClan(-1);
  ReadVersion();
}

void MAINSCREEN::Draw(const ZVGRect& clip) {
  StaticBitmap::Draw(clip);
  if (versionLabel.empty()) return;
  Gfx::UseFontNamed("helv13.fnt");
  Gfx::SetColor(191, 191, 191);
  // Right-aligned: a label 60 wide starts at 730.
  Gfx::DrawText(kVersionRight - Gfx::TextWidth(versionLabel.c_str()), kVersionTop,
                versionLabel.c_str());
}

void MAINSCREEN::Tick(uint32_t elapsedMs) {
  StaticBitmap::Tick(elapsedMs);
  // Looked for once per screen: an idle main screen opens no files.
  if (!firstRunChecked) {
    firstRunChecked = 1;
    // Closing this box leads to screen 19, the same screen the options button goes to.
    if (!DataFileExists(".\\game.cfg")) {
      ShowMessageBox(
          "Welcome to Vorantis II.\n\nPlease set up your video card in the options before you "
          "play.",
          19);
    }
  }
  Gfx::UseFontNamed("helv13.fnt");
  const int32_t width = Gfx::TextWidth(versionLabel.c_str());
  // The area spans from the label's left edge to the screen's corner; an empty label still
  // invalidates x 790 to 799.
  InvalidateRect({kVersionRight - width, kVersionTop, 799, 599});
}

bool MAINSCREEN::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  // Clicks during a fade are ignored and reported as not handled.
  if (switcher && switcher->IsFading()) return false;
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender) return false;
  // A sender with no name matches no button.
  const char* name = memo.sender->Name() ? memo.sender->Name() : "";
  auto is = [name](const char* what) { return platform::equalsIgnoreCase(name, what); };
  auto go = [switcher](int32_t state) {
    if (switcher) switcher->GoToScreen(state);
  };
  if (is("singleplay")) {
    // A new game starts the first clan at mission 1 with its starting inventory; without a
    // campaign it only switches screens.
    if (CampaignState* campaign = gCampaign) {
      campaign->ResetSquad();
      campaign->SetClan(0);
      campaign->SetMission(1);
      campaign->StartMissionInventory();
    }
    go(9);
  } else if (is("multiplay")) {
    if (switcher) switcher->FadeMusicThen(33);
  } else if (is("quit")) {
    go(36);
  } else if (is("replayintro")) {
    if (GameApp* app = GetFrontEndApp()) app->StopMusic();
    // The intro plays only when terran.dat is found; otherwise a dialog asking for the first disc
    // is put in front, with the intro's screen 3 as its target.
    if (!FindDataFile("terran.dat").empty()) {
      go(3);
    } else if (GameApp* app = GetFrontEndApp(); app && app->root) {
      auto* dialog = new RequestCDDialog("requestcd");
      app->root->AddChildFront(dialog);
      dialog->SetDisc("Disc #1", "terran.dat", 3);
    }
  } else if (is("skirmish")) {
    go(20);
  } else if (is("load")) {
    go(12);
  } else if (is("options")) {
    go(19);
  } else if (is("credits")) {
    // The bitmap cursor is turned off before the music fades into the credits.
    if (FrontEndApp* fe = GetFrontEnd()) fe->SetBitmapCursor(false);
    if (switcher) switcher->FadeMusicThen(18);
  }
  // Every click outside a fade is handled, even one from an unknown name.
  return true;
}
