/*
 * Builds toggling buttons on top of Button. TwoStateButton flips a state on click and shows it as
 * the pressed look. CheckBox draws the state as a box with a cross beside a label, and RadioBox
 * draws it as a dot and keeps one selection per named group. Groups live in a map managed by
 * RadioGroupRegistry; boxes join on construction and leave on destruction. Select clears the
 * group's previous choice before recording the new one.
 */
#include "frontend/ui/two_state_button.h"

#include <algorithm>

#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_bitmap.h"

const char* const TwoStateButton::kClassName = "TwoStateButton";
const char* const CheckBox::kClassName = "CheckBox";
const char* const RadioBox::kClassName = "RadioBox";

namespace {

constexpr uint32_t kBoxLabel = 0x000000;
constexpr uint32_t kBoxFace = 0x9C9A9C;  // 156, 154, 156 (red in the low byte)

// For one group name, the boxes registered under it and the one currently selected, or null.
struct RadioGroup {
  RadioBox* selected = nullptr;
  std::set<RadioBox*> members;
};

// Built on first use so boxes made by static initialisers still find it.
std::map<std::string, RadioGroup>& groups() {
  static std::map<std::string, RadioGroup> all;
  return all;
}

}  // namespace

// ---- TwoStateButton ----

TwoStateButton::TwoStateButton(const char* name, const char* t, const char* normal,
                               const char* pressedFile, const char* hoverFile,
                               const char* disabledFile)
    : Button(name, t, normal, pressedFile, hoverFile, disabledFile) {}

bool TwoStateButton::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Button::IsA(className);
}

const char* TwoStateButton::ClassName() const {
  return kClassName;
}

// Sets the look without redrawing or running Click.
void TwoStateButton::SetState(bool on) {
  state = on;
  SetDown(on);
}

void TwoStateButton::Click(int32_t buttons) {
  state = !state;
  SetDown(state);
  InvalidateOnce(true);
  Button::Click(buttons);
}

void TwoStateButton::Draw(const ZVGRect& clip) {
  if (flags & GF_DISABLED) {
    DrawDisabled(clip);
  } else if (bool(state) != bool(hovering && pressed)) {
    DrawPressed(clip);
  } else {
    DrawNormal(clip);
  }
}

// ---- CheckBox ----

CheckBox::CheckBox(const char* name, const char* t, const char* normal, const char* pressedFile,
                   const char* hoverFile, const char* disabledFile)
    : TwoStateButton(name, t, normal, pressedFile, hoverFile, disabledFile) {
  labelColor = kBoxLabel;
  faceColor = kBoxFace;
}

bool CheckBox::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || TwoStateButton::IsA(className);
}

const char* CheckBox::ClassName() const {
  return kClassName;
}

// The state shows as the cross drawn in drawBox, so the pressed look only marks a mouse held over
// the box.
void CheckBox::Draw(const ZVGRect& clip) {
  if (flags & GF_DISABLED) {
    DrawDisabled(clip);
  } else if (hovering && pressed) {
    DrawPressed(clip);
  } else {
    DrawNormal(clip);
  }
}

void CheckBox::AutoSize() {
  font.Use();
  const int32_t h = Gfx::TextHeight();
  const int32_t tw = text ? Gfx::TextWidth(text) : 0;
  // The box is h wide, followed by 10 pixels of gap and the label; the height adds one pixel to
  // the text height.
  SetSize(tw + 10 + h, h + 1);
}

uint32_t CheckBox::mixedFace() const {
  return AverageColor(faceColor, labelColor);
}

void CheckBox::DrawNormal(const ZVGRect&) {
  drawBox(faceColor);
}

void CheckBox::DrawPressed(const ZVGRect&) {
  drawBox(mixedFace());
}

// The disabled and pressed looks share the mixed box face.
void CheckBox::DrawDisabled(const ZVGRect&) {
  drawBox(mixedFace());
}

// The font is made current first because drawLabel measures text with it. The cross is six lines
// forming a thick X, and it is left out while disabled, even when checked.
void CheckBox::drawBox(uint32_t boxFace) {
  font.Use();
  const int32_t h = Gfx::TextHeight();
  Gfx::SetColorRGB(faceColor);
  Gfx::FillRect(0, 0, Width(), Height());
  Gfx::SetColorRGB(labelColor);
  Gfx::Line(0, 0, h, 0);
  Gfx::Line(h, 0, h, h);
  Gfx::Line(h, h, 0, h);
  Gfx::Line(0, h, 0, 0);
  Gfx::SetColorRGB(boxFace);
  Gfx::FillRect(1, 1, h, h);
  if (!(flags & GF_DISABLED) && state) {
    Gfx::SetColorRGB(labelColor);
    Gfx::Line(3, 3, h - 3, h - 3);
    Gfx::Line(3, h - 3, h - 3, 3);
    Gfx::Line(4, 3, h - 3, h - 4);
    Gfx::Line(3, 4, h - 4, h - 3);
    Gfx::Line(h - 4, 3, 3, h - 4);
    Gfx::Line(h - 3, 4, 4, h - 3);
  }
  drawLabel(h);
}

void CheckBox::drawLabel(int32_t h) {
  if (!text || !*text) return;
  const int32_t tw = Gfx::TextWidth(text);
  int32_t x = h + 5;
  // Centred text is kept right of the box, at h + 5 or beyond, and right-aligned text ends at the
  // gadget's edge. A negative textAlign gives a negative remainder and therefore left alignment.
  switch (textAlign % 3) {
    case 1:
      x = std::max(Width() / 2 - tw / 2, h + 5);
      break;
    case 2:
      x = Width() - tw;
      break;
    default:
      break;
  }
  Gfx::SetColorRGB((flags & GF_DISABLED) ? mixedFace() : labelColor);
  Gfx::DrawText(x, 3, text);
}

// ---- RadioBox ----

RadioBox::RadioBox(const char* name, const char* g, const char* t, const char* normal,
                   const char* pressedFile, const char* hoverFile, const char* disabledFile)
    : CheckBox(name, t, normal, pressedFile, hoverFile, disabledFile), group(g ? g : "") {
  // A null group name is stored as an empty name, which all such boxes share.
  RadioGroupRegistry::AddMember(group, this);
}

RadioBox::~RadioBox() {
  RadioGroupRegistry::RemoveMember(group, this);
}

bool RadioBox::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || CheckBox::IsA(className);
}

const char* RadioBox::ClassName() const {
  return kClassName;
}

void RadioBox::Select() {
  RadioBox* current = RadioGroupRegistry::GetSelected(group);
  // Selecting the current choice changes nothing. Otherwise the previous box is cleared and
  // redrawn before this one is set.
  if (current == this) return;
  if (current) {
    current->state = 0;
    current->SetDown(false);
    current->InvalidateOnce(true);
  }
  state = 1;
  SetDown(true);
  InvalidateOnce(true);
  RadioGroupRegistry::SetSelected(group, this);
}

// This skips TwoStateButton::Click, so clicking a selected radio box leaves it on instead of
// toggling it.
void RadioBox::Click(int32_t buttons) {
  Select();
  Button::Click(buttons);
}

void RadioBox::drawBox(uint32_t boxFace) {
  font.Use();
  const int32_t h = Gfx::TextHeight();
  Gfx::SetColorRGB(faceColor);
  Gfx::FillRect(0, 0, Width(), Height());
  Gfx::SetColorRGB(boxFace);
  Gfx::FillEllipse({1, 1, h, h});
  Gfx::SetColorRGB(labelColor);
  Gfx::Ellipse({0, 0, h, h});
  // The dot is drawn whenever state is set, disabled or not, unlike the check box cross.
  if (state) Gfx::FillEllipse({3, 3, h - 3, h - 3});
  drawLabel(h);
}

// ---- the registry ----

namespace RadioGroupRegistry {

void AddMember(const std::string& group, RadioBox* box) {
  // operator[] creates the group when its first member joins.
  groups()[group].members.insert(box);
}

void RemoveMember(const std::string& group, RadioBox* box) {
  auto it = groups().find(group);
  if (it == groups().end()) return;
  RadioGroup& g = it->second;
  g.members.erase(box);
  // If the departing box was selected, the group is left with no selection.
  if (g.selected == box) g.selected = nullptr;
  // A group goes once it has no members; one whose selection died has
  // nothing left to remember either.
  if (g.members.empty()) groups().erase(it);
}

void SetSelected(const std::string& group, RadioBox* box) {
  auto it = groups().find(group);
  if (it == groups().end()) return;
  // Unknown groups and boxes not registered in the group are ignored; null clears the selection.
  if (box && !it->second.members.count(box)) return;
  it->second.selected = box;
}

RadioBox* GetSelected(const std::string& group) {
  auto it = groups().find(group);
  return it == groups().end() ? nullptr : it->second.selected;
}

bool HasGroup(const std::string& group) {
  return groups().count(group) != 0;
}

}  // namespace RadioGroupRegistry
