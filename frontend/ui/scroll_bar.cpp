/*
 * Implements a scroll bar gadget made of three child buttons: two arrows at the ends and a square
 * thumb between them. They are laid out along the bar's length, which is its width when horizontal
 * and its height otherwise. The children report clicks and mouse moves to the bar by memo: OnMemo
 * steps the position on arrow clicks and drags the thumb on moves. OnMouseDown pages on clicks on
 * the track itself. placeThumb derives the thumb's place from position and drag maps it back, and
 * notify reports each change to the parent as a ScrollMemo.
 */
#include "frontend/ui/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_bitmap.h"

const char* const ScrollMemo::kClassName = "ScrollMemo";
const char* const ScrollBarButton::kClassName = "ScrollBarButton";
const char* const ScrollBar::kClassName = "ScrollBar";

namespace {

constexpr int32_t kDragBand = 50;
constexpr int32_t kArrowRepeatMs = 150;

// A float turned into an integer within [lo, hi]; NaN gives lo.
int32_t clampToInt(double v, int32_t lo, int32_t hi) {
  // The negated test is true for NaN as well as for values below lo.
  if (!(v >= double(lo))) return lo;
  if (v >= double(hi)) return hi;
  return int32_t(v);
}

}  // namespace

// ---- ScrollBarButton ----

ScrollBarButton::ScrollBarButton(const char* name, int32_t kind) : Button(name, ""), arrow(kind) {}

bool ScrollBarButton::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Button::IsA(className);
}

const char* ScrollBarButton::ClassName() const {
  return kClassName;
}

void ScrollBarButton::Draw(const ZVGRect& clip) {
  Button::Draw(clip);
  // The arrow is n = h / 3 lines, each wider by one pixel on both sides: for h 18 it takes 6
  // lines, growing from 1 to 11 pixels.
  const int32_t w = Width(), h = Height(), n = h / 3;
  // A disabled button's arrow is drawn at three quarters of the label colour.
  Gfx::SetColorRGB((flags & GF_DISABLED) ? ScaleColor(labelColor, 0.75) : labelColor);
  for (int32_t i = 0; i < n; i++) {
    switch (arrow) {
      case kUp:
        Gfx::Line(w / 2 - i, n + i, w / 2 + i, n + i);
        break;
      case kDown:
        Gfx::Line(w / 2 - i, 2 * h / 3 - i, w / 2 + i, 2 * h / 3 - i);
        break;
      case kLeft:
        Gfx::Line(w / 3 + i, h / 2 - i, w / 3 + i, h / 2 + i);
        break;
      default:
        Gfx::Line(2 * w / 3 - i, h / 2 - i, 2 * w / 3 - i, h / 2 + i);
        break;
    }
  }
}

// ---- ScrollBar ----

ScrollBar::ScrollBar(const char* name, int32_t width, int32_t height, bool horizontal)
    : Gadget(name), orientation(horizontal ? 1 : 0) {
  SetSize(width, height);
  up = new ScrollBarButton("Up", horizontal ? ScrollBarButton::kLeft : ScrollBarButton::kUp);
  down = new ScrollBarButton("Down", horizontal ? ScrollBarButton::kRight : ScrollBarButton::kDown);
  thumb = new Button("Thumb", "");
  // The arrows get a border of 4 and a repeat interval of kArrowRepeatMs; the thumb gets a border
  // of 2 and no repeat interval.
  for (Button* part : {static_cast<Button*>(up), static_cast<Button*>(down), thumb}) {
    part->faceColor = barColor;
    part->labelColor = hiliteColor;
    part->borderWidth = part == thumb ? 2 : 4;
    if (part != thumb) part->SetRepeatInterval(kArrowRepeatMs);
    AddChild(part);
    part->Show(true);
  }
  // Lays out the parts now that all three exist.
  Invalidate();
}

bool ScrollBar::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* ScrollBar::ClassName() const {
  return kClassName;
}

void ScrollBar::placePart(Gadget* part, int32_t along) {
  const int32_t t = Thickness();
  part->SetSize(t, t);
  if (orientation) {
    part->MoveTo(along, 0);
  } else {
    part->MoveTo(0, along);
  }
}

void ScrollBar::Invalidate() {
  if (!up) return;  // sized before the parts exist
  const int32_t t = Thickness(), l = Length();
  placePart(up, 0);
  // down sits at the far end: for a vertical bar 20 wide and 200 high it goes to y 180. The thumb
  // goes just after the up arrow whatever the position; placeThumb moves it.
  placePart(down, l - t);
  placePart(thumb, t);
}

int32_t ScrollBar::ThumbAlong() const {
  return orientation ? thumb->GetX() : thumb->GetY();
}

void ScrollBar::placeThumb() {
  // The thumb travels over the length minus three thicknesses, one each for the two arrows and the
  // thumb. With length 200, t 20, range 0..9 and position 3, travel is 140 and f = 3*140/9 =
  // 46.67, truncated to 46, so the thumb sits at 66.
  const int32_t t = Thickness(), travel = Length() - 3 * t;
  const int64_t range = int64_t(maximum) - minimum;
  int32_t along = t;
  if (range > 0 && travel > 0) {
    // The position runs from the minimum; offsetting keeps a nonzero minimum
    // inside the track.
    const double f = double(int64_t(position) - minimum) * travel / double(range);
    along = t + clampToInt(f, 0, travel);
  }
  placePart(thumb, along);
}

void ScrollBar::SetPosition(int32_t value) {
  // maximum is applied first and minimum last, so minimum wins when it exceeds maximum. No
  // ScrollMemo is sent; callers call notify themselves.
  position = std::max(std::min(value, maximum), minimum);
  placeThumb();
  InvalidateOnce(true);
}

void ScrollBar::notify() {
  if (!parent) return;
  ScrollMemo memo(this);
  parent->OnMemo(memo);
}

void ScrollBar::SetColor(uint32_t rgb) {
  // Only the low 24 bits are kept.
  barColor = rgb & 0xFFFFFF;
  up->SetFaceColor(barColor);
  down->SetFaceColor(barColor);
  thumb->SetFaceColor(barColor);
  InvalidateOnce(true);
}

void ScrollBar::SetHiliteColor(uint32_t rgb) {
  hiliteColor = rgb & 0xFFFFFF;
  up->SetLabelColor(hiliteColor);
  down->SetLabelColor(hiliteColor);
  thumb->SetLabelColor(hiliteColor);
  InvalidateOnce(true);
}

void ScrollBar::SetBorders(int32_t upWidth, int32_t thumbWidth, int32_t downWidth) {
  up->SetBorderWidth(upWidth);
  thumb->SetBorderWidth(thumbWidth);
  down->SetBorderWidth(downWidth);
}

void ScrollBar::SetEnabled(bool enabled) {
  Gadget::SetEnabled(enabled);
  up->SetEnabled(enabled);
  down->SetEnabled(enabled);
  thumb->SetEnabled(enabled);
  InvalidateOnce(true);
}

void ScrollBar::SetTransparent(bool transparent) {
  transparentFlag = transparent;
}

void ScrollBar::Draw(const ZVGRect& clip) {
  // The track is drawn darker than barColor. While paging, the side the thumb moves toward is
  // drawn lighter, each channel capped at 255.
  const uint32_t dark = ScaleColor(barColor, 0.6), light = ScaleColor(barColor, 1.2);
  // clip is in the bar's own coordinates.
  ZVGRect before = clip, after = clip;
  // before is the track up to the thumb's leading edge and after is the track from its trailing
  // edge on, each cut to the clip.
  const int32_t a = ThumbAlong(), t = Thickness();
  if (orientation) {
    before.right = std::min(clip.right, a);
    after.left = std::max(clip.left, a + t);
  } else {
    before.bottom = std::min(clip.bottom, a);
    after.top = std::max(clip.top, a + t);
  }
  auto fill = [](const ZVGRect& r, uint32_t c) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    Gfx::SetColorRGB(c);
    Gfx::FillRect(r.left, r.top, r.right, r.bottom);
  };
  if (paging == 0) {
    fill(clip, dark);
    return;
  }
  // The thumb covers the middle; both sides are painted.
  fill(clip, dark);
  // paging 1 moves toward maximum and lights the track past the thumb; 2 lights the track before
  // it.
  if (paging == 1) fill(after, light);
  if (paging == 2) fill(before, light);
}

void ScrollBar::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseDown(x, y, buttons);
  const int32_t s = stepSize();
  // The page is rounded down to whole steps: page 7 with step 3 moves 6, and a page smaller than
  // one step moves nothing.
  const int64_t amount = int64_t(page / s) * s;
  int64_t p = position;
  // A click past the thumb's leading edge (right of it, or below it) pages forward; a click at or
  // before it pages back.
  if (ThumbAlong() < (orientation ? x : y)) {
    paging = 1;
    p += amount;
  } else {
    paging = 2;
    p -= amount;
  }
  // The 64-bit sum cannot overflow. The lower bound min(minimum, maximum) keeps std::clamp's
  // bounds in order, and the next line then lets minimum win, as SetPosition does.
  position = int32_t(std::clamp<int64_t>(p, std::min(minimum, maximum), maximum));
  position = std::max(position, minimum);
  placeThumb();
  notify();
  InvalidateOnce(true);
}

void ScrollBar::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseUp(x, y, buttons);
  paging = 0;
  InvalidateOnce(true);
}

void ScrollBar::drag(int32_t a, int32_t c) {
  const int32_t t = Thickness(), l = Length(), travel = l - 3 * t;
  const int64_t range = int64_t(maximum) - minimum;
  if (travel <= 0 || range <= 0) return;  // nothing to drag along
  // r is pixels of travel per unit of range.
  const double r = double(travel) / double(range);
  // c is the pointer's place across the bar. Within 50 pixels of either side the thumb follows the
  // pointer; farther off, position returns to where the drag began.
  if (c >= -kDragBand && c <= t + kDragBand) {
    int32_t along = ThumbAlong();
    // a is the pointer's offset within the thumb. The thumb moves by a - t/2 to bring its centre
    // under the pointer, but only toward free track, and is then kept within [t, l - 2t].
    if ((a < t / 2 && along > t) || (a > t / 2 && along < l - 2 * t)) along += a - t / 2;
    along = std::max(std::min(along, l - 2 * t), t);
    placePart(thumb, along);
    const int32_t s = stepSize();
    // The thumb's offset is rounded to the nearest whole step. With travel 140, range 9 (r 15.56)
    // and step 1, an offset of 50 gives 3.21, so position is minimum + 3.
    const double steps = std::trunc(double(along - t) / (s * r) + 0.5);
    position = clampToInt(double(minimum) + s * steps, minimum, maximum);
  } else {
    position =
        clampToInt(double(minimum) + std::trunc(double(grab - t) / r + 0.5), minimum, maximum);
    placeThumb();
  }
  notify();
  InvalidateOnce(true);
}

bool ScrollBar::OnMemo(GadgetMemo& memo) {
  if (memo.IsA(ClickMemo::kClassName)) {
    const int64_t s = stepSize();
    if (memo.sender == up) {
      // Computed in 64 bits so that a step past INT32_MIN or INT32_MAX stops at the limit instead
      // of wrapping; SetPosition then clamps into range.
      SetPosition(int32_t(std::max<int64_t>(int64_t(position) - s, INT32_MIN)));
      notify();
    } else if (memo.sender == down) {
      SetPosition(int32_t(std::min<int64_t>(int64_t(position) + s, INT32_MAX)));
      notify();
    }
    return true;
  }
  if (memo.IsA(MouseDownMemo::kClassName)) {
    if (memo.sender == thumb) grab = ThumbAlong();
    return true;
  }
  if (memo.IsA(MouseUpMemo::kClassName)) {
    if (memo.sender == thumb) {
      // On release the thumb is placed again from position, so it lands on the step the drag
      // rounded to.
      placeThumb();
      InvalidateOnce(true);
    }
    return true;
  }
  if (memo.IsA(MouseMoveMemo::kClassName)) {
    auto& m = static_cast<MouseMoveMemo&>(memo);
    // Moves act only with buttons equal to 1. a is the coordinate along the bar and c the one
    // across it.
    if (memo.sender == thumb && m.buttons == 1) {
      drag(orientation ? m.x : m.y, orientation ? m.y : m.x);
    }
    return true;
  }
  // Other memos are left unhandled.
  return false;
}
