/*
 * The difficulty and head-tracking page of the options screen. The constructor builds a heading,
 * the difficulty combo box, a description text and the head-tracking check box. SetConfig attaches
 * the shared GameConfig record, fills the combo from the level table and shows the stored values.
 * OnMemo writes the player's choices back into that record and updates the description. Until
 * SetConfig has given the page a record, it handles no memos.
 */
#include "frontend/options/game_config.h"
#include "frontend/options/option_page_kit.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/combo_box.h"
#include "frontend/ui/static_text.h"

using namespace optionkit;

const char* const GameOptions::kClassName = "GameOptions";

namespace {

struct Level {
  const char* item;
  const char* description;
};

// A level's index in this table is the value stored in Difficulty. Its item text starts with the
// same two-digit code that ListCode produces for values that have no item.
constexpr Level kLevels[] = {
    {"00 Very Easy",
     "80% damage reduction for your squad, 50% increase in damage your squad inflicts."},
    {"01 Easy", "66% damage reduction for your squad."},
    {"02 Normal", "33% damage reduction for your squad."},
    {"03 Hard", "17% damage reduction for your squad."},
    {"04 Very Hard", "No damage reduction for your squad."},
    {"05 Impossible", "125% of normal damage for your squad."},
};
constexpr int32_t kLevelCount = int32_t(sizeof kLevels / sizeof kLevels[0]);

}  // namespace

GameOptions::GameOptions(const char* name) : Frame(name) {
  constexpr int32_t kLeft = 20, kWidth = 250;
  heading = Heading(this, "label1", "Game Difficulty", "helv17.fnt", kLeft, 45, kWidth, 20);
  difficulty = new ComboBox("difficulty");
  AddChild(difficulty);
  difficulty->MoveTo(kLeft, 65);
  difficulty->SetSize(kWidth, 20);
  difficulty->SetFaceColor(kDarkGreen);
  difficulty->SetLabelColor(kGreen);
  difficulty->SetTextAlign(0);
  difficulty->SetFontByName("helv17.fnt");
  difficulty->Show(true);
  // It starts with the heading's text. OnMemo replaces that text only when it receives a selection
  // of a listed level.
  description = Heading(this, "label1", "Game Difficulty", "helv15.fnt", kLeft, 90, kWidth, 75);
  autoHead = Switch(this, new CheckBox("autohead", "Auto Head Tracking"), "helv17.fnt", 300, 45);
}

bool GameOptions::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* GameOptions::ClassName() const {
  return kClassName;
}

void GameOptions::SetConfig(GameConfig* cfg) {
  config = cfg;
  if (!config) return;
  {
    // While the list is refilled, OnMemo answers any select memo from the combo as handled,
    // without touching the record or the description.
    Guard guard(filling);
    difficulty->Clear();
    for (const Level& level : kLevels) difficulty->AddItem(level.item);
  }
  // A stored level outside the list selects nothing, stays stored and is
  // shown as it is.
  if (config->Difficulty >= 0 && config->Difficulty < kLevelCount) {
    difficulty->Select(kLevels[config->Difficulty].item, true);
  } else {
    // For example, a stored 7 is shown as "07".
    difficulty->ShowValue(ListCode(config->Difficulty), false);
  }
  SetSwitch(autoHead, config->AutoHeadTracking);
}

bool GameOptions::OnMemo(GadgetMemo& memo) {
  // Without a record or a sender, nothing is handled.
  if (!config || !memo.sender) return false;
  Gadget* sender = memo.sender;
  if (memo.IsA(ComboSelectMemo::kClassName)) {
    if (!Named(sender, "difficulty")) return false;
    if (filling) return true;
    const std::string text = static_cast<ComboSelectMemo&>(memo).GetText();
    // Texts are compared whole. A text that matches no level leaves the record and the description
    // unchanged, yet the memo still counts as handled.
    for (int32_t i = 0; i < kLevelCount; i++) {
      if (text != kLevels[i].item) continue;
      description->SetText(kLevels[i].description);
      config->Difficulty = i;
    }
    return true;
  }
  if (memo.IsA(ClickMemo::kClassName) && Named(sender, "autohead")) {
    // The state comes from the sender. A sender named "autohead" that is not a check box stores
    // false.
    config->AutoHeadTracking =
        sender->IsA(CheckBox::kClassName) && static_cast<CheckBox*>(sender)->GetState();
    sender->InvalidateOnce(true);
    return true;
  }
  return false;
}
