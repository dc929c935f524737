/*
 * Builds a full-size mission list with a Cancel button below it, and jumps to the mission the
 * player clicks. Fill asks the campaign for the current clan's library numbers until a negative
 * value or the 1000 end marker, turns them into name and label pairs through Rows and adds one
 * borderless button per pair. A click on a row reaches choose through OnMemo; choose reads the
 * number out of the row's name, maps it to a mission index, resets the squad, sets the mission,
 * reads "<name>.inv" and switches to screen 5.
 */
#include "frontend/screens/launch_dialog.h"

#include <cctype>
#include <cstdlib>

#include "frontend/gfx/font.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/list_box.h"

namespace {

// One font serves both the Cancel button and every row.
constexpr int32_t kFont = 7;
// Marks the end of a clan's mission table; numbers from here up are never valid missions.
constexpr int32_t kTableEnd = 1000;

}  // namespace

const char* const Launch::kClassName = "Launch";

Launch::Launch(const char* name, int32_t width, int32_t height) : Gadget(name) {
  const GadgetFont font(kFont);
  // Falls back to a height of 12 when the font is not loaded; rows are 4/3 of the font, so 12
  // gives 16.
  const int32_t f = font.Font() ? font.Font()->fontHeight : 12;
  rowHeight = 4 * f / 3;
  MoveTo(0, 0);
  SetSize(width, height);
  Show(true);
  // Leaves 5/4 of a row under the list for Cancel: with a row of 16 and a height of 480 the list
  // is 460 high.
  scriptList = new ListBox("scriptList", width, height - 5 * rowHeight / 4);
  scriptList->SetTextColor(0x808080);
  scriptList->SetHiliteColor(0x000000);
  cancel = new Button("cancel", "Cancel");
  cancel->SetFont(font);
  // With a row of 16 and a height of 480, Cancel starts at 462 and ends at 478, two pixels above
  // the bottom.
  cancel->MoveTo(0, height - 9 * rowHeight / 8);
  cancel->SetSize(width, rowHeight);
  scriptList->Show(true);
  cancel->Show(true);
  AddChild(scriptList);
  AddChild(cancel);
  Fill();
}

bool Launch::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* Launch::ClassName() const { return kClassName; }

std::vector<std::pair<std::string, std::string>> Launch::Rows(const std::string& prefix,
                                                              const std::vector<int32_t>& table) {
  std::vector<std::pair<std::string, std::string>> rows;
  // Zero entries are skipped, but k still counts them, so each label keeps its table position:
  // prefix "x" and table {0, 61, 1000} give only ("x61", "x61   Mission #1").
  for (size_t k = 0; k < table.size() && table[k] != kTableEnd; k++) {
    if (table[k] == 0) continue;
    const std::string item = prefix + std::to_string(table[k]);
    rows.emplace_back(item, item + "   Mission #" + std::to_string(k));
  }
  return rows;
}

void Launch::Fill() {
  scriptList->Clear();
  CampaignState* c = gCampaign;
  if (!c) return;
  std::vector<int32_t> table;
  for (int32_t k = 0;; k++) {
    const int32_t entry = CampaignState::LibraryNumber(c->clan, k);
    if (entry < 0) break;
    table.push_back(entry);
    // The marker itself is pushed before stopping, so Rows sees the end it looks for.
    if (entry == kTableEnd) break;
  }
  const GadgetFont font(kFont);
  for (const auto& [item, label] : Rows(CampaignState::ClanPrefix(c->clan), table)) {
    // A name already in the list's area gets no second row.
    if (scriptList->FindChild(("ListArea." + item).c_str())) continue;
    auto* row = new Button(item.c_str(), label.c_str());
    row->SetBorderWidth(0);
    row->SetFont(font);
    row->SetTextAlign(0);
    row->SetFaceColor(0x000000);
    row->SetLabelColor(0x808080);
    row->SetSize(scriptList->ClientWidth(), rowHeight);
    scriptList->AddItem(row, nullptr);
  }
}

void Launch::Draw(const ZVGRect& clip) {
  Gfx::SetColor(127, 127, 127);
  Gfx::Rect(clip.left, clip.top, clip.right, clip.bottom);
}

void Launch::choose(const char* itemName) {
  CampaignState* c = gCampaign;
  if (!c || !itemName) return;
  // The number from the name's first digit on; a name without one is 1.
  const char* digits = itemName;
  while (*digits && !std::isdigit(static_cast<unsigned char>(*digits))) digits++;
  // strtoll stops at the first non-digit, so "x61b" gives 61.
  const long long number = *digits ? std::strtoll(digits, nullptr, 10) : 1;
  // Numbers outside 1 to 999 are refused without asking the campaign.
  const int32_t index = number > 0 && number < kTableEnd ? c->MissionIndexOf(int32_t(number)) : -1;
  if (index < 0) {
    CampaignTrace("Mission '%s' is not in the clan's table\n", itemName);
    return;
  }
  c->ResetSquad();
  c->SetMission(index);
  c->ReadCampaignFile((std::string(itemName) + ".inv").c_str(), false);
  if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(5);
}

bool Launch::OnMemo(GadgetMemo& memo) {
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender) return false;
  if (memo.sender == cancel) {
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(9);
    // The rows are dropped on leaving; Fill builds them again.
    scriptList->Clear();
    return true;
  }
  if (memo.sender == scriptList) {
    // A click on the list with no row selected does nothing, but still counts as handled.
    if (Gadget* row = scriptList->SelectedItem()) choose(row->Name());
    return true;
  }
  return false;
}
