/*
 * Lays invisible buttons over the hub picture from kHotSpots and turns a click on one into a
 * screen change. The two briefing spots first load their mission's inventory. The screen also
 * takes the YesNoMemo answer of a question: Yes marks the switcher to save and then go to the main
 * screen and goes to state 13, while No goes straight to state 8. OnOpen shows the trade notice at
 * most once, using a flag kept in the campaign state.
 */
#include "frontend/screens/mission_control.h"

#include <string>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "platform/os/path.h"

namespace {

// x, y, w and h give the button's area in screen pixels; help is its help text.
struct HotSpot {
  const char* name;
  int32_t x, y, w, h;
  const char* help;
  int32_t state;    // where it leads
  int32_t mission;  // loaded first when not 0
};
constexpr HotSpot kHotSpots[] = {
    {"quit", 0, 92, 90, 241, "Exit", 8, 0},
    {"briefing1", 360, 56, 147, 139, "Briefing for Mission 1", 14, 24},
    {"briefing2", 360, 195, 147, 140, "Briefing for Mission 2", 14, 23},
    {"options", 669, 88, 79, 51, "Options", 19, 0},
    {"shop", 293, 222, 56, 46, "Buy/Sell", 10, 0},
    {"savegame", 278, 273, 59, 51, "Save Game", 13, 0},
    {"loadgame", 516, 303, 103, 64, "Load Game", 12, 0},
    {"skirmish", 708, 337, 91, 75, "Skirmish", 21, 0},
};

}  // namespace

const char* const MissionControl::kClassName = "MissionControl";

MissionControl::MissionControl(const char* name, const char* image, int32_t flag)
    : StaticBitmap(name) {
  (void)flag;
  if (image && DataFileExists(image)) SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  for (const HotSpot& spot : kHotSpots) {
    auto* button = new Button(spot.name, nullptr);
    button->SetHelpText(spot.help);
    button->MoveTo(spot.x, spot.y);
    button->SetSize(spot.w, spot.h);
    // The picture shows the hot spots; the buttons draw nothing.
    button->Gadget::SetTransparent(true);
    AddChild(button);
    button->Show(true);
  }
  Show(true);
}

bool MissionControl::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* MissionControl::ClassName() const { return kClassName; }

void MissionControl::OnOpen() {
  CampaignState* c = gCampaign;
  // The notice belongs only to mission 8 and is shown once. Clan 0 and clan 2 each get their own
  // wording; any other clan gets none, but the flag is still set.
  if (!c || c->TradeNoticeShown() || c->mission != 8) return;
  if (c->clan == 0) {
    ShowMessageBox("You have been authorized to buy and sell equipment for your squad.", 0);
  } else if (c->clan == 2) {
    ShowMessageBox("The Master Brother has ordained you to buy and sell equipment for your squad.",
                   0);
  }
  c->SetTradeNoticeShown(true);
}

// Library numbers outside 1 to 999 are refused with a trace and a message. Otherwise the squad is
// reset before the mission is set and its inventory file is read, and the result of that read is
// returned.
bool MissionControl::LoadMission(int32_t n) {
  CampaignState* c = gCampaign;
  if (!c) return false;
  const int32_t library = c->LibraryNumber(n);
  if (library <= 0 || library >= 1000) {
    CampaignTrace("Mission %d has no library\n", n);
    ShowMessageBox("This mission is not available.", 0);
    return false;
  }
  c->ResetSquad();
  c->SetMission(n);
  return c->ReadCampaignFile(c->InventoryFileName().c_str(), false);
}

bool MissionControl::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  if (memo.IsA(YesNoMemo::kClassName)) {
    const std::string& answer = static_cast<YesNoMemo&>(memo).answer;
    // The answers are compared exactly with "Yes" and "No", the strings YesNoQuestion sends; any
    // other answer is left unhandled.
    if (answer == "Yes") {
      if (switcher) {
        switcher->SetSaveThenMain(true);
        switcher->GoToScreen(13);
      }
      return true;
    }
    if (answer == "No") {
      if (switcher) switcher->GoToScreen(8);
      return true;
    }
    return false;
  }
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  for (const HotSpot& spot : kHotSpots) {
    if (!platform::equalsIgnoreCase(memo.sender->Name(), spot.name)) continue;
    // A failed load keeps the hub in place but still counts the click as handled. For example,
    // "briefing1" loads mission 24 and then goes to state 14.
    if (spot.mission != 0 && !LoadMission(spot.mission)) return true;
    if (switcher) switcher->GoToScreen(spot.state);
    return true;
  }
  // Clicks on no hot spot are also reported as handled.
  return true;
}
