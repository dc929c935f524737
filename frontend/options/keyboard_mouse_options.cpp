/*
 * The keyboard and mouse page of the options screen. It has two check boxes, two sensitivity
 * sliders with a range of 0 to 10, and three radio groups, in which a box's index is the value
 * stored. The constructor stacks the gadgets down the left edge. SetConfig shows the record.
 * OnMemo writes slider moves and clicks back into the record, and a radio click also reselects the
 * clicked box. The row order in the three choice tables defines the stored values.
 */
#include <algorithm>

#include "frontend/options/game_config.h"
#include "frontend/options/option_page_kit.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/scroll_bar.h"
#include "frontend/ui/static_text.h"

using namespace optionkit;

const char* const KeyboardMouseOptions::kClassName = "KeyboardMouseOptions";

namespace {

constexpr const char* kFont = "helv15.fnt";

struct Choice {
  const char* name;
  const char* text;
};

// A row's index is the stored Mouse_ControlMode. The record's default of 3, for example, selects
// "Arcade Mode (Turn Rate Limits)".
constexpr Choice kMouseControl[] = {
    {"mc_simu_mouse_chassis", "Simulation Mouse Control (Absolute)"},
    {"mc_simu_mouse_absolute", "Simulation Mouse Control (Relative)"},
    {"mc_arcade_mode_no_physics", "Arcade Mode (No Physics)"},
    {"mc_arcade_mode_turn_limits", "Arcade Mode (Turn Rate Limits)"},
};
constexpr Choice kKeyboardThrottle[] = {
    {"ktm_up/down_set", "Up/Down arrows set max forward and backward speed"},
    {"ktm_up/down_move", "Up/Down arrows (or joystick) moves throttle up/down"},
};
constexpr Choice kChassisMovement[] = {
    {"smooth_strafe", "Smooth"},
    {"notched_strafe", "Notched"},
};

// Selects the group's box for value; a value outside the group selects none.
template <size_t N>
void selectValue(RadioBox* (&boxes)[N], int32_t value) {
  // For example, a value of 4 in the four-box mouse group selects nothing, and the record keeps 4.
  if (value >= 0 && size_t(value) < N) boxes[value]->Select();
}

// The clicked box of a group: its value, or -1.
template <size_t N>
int32_t clickedValue(const Gadget* sender, const Choice (&choices)[N]) {
  // The first name that matches, ignoring case, gives the value.
  for (size_t i = 0; i < N; i++) {
    if (Named(sender, choices[i].name)) return int32_t(i);
  }
  return -1;
}

}  // namespace

KeyboardMouseOptions::KeyboardMouseOptions(const char* name) : Frame(name) {
  constexpr int32_t kLeft = 20, kGap = 5;
  int32_t y = 45;
  // Each box goes under the one before it, with a gap of kGap.
  auto place = [&]<typename Box>(Box* box) {
    Switch(this, box, kFont, kLeft, y);
    y += box->Height() + kGap;
    return box;
  };
  auto heading = [&](const char* name, const char* text) {
    StaticText* h = Heading(this, name, text, kFont, kLeft, y, 250, 20);
    y += 20 + kGap;
    return h;
  };
  // A slider 300 long, with a range of 0 to 10.
  auto slider = [&](const char* name) {
    ScrollBar* bar = Slider(this, name, kLeft, y, 300, 10);
    y += bar->Height() + kGap;
    return bar;
  };
  mouseEnabled = place(new CheckBox("mouse_enabled", "Mouse Enabled"));
  mouseReverseY = place(new CheckBox("mouse_y_reverse", "Reverse Y axis for mouse"));
  heading("label1", "X Axis Mouse Sensitivity");
  sensitivityX = slider("x_mouse_sens");
  heading("label1", "Y Axis Mouse Sensitivity");
  sensitivityY = slider("y_mouse_sens");
  heading("label2", "Mouse Control");
  // The count 4 must match the length of kMouseControl and the size of mouseControl.
  for (size_t i = 0; i < 4; i++) {
    // The row is read before place advances y, so the note sits beside the third box.
    const int32_t row = y;
    mouseControl[i] =
        place(new RadioBox(kMouseControl[i].name, "mousecontrol", kMouseControl[i].text));
    if (i == 2) {
      // Moved right when our font makes the box wider than the gap.
      const int32_t x = std::max<int32_t>(230, kLeft + mouseControl[i]->Width() + 8);
      Heading(this, "label2", "(Only available in Single Player Mode)", kFont, x, row, 330, 20);
    }
  }
  heading("label3", "Keyboard Throttle Modes");
  for (size_t i = 0; i < 2; i++) {
    keyboardThrottle[i] = place(
        new RadioBox(kKeyboardThrottle[i].name, "keyboardthrottle", kKeyboardThrottle[i].text));
  }
  heading("label3", "Chassis movement");
  for (size_t i = 0; i < 2; i++) {
    chassisMovement[i] = place(
        new RadioBox(kChassisMovement[i].name, "chassismovement", kChassisMovement[i].text));
  }
}

bool KeyboardMouseOptions::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* KeyboardMouseOptions::ClassName() const {
  return kClassName;
}

void KeyboardMouseOptions::SetConfig(GameConfig* cfg) {
  config = cfg;
  if (!config) return;
  SetSwitch(mouseEnabled, config->Mouse_Enable);
  SetSwitch(mouseReverseY, config->Mouse_ReverseY);
  // The sliders show the nearest value they have; the record keeps its own.
  sensitivityX->SetPosition(config->Mouse_Sensitivity_X);
  sensitivityY->SetPosition(config->Mouse_Sensitivity_Y);
  selectValue(mouseControl, config->Mouse_ControlMode);
  selectValue(keyboardThrottle, config->Keyboard_ThrottleMode);
  selectValue(chassisMovement, config->NotchedHeadTurning);
}

bool KeyboardMouseOptions::OnMemo(GadgetMemo& memo) {
  if (!config || !memo.sender) return false;
  Gadget* sender = memo.sender;
  if (memo.IsA(ScrollMemo::kClassName)) {
    if (sender->IsA(ScrollBar::kClassName)) {
      const int32_t position = static_cast<ScrollBar*>(sender)->GetPosition();
      if (Named(sender, "x_mouse_sens")) config->Mouse_Sensitivity_X = position;
      if (Named(sender, "y_mouse_sens")) config->Mouse_Sensitivity_Y = position;
    }
    // The position is stored, yet the memo is reported as not handled.
    return false;
  }
  if (!memo.IsA(ClickMemo::kClassName)) return false;
  // The state is computed once for both check boxes. A sender that is not a check box counts as
  // off.
  const bool on = sender->IsA(CheckBox::kClassName) && static_cast<CheckBox*>(sender)->GetState();
  if (Named(sender, "mouse_enabled")) {
    config->Mouse_Enable = on;
    return true;
  }
  if (Named(sender, "mouse_y_reverse")) {
    config->Mouse_ReverseY = on;
    return true;
  }
  if (const int32_t v = clickedValue(sender, kMouseControl); v >= 0) {
    config->Mouse_ControlMode = v;
    // Reselecting the clicked box keeps the group showing the value just stored.
    mouseControl[v]->Select();
    return true;
  }
  if (const int32_t v = clickedValue(sender, kKeyboardThrottle); v >= 0) {
    config->Keyboard_ThrottleMode = v;
    keyboardThrottle[v]->Select();
    return true;
  }
  if (const int32_t v = clickedValue(sender, kChassisMovement); v >= 0) {
    config->NotchedHeadTurning = v;
    chassisMovement[v]->Select();
    return true;
  }
  return false;
}
