/*
 * Lays out a horizontal strip of named tabs with slanted sides, and lets a bar add scroll arrows
 * when the strip overflows. TabList keeps the names, their summed width in total and a scroll
 * offset. Drawing, hit testing and TabLeft all walk the tabs from -offset, adding h + text width
 * per tab. TabBar owns the list and two arrow buttons. It turns arrow clicks into a scroll
 * followed by its own Invalidate, which rearranges the children, and it forwards tab selections to
 * its parent.
 */
#include "frontend/ui/tab_bar.h"

#include <algorithm>

#include "frontend/ui/gfx_facade.h"

const char* const TabSelectMemo::kClassName = "TabSelectMemo";
const char* const TabList::kClassName = "TabList";
const char* const TabButton::kClassName = "TabButton";
const char* const TabBar::kClassName = "TabBar";

bool TabSelectMemo::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || GadgetMemo::IsA(className);
}

// ---- TabList ----

TabList::TabList(const char* name) : Gadget(name) {}

bool TabList::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* TabList::ClassName() const {
  return kClassName;
}

int32_t TabList::TabTextWidth(int32_t index) const {
  return font.TextWidth(names[size_t(index)].c_str());
}

void TabList::AddTab(const char* tabName) {
  names.emplace_back(tabName ? tabName : "");
  // The width is added using the current Height(); TabList::Invalidate recounts every width when
  // the height changes.
  total += TabTextWidth(int32_t(names.size()) - 1) + Height();
  InvalidateOnce(true);
}

int32_t TabList::TabLeft(int32_t index) const {
  const int32_t h = Height();
  int32_t x = -offset;
  for (int32_t k = 0; k < index; k++) x += h + TabTextWidth(k);
  return x;
}

// Only the name part counts, inclusive at both ends, so a point on a slope gives -1. Example with
// h = 10, offset 0 and names 30 wide: tab 0's name spans 10..40, and x = 45 lies on tab 1's slope,
// so the next pass sees 45 < 80 and returns -1.
int32_t TabList::HitTest(int32_t x) const {
  const int32_t h = Height();
  int32_t xi = -offset;
  for (int32_t i = 0; i < int32_t(names.size()); i++) {
    if (x < xi) return -1;
    const int32_t tw = TabTextWidth(i);
    if (x >= xi + h && x <= xi + h + tw) return i;
    xi += h + tw;
  }
  return -1;
}

void TabList::Invalidate() {
  total = 0;
  for (int32_t i = 0; i < int32_t(names.size()); i++) total += Height() + TabTextWidth(i);
  InvalidateOnce(true);
}

// A result below the row height snaps to 0. Example: with w = 200 and h = 12, an offset of 60
// drops to 10 and then to 0.
void TabList::ScrollLeft() {
  const int32_t w = Width();
  if (total < w) {
    offset = 0;
    return;
  }
  offset -= w / 4;
  if (offset < Height()) offset = 0;
}

void TabList::ScrollRight() {
  const int32_t w = Width();
  if (total < w) {
    offset = 0;
    return;
  }
  // The cap total - 4w/5 keeps the last tabs filling at least four fifths of the view. With total
  // 500 and w 200, the offset climbs by 50 and stops at 340.
  offset = std::min(offset + w / 4, std::max(total - (w * 4) / 5, 0));
}

// The right edge is fitted first and the left edge second, so a tab wider than the view shows its
// start.
void TabList::MakeVisible(int32_t s) {
  if (s < 0 || s >= int32_t(names.size())) return;
  const int32_t h = Height(), w = Width();
  const int32_t leftEdge = TabLeft(s) + offset;
  const int32_t span = TabTextWidth(s) + 2 * h;
  if (offset + w <= leftEdge + span) offset = std::max(leftEdge + span - w, 0);
  if (leftEdge < offset) offset = leftEdge;
}

// The selected tab blanks the baseline under itself, so it looks open at the bottom. Other tabs
// after the first draw only the upper half of their left slope, above where the previous tab's
// right slope crosses it. A right slope stops at that crossing when the next tab is selected, so
// the selected tab's full slope stays visible.
void TabList::outline(int32_t i, int32_t x0) {
  const int32_t h = Height(), tw = TabTextWidth(i);
  if (i == selected) {
    Gfx::SetColorRGB(backColor);
    Gfx::Line(x0 + 2, h - 1, x0 + tw + 2 * h - 2, h - 1);
    Gfx::SetColorRGB(highlightColor);
    Gfx::Line(x0, h, x0 + h, 0);
  } else {
    Gfx::SetColorRGB(normalColor);
    if (i == 0) {
      Gfx::Line(x0, h, x0 + h, 0);
    } else {
      Gfx::Line(x0 + h / 2 + 1, h / 2 - 1, x0 + h, 0);
    }
  }
  Gfx::Line(x0 + h, 0, x0 + h + tw, 0);
  if (i + 1 < int32_t(names.size()) && i + 1 == selected) {
    Gfx::Line(x0 + h + tw, 0, x0 + tw + 3 * h / 2, h / 2);
  } else {
    Gfx::Line(x0 + h + tw, 0, x0 + tw + 2 * h, h);
  }
}

void TabList::Draw(const ZVGRect& clip) {
  const int32_t w = Width(), h = Height();
  if (offset > 0 && total < w) offset = 0;
  Gfx::SetColorRGB(backColor);
  Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
  Gfx::SetColorRGB(highlightColor);
  Gfx::Line(0, h - 1, w, h - 1);
  font.Use();
  const int32_t th = Gfx::TextHeight();
  int32_t x0 = -offset;
  for (int32_t i = 0; i < int32_t(names.size()); i++) {
    const int32_t tw = TabTextWidth(i);
    // The loop stops at the first tab starting past the clip and skips tabs ending before it, with
    // 8 pixels of slack.
    if (x0 > clip.right) break;
    if (clip.left <= x0 + tw + 8 + 2 * h) {
      const char* text = names[size_t(i)].c_str();
      // The pressed tab draws its name after the outline, in the highlight colour.
      if (i == pressedIndex) {
        outline(i, x0);
        Gfx::SetColorRGB(highlightColor);
        Gfx::DrawText(x0 + h, (h - th) / 2, text);
      } else {
        Gfx::SetColorRGB(i == selected ? highlightColor : normalColor);
        Gfx::DrawText(x0 + h, (h - th) / 2, text);
        outline(i, x0);
      }
    }
    x0 += h + tw;
  }
}

void TabList::OnMouseDown(int32_t x, int32_t, int32_t) {
  pressedIndex = HitTest(x);
  InvalidateOnce(true);
}

void TabList::OnMouseUp(int32_t x, int32_t, int32_t) {
  const int32_t old = pressedIndex;
  pressedIndex = -1;
  InvalidateOnce(true);
  // Selection needs a release over the same tab's name that was pressed; dragging off it cancels.
  if (old != -1 && HitTest(x) == old) {
    selected = old;
    TabSelected(old);
  }
}

void TabList::TabSelected(int32_t index) {
  if (!parent) return;
  // The memo points into names, so its name is only valid while names is left unchanged.
  TabSelectMemo memo(this, index, names[size_t(index)].c_str());
  parent->OnMemo(memo);
}

// ---- TabButton ----

TabButton::TabButton(const char* name, char a) : Gadget(name), arrow(a) {}

bool TabButton::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* TabButton::ClassName() const {
  return kClassName;
}

void TabButton::Draw(const ZVGRect&) {
  const int32_t w = Width(), h = Height();
  const uint32_t fill = pressed ? faceColor : backColor, ink = pressed ? backColor : faceColor;
  Gfx::SetColorRGB(fill);
  Gfx::FillRect(0, 0, w, h);
  Gfx::SetColorRGB(ink);
  Gfx::Rect(0, 0, w, h);
  if (arrow == '<') {
    Gfx::Line(w * 3 / 4, h / 4, w / 4, h * 2 / 4);
    Gfx::Line(w / 4, h * 2 / 4, w * 3 / 4, h * 3 / 4);
  } else {
    Gfx::Line(w / 4, h / 4, w * 3 / 4, h * 2 / 4);
    Gfx::Line(w * 3 / 4, h * 2 / 4, w / 4, h * 3 / 4);
  }
}

void TabButton::OnMouseDown(int32_t, int32_t, int32_t) {
  pressed = 1;
  InvalidateOnce(true);
}

void TabButton::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  pressed = 0;
  InvalidateOnce(true);
  // Releasing outside the button cancels the click.
  if (x >= 0 && x < Width() && y >= 0 && y < Height()) Click(buttons);
}

void TabButton::Click(int32_t buttons) {
  if (!parent) return;
  ClickMemo memo(this, buttons);
  parent->OnMemo(memo);
}

// ---- TabBar ----

TabBar::TabBar(const char* name) : Gadget(name) {
  tabs = new TabList("tabs");
  left = new TabButton("left", '<');
  right = new TabButton("right", '>');
  AddChild(tabs);
  tabs->Show(true);
  AddChild(left);
  AddChild(right);
}

bool TabBar::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* TabBar::ClassName() const {
  return kClassName;
}

void TabBar::AddTab(const char* tabName) {
  tabs->AddTab(tabName);
  Invalidate();
}

const char* TabBar::TabName(int32_t index) const {
  if (index < 0 || index >= int32_t(tabs->names.size())) return "";
  return tabs->names[size_t(index)].c_str();
}

void TabBar::SelectTab(int32_t index) {
  if (index >= 0 && index < int32_t(tabs->names.size())) tabs->selected = index;
  tabs->MakeVisible(tabs->selected);
  Invalidate();
}

void TabBar::SetTabColors(uint32_t normal, uint32_t highlight) {
  tabs->normalColor = normal & 0xFFFFFF;
  tabs->highlightColor = highlight & 0xFFFFFF;
  tabs->InvalidateOnce(true);
}

void TabBar::SetBorderColor(uint32_t rgb) {
  tabs->backColor = left->backColor = right->backColor = rgb & 0xFFFFFF;
  InvalidateOnce(true);
}

void TabBar::FitToTabs() {
  tabs->font.Use();
  const int32_t h = Gfx::TextHeight() + 2;
  tabs->SetSize(tabs->Width(), h);
  SetSize(Width(), h);
}

void TabBar::Invalidate() {
  // Does nothing while tabs is still null, as it is before the constructor body assigns it.
  if (!tabs) return;
  const int32_t bw = Width(), bh = Height();
  if (tabs->Height() != bh) tabs->SetSize(tabs->Width(), bh);
  // Example: bw 300, bh 20, total 500 and offset 0 hide the left arrow, put the right one at x 280
  // and leave the list 280 wide. The left arrow appears only once offset > 0.
  if (tabs->total < bw) {
    left->Show(false);
    right->Show(false);
    tabs->MoveTo(0, 0);
    tabs->SetSize(bw, bh);
  } else {
    int32_t w = bw, x = 0;
    if (tabs->offset > 0) {
      left->SetSize(bh, bh);
      left->MoveTo(0, 0);
      left->Show(true);
      w -= bh;
      x = bh;
    } else {
      left->Show(false);
    }
    if (tabs->total - tabs->offset > w) {
      right->SetSize(bh, bh);
      right->MoveTo(bw - bh, 0);
      right->Show(true);
      w -= bh;
    } else {
      right->Show(false);
    }
    tabs->MoveTo(x, 0);
    tabs->SetSize(w, bh);
  }
  InvalidateOnce(true);
}

bool TabBar::OnMemo(GadgetMemo& memo) {
  if (memo.IsA(ClickMemo::kClassName) && (memo.sender == left || memo.sender == right)) {
    if (memo.sender == left) {
      tabs->ScrollLeft();
    } else {
      tabs->ScrollRight();
    }
    Invalidate();
    return true;
  }
  // A tab selection is passed up, yet false is returned for it, as for every memo except arrow
  // clicks.
  if (memo.IsA(TabSelectMemo::kClassName) && parent) parent->OnMemo(memo);
  return false;
}
