/*
 * The joystick page of the options screen. A picture of the joystick carries labels that say what
 * each input does, beside a column of radio and check boxes for JoyMode, Joy_ZTwist, Joy_TurnRev
 * and joy_PantherXL. JoyMode is 0 for classic controls, 1 for simulation controls and 2 for
 * simulation with up and down reversed. SetConfig shows the record. Each handled click writes the
 * record first. After any style, twist or reverse click, UpdateFunctionLabels rebuilds the labels
 * and the throttle warning from the record, not from the boxes.
 */
#include <algorithm>
#include <vector>

#include "frontend/options/game_config.h"
#include "frontend/options/option_page_kit.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/static_text.h"

using namespace optionkit;

const char* const InputOptions::kClassName = "InputOptions";

namespace {

constexpr const char* kLabelFont = "fix7x13.fnt";
constexpr const char* kSwitchFont = "helv13.fnt";
constexpr int32_t kAlignLeft = 0, kAlignRight = 2;
// The column of choices, its indented check box and the gap under a box.
constexpr int32_t kColumn = 550, kIndent = 570, kGap = 2;
// The width of the options screen's pages.
constexpr int32_t kPageWidth = 756;

struct FunctionLabel {
  const char* name;
  const char* caption;
  int32_t x, y;
  bool right;
  const char* function;  // what the input does under the default choice
};

// The array's size is the class's kLabelCount, so a row added here needs that count raised.
// Label() finds rows by name, so each name must be unique.
constexpr FunctionLabel kLabels[InputOptions::kLabelCount] = {
    {"hatup", "Hat Up", 117, 35, true, "Look Up"},
    {"hatleft", "Hat Left", 106, 48, true, "Chassis Left"},
    {"hatright", "Hat Right", 328, 37, false, "Chassis Right"},
    {"hatdown", "Hat Down", 322, 59, false, "Look Down"},
    {"button1", "Button 1", 71, 107, true, "Fire Weapon"},
    {"button2", "Button 2", 334, 93, false, "Jump"},
    {"button3", "Button 3", 97, 90, true, "Center View"},
    {"button4", "Button 4", 66, 133, true, "Look Around"},
    {"twistleft", "Twist Left", 54, 152, true, "N/A"},
    {"twistright", "Twist Right", 358, 117, false, "N/A"},
    {"joyforward", "Joystick Forward", 20, 167, true, "Move Forward"},
    {"joyleft", "Joystick Left", 25, 239, true, "Turn Left"},
    {"joyright", "Joystick Right", 381, 166, false, "Turn Right"},
    {"joyback", "Joystick Down", 372, 239, false, "Move Backward"},
    {"throttleup", "Throttle Up", 5, 271, true, "N/A"},
    {"throttledown", "Throttle Down", 83, 418, true, "N/A"},
    {"button5", "Button 5", 168, 434, true, "N/A"},
    {"button6", "Button 6", 420, 291, false, "N/A"},
    {"button7", "Button 7", 356, 416, false, "N/A"},
    {"button8", "Button 8", 420, 321, false, "N/A"},
};

// A clicked box's state; false for a sender that is no box.
bool checked(const Gadget* sender) {
  return sender->IsA(CheckBox::kClassName) && static_cast<const CheckBox*>(sender)->GetState();
}

constexpr const char* kThrottleWarning =
    "Your joystick must have a throttle control for your current settings to be functional.";

}  // namespace

InputOptions::InputOptions(const char* name) : Frame(name) {
  for (int32_t i = 0; i < kLabelCount; i++) {
    const FunctionLabel& l = kLabels[i];
    auto* text = new StaticText(l.name, l.caption);
    AddChild(text);
    text->MoveTo(l.x, l.y);
    text->SetSize(120, 30);
    text->SetFontByName(kLabelFont);
    text->SetColor(kGreen);
    text->SetAlign(l.right ? kAlignRight : kAlignLeft);
    text->Show(true);
    labels[i] = text;
  }
  // Added after the labels, so painted before them.
  auto* picture = new StaticBitmap("joystick", "joy4.jpg", false);
  AddChild(picture);
  picture->MoveTo(125, 40);
  picture->Show(true);

  int32_t y = 45;
  std::vector<Gadget*> column;
  // Each heading is stacked 20 below the previous one and kept in the column for the shift.
  auto heading = [&](const char* name, const char* text) {
    column.push_back(Heading(this, name, text, "helv17.fnt", kColumn, y, 250, 20));
    y += 20;
  };
  // Each box goes under the one before it, and y advances by the box's height plus kGap. The box
  // is kept in the column, so the shift moves it with the rest.
  auto place = [&]<typename Box>(Box* box, int32_t x = kColumn) {
    Switch(this, box, kSwitchFont, x, y);
    column.push_back(box);
    y += box->Height() + kGap;
    return box;
  };
  heading("text1", "Joystick Style");
  // Boxes that share a group name, here "joystyle", form one radio group.
  styleClassic = place(new RadioBox("joystyleclassic", "joystyle", "Classic controls"));
  styleSimulation = place(new RadioBox("joystylesimucont", "joystyle", "Simulation Controls"));
  reverseUpDown = place(new CheckBox("revupdown", "Reverse Up/Down"), kIndent);
  heading("text2", "Joystick Twist/Rudder");
  twist[0] = place(new RadioBox("joytwistoff", "joytwist", "Off"));
  twist[1] = place(new RadioBox("joytwistrelative", "joytwist", "Turns Chassis (Relative)"));
  twist[2] = place(new RadioBox("joytwistabsolute", "joytwist", "Turns Chassis (Absolute)"));
  heading("text2", "Reverse Behavior");
  reverseBehaviour[0] = place(new RadioBox("revbehnormal", "revbeh", "Normal"));
  reverseBehaviour[1] =
      place(new RadioBox("revbehbackup", "revbeh", "Swap Left/Right when backing up"));
  reverseBehaviour[2] =
      place(new RadioBox("revbehrevcmd", "revbeh", "Swap Left/Right on reverse command"));
  pantherXL = place(new CheckBox("use_pantherxl", "Use PantherXL Joystick"));

  // Its text is set only by UpdateFunctionLabels.
  warning = new StaticText("warn", "");
  AddChild(warning);
  warning->MoveTo(kColumn, y);
  warning->SetSize(180, 150);
  warning->SetFontByName(kSwitchFont);
  warning->SetColor(kRed);
  warning->Show(true);
  column.push_back(warning);

  // Our fonts are wider than the page was drawn for: the column moves left
  // until its longest choice ends inside the page the options screen makes.
  int32_t right = 0;
  // Only check boxes set the right edge. Headings and the warning are moved but not measured.
  for (Gadget* g : column) {
    if (g->IsA(CheckBox::kClassName)) right = std::max(right, g->GetX() + g->Width());
  }
  // For example, if the longest box ends at 800, the limit is 756 − 8 = 748. The shift is then 52,
  // and every gadget in the column moves 52 to the left.
  const int32_t shift = std::max(0, right - (kPageWidth - kGap * 4));
  if (shift) {
    for (Gadget* g : column) g->MoveTo(g->GetX() - shift, g->GetY());
  }
}

bool InputOptions::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* InputOptions::ClassName() const {
  return kClassName;
}

// It returns null for a name not in kLabels. The set lambda below dereferences the result, so
// every name it is given must be in that table.
StaticText* InputOptions::Label(const char* name) const {
  for (int32_t i = 0; i < kLabelCount; i++) {
    if (Named(labels[i], name)) return labels[i];
  }
  return nullptr;
}

void InputOptions::SetConfig(GameConfig* cfg) {
  config = cfg;
  if (!config) return;
  ShowSettings();
  SetSwitch(pantherXL, config->joy_PantherXL);
  UpdateFunctionLabels();
}

void InputOptions::ShowSettings() {
  // Under classic controls the reverse box is disabled, but its check state is left as it is. A
  // JoyMode outside 0..2 selects neither style.
  switch (config->JoyMode) {
    case 0:
      styleClassic->Select();
      reverseUpDown->SetEnabled(false);
      break;
    case 1:
    case 2:
      styleSimulation->Select();
      SetSwitch(reverseUpDown, config->JoyMode == 2);
      reverseUpDown->SetEnabled(true);
      break;
    default:
      break;
  }
  // Out-of-range values stay in the record and select nothing.
  if (config->Joy_ZTwist >= 0 && config->Joy_ZTwist <= 2) twist[config->Joy_ZTwist]->Select();
  if (config->Joy_TurnRev >= 0 && config->Joy_TurnRev <= 2) {
    reverseBehaviour[config->Joy_TurnRev]->Select();
  }
}

void InputOptions::UpdateFunctionLabels() {
  // Labels go back to their defaults first, so names left over from an earlier state don't linger.
  for (int32_t i = 0; i < kLabelCount; i++) labels[i]->SetText(kLabels[i].function);
  warning->SetText("");
  if (!config) return;
  const int32_t style = config->JoyMode, twistUse = config->Joy_ZTwist;
  // Record values out of range keep the default labels and show no warning.
  if (style < 0 || style > 2 || twistUse < 0 || twistUse > 2) return;
  auto set = [this](const char* name, const char* text) { Label(name)->SetText(text); };
  if (twistUse != 0) {
    set("twistleft", "Chassis Left");
    set("twistright", "Chassis Right");
  }
  // Any simulation style moves movement onto the throttle and shows the warning. With JoyMode 1,
  // the stick forward reads "Look Down" and back reads "Look Up"; JoyMode 2 swaps the two.
  if (style != 0) {
    set("hatup", "N/A");
    set("hatdown", "N/A");
    set("throttleup", "Move Forward");
    set("throttledown", "Move Backward");
    warning->SetText(kThrottleWarning);
    set("joyforward", style == 1 ? "Look Down" : "Look Up");
    set("joyback", style == 1 ? "Look Up" : "Look Down");
  }
}

bool InputOptions::OnMemo(GadgetMemo& memo) {
  if (!config || !memo.sender || !memo.IsA(ClickMemo::kClassName)) return false;
  Gadget* sender = memo.sender;
  if (Named(sender, "joystyleclassic")) {
    config->JoyMode = 0;
    // Leaving simulation clears the reverse box, so choosing simulation again gives JoyMode 1.
    SetSwitch(reverseUpDown, false);
    reverseUpDown->SetEnabled(false);
  } else if (Named(sender, "joystylesimucont")) {
    reverseUpDown->SetEnabled(true);
    // The mode follows the reverse box's current state: checked gives 2, unchecked gives 1.
    config->JoyMode = reverseUpDown->GetState() ? 2 : 1;
  } else if (Named(sender, "revupdown")) {
    // The box is enabled only under simulation, so a click on it chooses between 2 and 1.
    config->JoyMode = checked(sender) ? 2 : 1;
  } else if (Named(sender, "use_pantherxl")) {
    config->joy_PantherXL = checked(sender);
    // No label depends on this flag, so the labels are not rebuilt.
    return true;
  } else {
    static const char* const kTwist[] = {"joytwistoff", "joytwistrelative", "joytwistabsolute"};
    static const char* const kReverse[] = {"revbehnormal", "revbehbackup", "revbehrevcmd"};
    bool handled = false;
    // The loop stops at the first name that matches. A sender that matches neither list leaves the
    // memo unhandled.
    for (int32_t i = 0; i < 3 && !handled; i++) {
      if (Named(sender, kTwist[i])) {
        config->Joy_ZTwist = i;
        handled = true;
      } else if (Named(sender, kReverse[i])) {
        config->Joy_TurnRev = i;
        handled = true;
      }
    }
    if (!handled) return false;
  }
  UpdateFunctionLabels();
  return true;
}
