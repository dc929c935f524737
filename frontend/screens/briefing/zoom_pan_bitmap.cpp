/*
 * Shows a part of the map picture, the view, stretched across the gadget and keeps every symbol
 * container child in step with it. The view follows from two values: scale, in tenths of a
 * percent, and the centre, in picture pixels. ComputeView derives the view, Draw reads the picture
 * through it and ApplyView hands it to the children. ZoomTo and PanTo only set up a
 * per-millisecond step in the double fields; Tick advances those, truncates them into scale and
 * centre, and snaps to the target when the time is up. Freeze and Thaw park and restore the
 * running flags without touching the elapsed times, so a frozen motion carries on where it
 * stopped.
 */
#include "frontend/screens/briefing/zoom_pan_bitmap.h"

#include <algorithm>
#include <cmath>

#include "frontend/gfx/dc.h"
#include "frontend/screens/briefing/symbol_container.h"
#include "frontend/ui/gfx_facade.h"

namespace {

// Takes a percent already multiplied by ten in 64 bits, so no int32 percent can overflow before
// the clamp: 50 % gives 500, and 0 % gives kMinScale, 10.
int32_t clampScale(int64_t scale) {
  return int32_t(std::clamp<int64_t>(scale, ZoomPanBitmap::kMinScale, ZoomPanBitmap::kMaxScale));
}

// NaN and infinities give 0. Other values are clamped to the int32 range and then cut toward zero,
// so 12.9 gives 12 and -3.7 gives -3.
int32_t truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

const char* const ZoomPanBitmap::kClassName = "ZoomPanBitmap";

ZoomPanBitmap::ZoomPanBitmap(const char* name, const char* imageFile) : StaticBitmap(name) {
  if (imageFile) StaticBitmap::SetImage(imageFile, false);
  centreOnImage();
}

bool ZoomPanBitmap::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* ZoomPanBitmap::ClassName() const { return kClassName; }

int32_t ZoomPanBitmap::MapWidth() const { return bitmap ? ImageWidth() : Width(); }
int32_t ZoomPanBitmap::MapHeight() const { return bitmap ? ImageHeight() : Height(); }

void ZoomPanBitmap::centreOnImage() {
  centreX = MapWidth() / 2;
  centreY = MapHeight() / 2;
  currentX = centreX;
  currentY = centreY;
}

bool ZoomPanBitmap::SetImage(const char* file) {
  if (!StaticBitmap::SetImage(file, false)) return false;
  centreOnImage();
  ApplyView();
  InvalidateOnce(false);
  return true;
}

// Half sizes are cut to whole pixels. A 2000×1000 picture at scale 500 gives hw = (1000-1)/2 = 499
// and hh = 249. Centred on (100, 500), the view runs from left -399 to right 599; the left edge is
// pushed to 0 and the right edge follows to 998. A view wider than the picture ends up pinned on
// the right: scale 2000 on width 2000 around x 1000 gives -1999 to 1999.
ZVGRect ZoomPanBitmap::ComputeView() const {
  const int64_t w = MapWidth(), h = MapHeight();
  const int64_t hw = (int64_t{scale} * w / 1000 - 1) / 2;
  const int64_t hh = (int64_t{scale} * h / 1000 - 1) / 2;
  int64_t l = int64_t{centreX} - hw, r = int64_t{centreX} + hw;
  int64_t t = int64_t{centreY} - hh, b = int64_t{centreY} + hh;
  // Moved, never resized, to stay on the picture.
  if (l < 0) {
    r -= l;
    l = 0;
  }
  if (t < 0) {
    b -= t;
    t = 0;
  }
  if (r >= w) {
    l -= r - w + 1;
    r = w - 1;
  }
  if (b >= h) {
    t -= b - h + 1;
    b = h - 1;
  }
  auto narrow = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {narrow(l), narrow(t), narrow(r), narrow(b)};
}

void ZoomPanBitmap::ApplyView() {
  const ZVGRect view = ComputeView();
  for (Gadget* c = firstChild; c; c = c->next) {
    if (c->IsA(SymbolContainer::kClassName)) {
      static_cast<SymbolContainer*>(c)->SetView(view, Width(), Height());
    }
  }
}

void ZoomPanBitmap::SetScale(int32_t percent) {
  scale = clampScale(int64_t{percent} * 10);
  currentScale = scale;
  ApplyView();
  InvalidateOnce(true);
}

void ZoomPanBitmap::CentreOn(int32_t cx, int32_t cy) {
  centreX = cx;
  centreY = cy;
  currentX = cx;
  currentY = cy;
  ApplyView();
  InvalidateOnce(true);
}

void ZoomPanBitmap::ZoomTo(int32_t percent, uint32_t ms) {
  if (zooming) return;
  const int32_t target = clampScale(int64_t{percent} * 10);
  if (ms == 0) {
    zoomDuration = zoomElapsed = 0;
    if (target == scale) return;
    scale = target;
    currentScale = target;
    ApplyView();
    InvalidateOnce(true);
    return;
  }
  zoomDuration = ms;
  if (target == scale) return;
  zooming = 1;
  zoomElapsed = 0;
  targetScale = target;
  currentScale = scale;
  // The step is per millisecond. Going from 1000 to 500 over 500 ms gives a scaleStep of -1, so a
  // 16 ms tick lowers currentScale by 16.
  scaleStep = (double(target) - scale) / ms;
}

void ZoomPanBitmap::PanTo(int32_t tx, int32_t ty, uint32_t ms) {
  if (panning) return;
  if (ms == 0) {
    panDuration = panElapsed = 0;
    if (tx != centreX || ty != centreY) CentreOn(tx, ty);
    return;
  }
  panDuration = ms;
  if (tx == centreX && ty == centreY) return;
  panning = 1;
  panElapsed = 0;
  targetX = tx;
  targetY = ty;
  currentX = centreX;
  currentY = centreY;
  stepX = (double(tx) - centreX) / ms;
  stepY = (double(ty) - centreY) / ms;
}

void ZoomPanBitmap::setPaused(bool on) {
  for (Gadget* c = firstChild; c; c = c->next) {
    if (c->IsA(SymbolContainer::kClassName)) static_cast<SymbolContainer*>(c)->SetPaused(on);
  }
}

void ZoomPanBitmap::PauseSymbols() { setPaused(true); }
void ZoomPanBitmap::ResumeSymbols() { setPaused(false); }

void ZoomPanBitmap::Freeze() {
  // A second freeze must not take the cleared flags for the running ones.
  if (!frozen) {
    frozenZooming = zooming;
    frozenPanning = panning;
    frozen = true;
  }
  // Clearing the flags makes Tick skip the motion, while zoomElapsed and panElapsed keep their
  // values for Thaw.
  zooming = panning = 0;
  setPaused(true);
}

void ZoomPanBitmap::Thaw() {
  if (frozen) {
    zooming = frozenZooming;
    panning = frozenPanning;
    frozen = false;
  }
  setPaused(false);
}

// Leaves scale and centre where the motion stopped and does not unpause symbols. The zeroed timers
// make Tick's end tests true at once.
void ZoomPanBitmap::StopMotion() {
  zooming = panning = 0;
  frozenZooming = frozenPanning = 0;
  frozen = false;
  zoomElapsed = zoomDuration = panElapsed = panDuration = 0;
}

void ZoomPanBitmap::Tick(uint32_t dt) {
  StaticBitmap::Tick(dt);
  bool ran = false;
  if (zooming) {
    zoomElapsed += dt;
    // Until the time is up, the double advances and is truncated into scale. The tick that reaches
    // or passes the duration snaps to the exact target, so rounding never leaves the zoom short.
    if (zoomElapsed < zoomDuration) {
      currentScale += double(dt) * scaleStep;
      scale = clampScale(truncated(currentScale));
    } else {
      scale = targetScale;
    }
    ran = true;
  }
  if (panning) {
    panElapsed += dt;
    if (panElapsed < panDuration) {
      currentX += double(dt) * stepX;
      currentY += double(dt) * stepY;
      centreX = truncated(currentX);
      centreY = truncated(currentY);
    } else {
      centreX = targetX;
      centreY = targetY;
    }
    ran = true;
  }
  // The view is applied on every tick, moving or not, so symbols always see the current view; only
  // a tick with motion invalidates.
  if (ran) InvalidateOnce(true);
  ApplyView();
  if (zoomElapsed >= zoomDuration) zooming = 0;
  if (panElapsed >= panDuration) panning = 0;
}

void ZoomPanBitmap::Draw(const ZVGRect& clip) {
  if (!bitmap) return;
  ZVGRect saved;
  ZVG_getClipRect(&saved);
  const ZVGRect area{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, Width()),
                     std::min(clip.bottom, Height())};
  // A clip lying wholly outside the gadget draws nothing and leaves the clip rectangle untouched.
  if (area.left >= area.right || area.top >= area.bottom) return;
  ZVG_setClipRect(area.left, area.top, area.right, area.bottom);
  const ZVGRect view = ComputeView();
  const int64_t vw = int64_t{view.right} - view.left, vh = int64_t{view.bottom} - view.top;
  if (vw > 0 && vh > 0) {
    // A view larger than the picture reads only the picture; its place on
    // the gadget keeps the view's scale.
    const int64_t iw = ImageWidth(), ih = ImageHeight();
    const int64_t sl = std::max<int64_t>(view.left, 0), st = std::max<int64_t>(view.top, 0);
    const int64_t sr = std::min<int64_t>(view.right, iw), sb = std::min<int64_t>(view.bottom, ih);
    if (sl < sr && st < sb) {
      const int64_t w = Width(), h = Height();
      // Picture pixels map linearly onto gadget pixels. With the view -1999..1999 (vw 3998) over
      // an 800-wide gadget, picture column 0 lands at 1999*800/3998 = 400 and column 1999 at 800,
      // so the picture fills the right half.
      const ZVGRect destination{int32_t((sl - view.left) * w / vw), int32_t((st - view.top) * h / vh),
                                int32_t((sr - view.left) * w / vw),
                                int32_t((sb - view.top) * h / vh)};
      Gfx::DrawBitmapEx(bitmap, destination,
                        {int32_t(sl), int32_t(st), int32_t(sr), int32_t(sb)});
    }
  }
  ZVG_setClipRect(saved.left, saved.top, saved.right, saved.bottom);
}
