/*
 * Builds the death screen's fixed children once, in the constructor: a "Performance:" label, a
 * list box and three buttons in a row. Enter fills the list from the client's results file. Clicks
 * reach OnMemo by the sender's name, and each one either switches to another screen by number or
 * runs Replay. Replay restores the squad from a save file picked from the campaign state before it
 * switches. Tick only advances clockMs.
 */
#include "frontend/screens/death_screen.h"

#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/perf_line.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/static_text.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

const char* const DeathScreen::kClassName = "DeathScreen";

DeathScreen::DeathScreen(const char* name, const char* image, int32_t clanFlag)
    : StaticBitmap(name, image, false) {
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
  // With clanFlag 2 the whole block sits at y 379; otherwise it sits at the top.
  const int32_t left = 242, top = clanFlag == 2 ? 379 : 0;
  auto* label = new StaticText("perflabel", "Performance:");
  AddChild(label);
  label->MoveTo(left, top);
  label->SetSize(320, 23);
  label->SetFontByName("helv22b.fnt");
  label->Show(true);
  performanceList = new ListBox("performance", 320, 173);
  AddChild(performanceList);
  performanceList->MoveTo(left, top + 23);
  performanceList->Show(true);
  struct Row {
    const char* id;
    const char* text;
    int32_t width;
    Button** slot;
  };
  // The buttons sit side by side under the list at x 242, 348 and 455; together they are 319 wide,
  // beside the list's 320. Each one is stored through its slot.
  const Row rows[] = {{"load", "Load", 106, &loadButton},
                      {"replay", "Replay", 107, &replayButton},
                      {"exit", "Exit", 106, &exitButton}};
  int32_t x = left;
  for (const Row& row : rows) {
    auto* button = new Button(row.id, row.text);
    AddChild(button);
    button->MoveTo(x, top + 23 + 173);
    button->SetSize(row.width, 24);
    button->SetFaceColor(0x007F00);
    button->SetLabelColor(0x00FF00);
    button->SetFontByName("helv17.fnt");
    button->Show(true);
    *row.slot = button;
    x += row.width;
  }
}

bool DeathScreen::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* DeathScreen::ClassName() const {
  return kClassName;
}

void DeathScreen::Enter() {
  performanceList->Clear();
  // The player's and squad's values are copied out before the table is built from them.
  const PerformanceValues values = ReadPerformanceFile(".\\gamesout.cfg");
  playerValues = values.player;
  squadValues = values.squad;
  BuildPerformanceTable(performanceList, values);
}

void DeathScreen::Tick(uint32_t elapsedMs) {
  StaticBitmap::Tick(elapsedMs);
  // The unsigned addition wraps modulo 2^32 instead of overflowing a signed value.
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
}

namespace {

// A replay reads the squad back from a save; when the save cannot be
// opened the squad is left as it is and the player is told.
bool saveReadable(const char* file) {
  // Only checks that the file opens; its contents are read later by ReadCampaignFile.
  if (platform::File::open(file, "rb")) return true;
  const std::string text = std::string("The saved squad '") + file +
                           "' cannot be read, so the mission cannot be replayed.";
  ShowMessageBox(text.c_str(), 0);
  return false;
}

}  // namespace

// Nothing happens without a campaign and a switcher. Salvage is cleared before any save check, so
// it is gone even when a check fails. Clan 2 mission 10 switches only if tempsave.sav is read. A
// launched mission uses skirmsave.sav, lowers the launch count and ignores the read result. Every
// other case reads tempsave.sav.
void DeathScreen::Replay() {
  CampaignState* campaign = gCampaign;
  ScreenSwitcher* switcher = GetSwitcher();
  if (!campaign || !switcher) return;
  // The mission is played again: what it left behind is not kept.
  campaign->ClearSalvage();
  if (campaign->clan == 2 && campaign->mission == 10) {
    if (!saveReadable("tempsave.sav")) return;
    campaign->ResetSquad();
    if (!campaign->ReadCampaignFile("tempsave.sav", false)) return;
    switcher->GoToScreen(5);
  } else if (campaign->MissionLaunched()) {
    if (!saveReadable("skirmsave.sav")) return;
    campaign->DecrementLaunchCount();
    campaign->ResetSquad();
    campaign->ReadCampaignFile("skirmsave.sav", false);
    campaign->ClearMissionLaunched();
    switcher->GoToScreen(9);
  } else {
    if (!saveReadable("tempsave.sav")) return;
    campaign->ResetSquad();
    campaign->ReadCampaignFile("tempsave.sav", false);
    switcher->GoToScreen(14);
  }
}

bool DeathScreen::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  if (memo.IsA(YesNoMemo::kClassName)) {
    const auto& reply = static_cast<YesNoMemo&>(memo);
    // A "Yes" answer leads to screen 13; any other answer leads to 8.
    if (switcher) switcher->GoToScreen(reply.answer == "Yes" ? 13 : 8);
    return false;
  }
  // Only click memos from a sender with a name are handled; everything else returns false.
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  const char* name = memo.sender->Name();
  if (platform::equalsIgnoreCase(name, "load")) {
    if (switcher) switcher->GoToScreen(12);
  } else if (platform::equalsIgnoreCase(name, "replay")) {
    Replay();
  } else if (platform::equalsIgnoreCase(name, "exit")) {
    // Unlike Replay, Exit keeps the mission's salvage by moving it to storage before it leaves.
    if (gCampaign) gCampaign->MoveSalvageToStorage();
    if (switcher) switcher->GoToScreen(8);
  }
  return false;
}
