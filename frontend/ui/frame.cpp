/*
 * Implements three gadget kinds. Frame paints its fill over the clip rectangle and draws one-pixel
 * border lines on the sides chosen by a mask. HelpTag draws a text inside that frame and places
 * itself next to a target gadget. PopUp moves to the front of the root and onto the application's
 * modal stack when shown, and forwards the memos it receives to its owner. HelpTag and PopUp each
 * keep a static list of live instances, so TargetGone and OwnerGone can clear pointers to a gadget
 * being deleted.
 */
#include "frontend/ui/frame.h"

#include <algorithm>
#include <vector>

#include "frontend/ui/button.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_text.h"

const char* const Frame::kClassName = "Frame";
const char* const HelpTag::kClassName = "HelpTag";
const char* const PopUp::kClassName = "PopUp";
const char* const PopDownMemo::kClassName = "PopDownMemo";

// ---- Frame ----

Frame::Frame(const char* name) : Gadget(name) {}

bool Frame::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* Frame::ClassName() const {
  return kClassName;
}

// Each setter asks for at most one repaint per frame through InvalidateOnce(true).
void Frame::SetFillColor(uint32_t rgb) {
  UnpackColor(rgb, fillColor);
  InvalidateOnce(true);
}

void Frame::SetBorderColor(uint32_t rgb) {
  UnpackColor(rgb, borderColor);
  InvalidateOnce(true);
}

void Frame::SetBorderVisible(bool visible) {
  borderVisible = visible;
  InvalidateOnce(true);
}

void Frame::SetBorderSides(uint32_t mask) {
  borderSides = mask;
  InvalidateOnce(true);
}

void Frame::Draw(const ZVGRect& clip) {
  Gfx::SetColorRGB(PackColor(fillColor));
  // The fill is limited to the clip rectangle; the border lines use gadget-relative coordinates
  // ending at w-1 and h-1.
  Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
  if (!borderVisible) return;
  const int32_t w = Width(), h = Height();
  Gfx::SetColorRGB(PackColor(borderColor));
  // borderSides is a FRAME_* bit mask; the default 15 draws all four sides.
  if (borderSides & FRAME_LEFT) Gfx::Line(0, 0, 0, h - 1);
  if (borderSides & FRAME_TOP) Gfx::Line(0, 0, w - 1, 0);
  if (borderSides & FRAME_RIGHT) Gfx::Line(w - 1, 0, w - 1, h - 1);
  if (borderSides & FRAME_BOTTOM) Gfx::Line(0, h - 1, w - 1, h - 1);
}

// ---- HelpTag ----

namespace {
std::vector<HelpTag*>& liveTags() {
  static std::vector<HelpTag*> tags;
  return tags;
}
}  // namespace

HelpTag::HelpTag(const char* name, const char* t, Gadget* tagTarget)
    : Frame(name), target(tagTarget), text(t ? t : "") {
  // Help tags start with their border shown, unlike a plain Frame.
  borderVisible = 1;
  liveTags().push_back(this);
}

void HelpTag::TargetGone(Gadget* gone) {
  for (HelpTag* tag : liveTags()) {
    if (tag->target == gone) tag->target = nullptr;
  }
}

HelpTag::~HelpTag() {
  // Removed from the list first, so TargetGone no longer reaches this tag.
  std::erase(liveTags(), this);
  // The button that shows the tag forgets it when the tag goes first.
  if (target && target->IsA(Button::kClassName)) {
    auto* button = static_cast<Button*>(target);
    if (button->helpTag == this) button->helpTag = nullptr;
  }
}

bool HelpTag::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* HelpTag::ClassName() const {
  return kClassName;
}

void HelpTag::Draw(const ZVGRect& clip) {
  Frame::Draw(clip);
  Gfx::SetColorRGB(PackColor(borderColor));
  font.Use();
  Gfx::DrawText(3, 3, text.c_str());
}

void HelpTag::Place() {
  font.Use();
  // Three pixels of margin on each side, matching the text offset of 3 used by Draw.
  const int32_t w = Gfx::TextWidth(text.c_str()) + 6;
  const int32_t h = Gfx::TextHeight() + 6;
  SetSize(w, h);
  if (!target) return;
  GameApp* app = GetFrontEndApp();
  // Without an application the screen counts as 0 by 0, so x always ends at 0.
  const int32_t screenW = app ? app->width : 0, screenH = app ? app->height : 0;
  // Centred on the target: a 100-wide target at absLeft 40 and a 60-wide tag give x = 40 + 20 =
  // 60. The tag sits 5 pixels under the target, or 5 above it if it would cross the screen bottom,
  // then is clamped to 0 or more on both axes.
  int32_t x = target->absLeft + (target->Width() - w) / 2;
  int32_t y = target->absBottom + 5;
  if (x + w > screenW) x = screenW - w;
  if (y + h > screenH) y = target->absTop - h - 5;
  MoveTo(std::max(x, 0), std::max(y, 0));
}

// ---- PopUp ----

namespace {
std::vector<PopUp*>& livePopUps() {
  static std::vector<PopUp*> popUps;
  return popUps;
}
}  // namespace

PopUp::PopUp(const char* name, Gadget* popOwner) : Frame(name), owner(popOwner) {
  livePopUps().push_back(this);
}

PopUp::~PopUp() {
  std::erase(livePopUps(), this);
  if (GameApp* app = GetFrontEndApp()) app->RemoveModal(this);
}

bool PopUp::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* PopUp::ClassName() const {
  return kClassName;
}

void PopUp::Show(bool show) {
  GameApp* app = GetFrontEndApp();
  if (show) {
    // A dying pop-up is not put back in the tree or on the modal stack, but Frame::Show still
    // runs, and Gadget::Show turns it into a hide.
    if (Gadget* root = GetRootGadget(); root && !IsDying()) {
      root->AddChildFront(this);
      if (app) app->PushModal(this);
    }
    Frame::Show(true);
    return;
  }
  // Only a pop-up visible with all its ancestors leaves the modal stack and reports a PopDownMemo,
  // so hiding twice sends one memo.
  if (IsShown()) {
    if (app) app->RemoveModal(this);
    if (owner) {
      // The memo lives on the stack; the owner cannot keep it past OnMemo.
      PopDownMemo memo(this);
      owner->OnMemo(memo);
    }
  }
  Frame::Show(false);
}

void PopUp::Destroy() {
  if (GameApp* app = GetFrontEndApp()) app->RemoveModal(this);
  Frame::Destroy();
}

bool PopUp::OnMemo(GadgetMemo& memo) {
  return owner ? owner->OnMemo(memo) : false;
}

void PopUp::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  // The coordinates are relative to the pop-up: a release outside its area closes it, and one
  // inside goes to the frame.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
    Show(false);
  } else {
    Frame::OnMouseUp(x, y, buttons);
  }
}

bool PopUp::IsLive(const PopUp* popUp) {
  const std::vector<PopUp*>& popUps = livePopUps();
  return popUp && std::find(popUps.begin(), popUps.end(), popUp) != popUps.end();
}

void PopUp::OwnerGone(Gadget* gone) {
  if (!gone) return;
  // Iterates a copy, so changes to the live list during Destroy cannot disturb the loop.
  const std::vector<PopUp*> popUps = livePopUps();
  for (PopUp* p : popUps) {
    if (p->owner != gone) continue;
    // Cleared before Destroy, so any memo reaching the pop-up afterwards finds no owner and is
    // dropped.
    p->owner = nullptr;
    p->Destroy();
  }
}
