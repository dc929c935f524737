/*
 * SimpleList keeps gadget rows in a vector and stacks them in one column that ScrollV and ScrollH
 * move. With column flow set, it wraps them into side-by-side columns instead; the content size it
 * counts sets needV and needH. ListBox owns one SimpleList as its area, shows scroll bars from
 * those needs, shrinks the area by each shown bar and feeds bar positions back as scroll offsets.
 * A click on a row goes up through SimpleList, which selects the row, then through ListBox to its
 * parent, each forwarding with itself as sender. appliedV holds the offset the rows stand at; any
 * row change that does not re-place them resets it, so the next scroll places every row.
 */
#include "frontend/ui/list_box.h"

#include <algorithm>

#include "frontend/ui/scroll_bar.h"

const char* const ListItemSelectMemo::kClassName = "ListItemSelectMemo";
const char* const ListItemUnSelectMemo::kClassName = "ListItemUnSelectMemo";
const char* const SimpleList::kClassName = "SimpleList";
const char* const ListBox::kClassName = "ListBox";

// ---- SimpleList ----

SimpleList::SimpleList(const char* name) : Gadget(name) {}

bool SimpleList::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* SimpleList::ClassName() const {
  return kClassName;
}

void SimpleList::SetEnabled(bool enabled) {
  Gadget::SetEnabled(enabled);
  InvalidateOnce(true);
}

void SimpleList::OnChildGone(Gadget* gadget) {
  // A row that left the list some other way no longer counts as a row.
  if (gadget->parent != this) {
    auto it = std::find(rows.begin(), rows.end(), gadget);
    if (it != rows.end()) {
      // Later rows move up one index, so a selection after the removed row moves up too; appliedV
      // is reset because no row was re-placed.
      const int32_t index = int32_t(it - rows.begin());
      rows.erase(it);
      count = int32_t(rows.size());
      appliedV = kUnplaced;
      if (selectedRow == gadget) {
        selectedRow = nullptr;
        selectedIndex = -1;
      } else if (selectedIndex > index) {
        selectedIndex--;
      }
    }
  }
  Gadget::OnChildGone(gadget);
}

// A row counts as inside when any part overlaps the list's box; a row whose bottom sits exactly on
// the top edge also counts.
void SimpleList::showIfInside(Gadget* row) {
  const int32_t top = row->GetY(), left = row->GetX();
  const bool inside =
      top + row->Height() >= 0 && top < Height() && left + row->Width() >= 0 && left < Width();
  row->Show(inside);
}

// Column flow fixes contentHeight at Height()-1, so it never needs a vertical bar. Its width is
// the sum of each column's widest row, with columns told apart by a change in columnX: x {0,0,50}
// and widths {30,40,20} give 40+20=60. A content size equal to the list's counts as needing a bar.
void SimpleList::computeNeeds() {
  contentWidth = 0;
  contentHeight = 0;
  if (columnFlow) {
    contentHeight = Height() - 1;
    int32_t columnWidth = 0, lastX = 0;
    bool first = true;
    for (size_t i = 0; i < rows.size(); i++) {
      if (first || columnX[i] != lastX) {
        contentWidth += columnWidth;
        columnWidth = 0;
        lastX = columnX[i];
        first = false;
      }
      columnWidth = std::max(columnWidth, rows[i]->Width());
    }
    contentWidth += columnWidth;
  } else {
    for (Gadget* r : rows) {
      contentHeight += r->Height();
      contentWidth = std::max(contentWidth, r->Width());
    }
  }
  needV = !rows.empty() && contentHeight >= Height();
  needH = !rows.empty() && contentWidth >= Width();
}

void SimpleList::layout() {
  appliedV = kUnplaced;
  if (rows.empty()) return;
  if (columnFlow) {
    columnX.assign(rows.size(), 0);
    int32_t x = rows[0]->GetX(), y = 0, widest = 0;
    for (size_t i = 0; i < rows.size(); i++) {
      Gadget* r = rows[i];
      // A row that would pass the bottom starts a new column right of the widest row so far,
      // unless it is first in its column, so a row taller than the list still gets a place.
      // Columns start from the first row's current x, so a horizontal scroll carries over.
      if (y > 0 && y + r->Height() > Height()) {
        x += widest;
        y = 0;
        widest = 0;
      }
      columnX[i] = x;
      r->MoveTo(x, y);
      y += r->Height();
      widest = std::max(widest, r->Width());
      showIfInside(r);
    }
    return;
  }
  int32_t total = 0;
  for (Gadget* r : rows) total += r->Height();
  // An overflowing list keeps its first row's y as the offset (row 0 at -30 gives offset 30); a
  // list that fits goes back to 0. appliedV was just reset, so ScrollV places every row.
  const int32_t firstY = total >= Height() ? rows[0]->GetY() : 0;
  ScrollV(-firstY);
}

void SimpleList::Invalidate() {
  // layout runs first because computeNeeds reads the columnX that layout writes.
  layout();
  computeNeeds();
  InvalidateOnce(true);
}

void SimpleList::SetColumnFlow(bool flow) {
  columnFlow = flow;
  Invalidate();
}

size_t SimpleList::insertionPoint(Gadget* row, ListCompare compare) {
  // A null compare appends and marks the list unsorted, and an empty list adopts the compare.
  // Under the same compare, upper_bound puts the new row after rows that compare equal to it.
  // Under another compare, a linear scan finds the first row the new one sorts before, and the
  // list is marked unsorted.
  if (!compare) {
    sortedBy = nullptr;
    return rows.size();
  }
  if (rows.empty()) sortedBy = compare;
  if (sortedBy == compare) {
    // Every row went in by this order, so the first row that sorts after
    // the new one is found by halving.
    const auto at = std::upper_bound(rows.begin(), rows.end(), row,
                                     [compare](Gadget* a, Gadget* b) { return compare(a, b) < 0; });
    return size_t(at - rows.begin());
  }
  sortedBy = nullptr;
  for (size_t i = 0; i < rows.size(); i++) {
    if (compare(row, rows[i]) < 0) return i;
  }
  return rows.size();
}

void SimpleList::placeRows(size_t from, int32_t offset) {
  // Row zero starts at -offset; a later start sits just below the row before it, which must
  // already be placed. A row is moved or shown only when that changes.
  int32_t y = from == 0 ? -offset : rows[from - 1]->GetY() + rows[from - 1]->Height();
  const int32_t h = Height();
  for (size_t k = from; k < rows.size(); k++) {
    Gadget* r = rows[k];
    if (r->GetY() != y) r->MoveTo(r->GetX(), y);
    const bool visible = y + r->Height() >= 0 && y < h;
    if (bool(r->flags & GF_SHOWN) != visible) r->Show(visible);
    y += r->Height();
  }
  appliedV = offset;
}

int32_t SimpleList::AddItem(Gadget* row, ListCompare compare) {
  if (!row) return -1;
  const size_t index = insertionPoint(row, compare);
  // Hidden until placed, so it never shows at a stale position.
  row->Show(false);
  AddChild(row);
  rows.insert(rows.begin() + ptrdiff_t(index), row);
  count = int32_t(rows.size());
  // A row added at or before the selection moves the selected index down one.
  if (selectedRow && int32_t(index) <= selectedIndex) selectedIndex++;
  // A new first row shifts every row, and column flow may rewrap, so both cases take a full
  // layout.
  if (index == 0 || columnFlow) {
    layout();
    computeNeeds();
    return int32_t(index);
  }
  if (compare) {
    // Rows above the new one stay where a whole layout would leave them
    // while the list is placed at a known offset and keeps its first row's
    // y; then only the rest moves.
    const bool keepsFirst = contentHeight + row->Height() >= Height() || appliedV == 0;
    if (appliedV != kUnplaced && keepsFirst) {
      placeRows(index, appliedV);
    } else {
      layout();
    }
  } else {
    // Without a compare the row went last, so it goes under the previous row.
    Gadget* before = rows[index - 1];
    row->MoveTo(before->GetX(), before->GetY() + before->Height());
    showIfInside(row);
  }
  // Content size and needs are updated from the new row alone, not recounted.
  contentHeight += row->Height();
  contentWidth = std::max(contentWidth, row->Width());
  needV = contentHeight >= Height();
  needH = contentWidth >= Width();
  return int32_t(index);
}

int32_t SimpleList::InsertItem(Gadget* row, int32_t index) {
  if (!row) return -1;
  // Negative indexes clamp to 0 and large ones to the end; a chosen position breaks any sorted
  // order.
  const size_t at = index < 0 ? 0 : std::min(size_t(index), rows.size());
  sortedBy = nullptr;
  row->Show(false);
  AddChild(row);
  rows.insert(rows.begin() + ptrdiff_t(at), row);
  count = int32_t(rows.size());
  if (selectedRow && int32_t(at) <= selectedIndex) selectedIndex++;
  layout();
  computeNeeds();
  return int32_t(at);
}

void SimpleList::RemoveItem(int32_t index, bool destroy) {
  if (index < 0 || index >= count) return;
  Gadget* row = rows[size_t(index)];
  // The selected row gets an unselect memo before it leaves.
  if (row == selectedRow) {
    ListItemUnSelectMemo memo(this);
    row->OnMemo(memo);
    selectedRow = nullptr;
    selectedIndex = -1;
  } else if (selectedRow && index < selectedIndex) {
    selectedIndex--;
  }
  rows.erase(rows.begin() + index);
  count = int32_t(rows.size());
  // One-column rows are not moved here, so the gap stays until the next layout or ScrollV, which
  // resetting appliedV makes place every row; ListBox::RemoveItem relays out through showBars.
  appliedV = kUnplaced;
  row->Detach();
  if (destroy) row->Destroy();
  if (columnFlow) layout();
  computeNeeds();
}

void SimpleList::Clear() {
  while (count > 0) RemoveItem(0, true);
  needV = needH = 0;
}

// The previous selection, even when it is the same row, gets an unselect memo before the new row
// gets a select memo carrying (x, y).
void SimpleList::selectRow(int32_t index, Gadget* row, int32_t x, int32_t y) {
  if (selectedRow) {
    ListItemUnSelectMemo memo(this);
    selectedRow->OnMemo(memo);
  }
  selectedIndex = index;
  selectedRow = row;
  ListItemSelectMemo memo(this, 0, x, y);
  row->OnMemo(memo);
}

void SimpleList::Select(int32_t index) {
  // Unselecting tells the parent nothing; selecting a valid index sends the parent a ClickMemo as
  // if the row were clicked.
  if (index == -1) {
    if (selectedRow) {
      ListItemUnSelectMemo memo(this);
      selectedRow->OnMemo(memo);
    }
    selectedRow = nullptr;
    selectedIndex = -1;
    return;
  }
  if (index < 0 || index >= count) return;
  Gadget* row = rows[size_t(index)];
  selectRow(index, row, row->GetX(), row->GetY());
  if (parent) {
    ClickMemo memo(this, 1);
    parent->OnMemo(memo);
  }
}

Gadget* SimpleList::ItemAt(int32_t index) const {
  return index >= 0 && index < count ? rows[size_t(index)] : nullptr;
}

int32_t SimpleList::IndexOf(const Gadget* row) const {
  auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? -1 : int32_t(it - rows.begin());
}

void SimpleList::ScrollV(int32_t offset) {
  // Column-flow lists do not scroll vertically. An offset that is already applied skips
  // re-placing, but the list still repaints.
  if (columnFlow) return;
  if (offset != appliedV) placeRows(0, offset);
  InvalidateOnce(true);
}

void SimpleList::ScrollH(int32_t offset) {
  for (size_t i = 0; i < rows.size(); i++) {
    Gadget* r = rows[i];
    // Column flow moves each row to its column's x less the offset and redoes its visibility. One
    // column lines every row up at -offset without changing which rows are shown.
    if (columnFlow) {
      r->MoveTo(columnX[i] - offset, r->GetY());
      showIfInside(r);
    } else if (r->GetX() != -offset) {
      r->MoveTo(-offset, r->GetY());
    }
  }
  InvalidateOnce(true);
}

bool SimpleList::OnMemo(GadgetMemo& memo) {
  const bool click = memo.IsA(ClickMemo::kClassName);
  if (click || memo.IsA(DblClickMemo::kClassName)) {
    // The sender may be nested inside a row, so the loop walks up to the list's direct child; the
    // selection memo carries the sender's own x and y.
    Gadget* row = memo.sender;
    while (row && row->parent != this) row = row->parent;
    const int32_t index = row ? IndexOf(row) : -1;
    if (index >= 0) {
      selectRow(index, row, memo.sender->GetX(), memo.sender->GetY());
    }
    // The parent hears the click or double click from this list even when it hit no row.
    if (parent) {
      if (click) {
        ClickMemo out(this, 1);
        parent->OnMemo(out);
      } else {
        DblClickMemo out(this, 1);
        parent->OnMemo(out);
      }
    }
    return true;
  }
  if (parent) parent->OnMemo(memo);
  return false;
}

void SimpleList::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  // Mouse events go to the base first, then to the parent as memos from this list.
  Gadget::OnMouseDown(x, y, buttons);
  if (!parent) return;
  MouseDownMemo memo(this, buttons, x, y);
  parent->OnMemo(memo);
}

void SimpleList::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseUp(x, y, buttons);
  if (!parent) return;
  MouseUpMemo memo(this, buttons, x, y);
  parent->OnMemo(memo);
}

void SimpleList::OnMouseMove(int32_t x, int32_t y) {
  Gadget::OnMouseMove(x, y);
  if (!parent) return;
  MouseMoveMemo memo(this, 1, x, y);
  parent->OnMemo(memo);
}

void SimpleList::OnMouseEnter() {
  Gadget::OnMouseEnter();
  if (!parent) return;
  MouseEnterMemo memo(this);
  parent->OnMemo(memo);
}

void SimpleList::OnMouseLeave() {
  Gadget::OnMouseLeave();
  if (!parent) return;
  MouseLeaveMemo memo(this);
  parent->OnMemo(memo);
}

// ---- ListBox ----

ListBox::ListBox(const char* name) : Gadget(name) {
  area = new SimpleList("ListArea");
  AddChild(area);
  area->Show(true);
}

ListBox::ListBox(const char* name, int32_t width, int32_t height) : ListBox(name) {
  SetSize(width, height);
  area->SetSize(width, height);
}

bool ListBox::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* ListBox::ClassName() const {
  return kClassName;
}

void ListBox::SetEnabled(bool enabled) {
  Gadget::SetEnabled(enabled);
  InvalidateOnce(true);
}

int32_t ListBox::AddItem(Gadget* row, ListCompare compare) {
  if (!area) return -1;
  const int32_t index = area->AddItem(row, compare);
  // The list area has just placed its rows; it needs laying out again only
  // when a bar comes or goes and changes its size.
  const bool follow = !vShown && area->NeedsVScroll() && followEnd;
  showBars(false);
  // mayFollow lets a bar already at its maximum stay at the end after the range grows.
  updateRanges(follow, true);
  return index;
}

int32_t ListBox::InsertItem(Gadget* row, int32_t index) {
  if (!area) return -1;
  const int32_t at = area->InsertItem(row, index);
  showBars(false);
  updateRanges(false, true);
  return at;
}

void ListBox::RemoveItem(int32_t index, bool destroy) {
  if (!area) return;
  area->RemoveItem(index, destroy);
  // A removal leaves a gap among the rows, so here the area is laid out again.
  showBars();
  updateRanges(false, false);
}

void ListBox::DeleteItem(Gadget* row) {
  // A row not in the list is ignored.
  const int32_t index = IndexOf(row);
  if (index >= 0) RemoveItem(index, true);
}

void ListBox::DetachItem(Gadget* row) {
  const int32_t index = IndexOf(row);
  if (index >= 0) RemoveItem(index, false);
}

void ListBox::Clear() {
  if (!area) return;
  area->Clear();
  showBars();
  updateRanges(false, false);
}

int32_t ListBox::ItemCount() const {
  return area ? area->ItemCount() : 0;
}

Gadget* ListBox::ItemAt(int32_t index) const {
  return area ? area->ItemAt(index) : nullptr;
}

int32_t ListBox::IndexOf(const Gadget* row) const {
  return area ? area->IndexOf(row) : -1;
}

Gadget* ListBox::SelectedItem() const {
  return area ? area->SelectedRow() : nullptr;
}

void ListBox::SelectIndex(int32_t index) {
  if (area) area->Select(index);
}

void ListBox::resizeArea() {
  if (!area) return;
  // The area fills the box less each bar counted as shown, never below 0: 200 wide with a 15-pixel
  // vertical bar leaves 185.
  const int32_t w = std::max(Width() - (vShown ? vbarWidth : 0), 0);
  const int32_t h = std::max(Height() - (hShown ? hbarHeight : 0), 0);
  if (area->GetX() != 0 || area->GetY() != 0) area->MoveTo(0, 0);
  if (area->Width() != w || area->Height() != h) area->SetSize(w, h);
}

void ListBox::showBar(bool vertical, bool wanted) {
  ScrollBar*& bar = vertical ? vbar : hbar;
  uint8_t& shown = vertical ? vShown : hShown;
  const bool keep = vertical ? keepV : keepH;
  if (wanted) {
    // The vertical bar runs the full height less a horizontal bar that is shown or still visible.
    // The horizontal bar runs the full width less a shown vertical bar. Both sizes are at least 1.
    const int32_t w = vertical ? vbarWidth : Width() - (vShown ? vbarWidth : 0);
    const int32_t h =
        vertical ? Height() - (hShown || (hbar && hbar->IsShown()) ? hbarHeight : 0) : hbarHeight;
    // Created on first need and styled from the list box's borders, colour and highlight.
    if (!bar) {
      bar = new ScrollBar(vertical ? "VBar" : "HBar", std::max(w, 1), std::max(h, 1), !vertical);
      AddChild(bar);
      bar->SetBorders(borderUp, borderThumb, borderDown);
      bar->SetColor(barColor);
      bar->SetHiliteColor(hiliteColor);
    } else if (bar->Width() != std::max(w, 1) || bar->Height() != std::max(h, 1)) {
      bar->SetSize(std::max(w, 1), std::max(h, 1));
    }
    const int32_t bx = vertical ? Width() - vbarWidth : 0,
                  by = vertical ? 0 : Height() - hbarHeight;
    if (bar->GetX() != bx || bar->GetY() != by) bar->MoveTo(bx, by);
    bar->step = std::max(vertical ? vStep : hStep, 1);
    if (!(bar->flags & GF_SHOWN)) bar->Show(true);
    if (bar->flags & GF_DISABLED) bar->SetEnabled(true);
    shown = 1;
  } else if (bar) {
    // A kept bar goes back to 0 and is disabled, but still counts as shown, so the area stays
    // narrowed; an unkept bar is destroyed.
    if (keep) {
      bar->SetPosition(0);
      bar->SetEnabled(false);
      shown = 1;
    } else {
      bar->Destroy();
      bar = nullptr;
      shown = 0;
    }
  } else {
    shown = 0;
  }
}

void ListBox::showBars(bool relayout) {
  if (!area) return;
  // The vertical bar is decided first so the horizontal bar's width can leave room for it; a false
  // allowV or allowH makes that bar unwanted.
  showBar(true, allowV && area->NeedsVScroll());
  showBar(false, allowH && area->NeedsHScroll());
  resizeArea();
  if (relayout) area->Invalidate();
}

void ListBox::updateRanges(bool follow, bool mayFollow) {
  if (!area) return;
  const int32_t areaH = area->Height(), areaW = area->Width();
  const int32_t contentH = area->ContentHeight(), contentW = area->ContentWidth();
  const int32_t vs = std::max(vStep, 1), hs = std::max(hStep, 1);
  if (vbar && vShown) {
    // A bar resting at its maximum stays at the end when both mayFollow and followEnd are set.
    if (mayFollow && followEnd && vbar->position == vbar->maximum) follow = true;
    vbar->minimum = 0;
    // The overflow is rounded up past the next step: content 250, area 100 and step 20 give
    // (150/20+1)*20 = 160, and content that just fits still gives one step.
    vbar->maximum = std::max((std::max(contentH - areaH, 0) / vs + 1) * vs, 0);
    vbar->step = vs;
    vbar->page = areaH;
    vbar->SetPosition(follow ? vbar->maximum : vbar->position);
    vOffset = vbar->position;
    area->ScrollV(vOffset);
  } else if (!area->NeedsVScroll()) {
    // With no bar and no need for one, the rows go back to offset 0.
    vOffset = 0;
    area->ScrollV(0);
  } else if (follow) {
    vOffset = contentH - areaH;
  }
  if (hbar && hShown) {
    hbar->minimum = 0;
    hbar->maximum = std::max((std::max(contentW - areaW, 0) / hs + 1) * hs, 0);
    hbar->step = hs;
    hbar->page = areaW;
    hbar->SetPosition(hbar->position);
    hOffset = hbar->position;
    area->ScrollH(hOffset);
  } else if (!area->NeedsHScroll()) {
    hOffset = 0;
    area->ScrollH(0);
  } else if (follow) {
    hOffset = contentW - areaW;
    area->ScrollH(hOffset);
  }
}

void ListBox::UpdateScrollBars() {
  if (!area) return;
  // Follows to the end when the vertical bar is about to appear and followEnd is set.
  const bool follow = !vShown && area->NeedsVScroll() && followEnd;
  showBars();
  updateRanges(follow, true);
}

void ListBox::Invalidate() {
  if (!area) return;
  // The area is fitted to the current box, then fitted again once showBars has settled the bars.
  resizeArea();
  showBars();
  updateRanges(false, false);
  InvalidateOnce(true);
}

bool ListBox::OnMemo(GadgetMemo& memo) {
  // Only scroll memos from this list box's own bars move the area; the offset is read back from
  // the bar.
  if (memo.IsA(ScrollMemo::kClassName) && memo.sender && memo.sender->parent == this &&
      (memo.sender == vbar || memo.sender == hbar)) {
    if (memo.sender == vbar) {
      vOffset = vbar->GetPosition();
      area->ScrollV(vOffset);
    } else {
      hOffset = hbar->GetPosition();
      area->ScrollH(hOffset);
    }
    if (parent) {
      ScrollMemo out(this);
      parent->OnMemo(out);
    }
    return true;
  }
  const bool click = memo.IsA(ClickMemo::kClassName);
  // The area's selection is copied into selectedIndex and sent on with this list box as sender.
  if (memo.sender == area && (click || memo.IsA(DblClickMemo::kClassName))) {
    selectedIndex = area->SelectedIndex();
    if (parent) {
      if (click) {
        ClickMemo out(this, 1);
        parent->OnMemo(out);
      } else {
        DblClickMemo out(this, 1);
        parent->OnMemo(out);
      }
    }
    return true;
  }
  if (parent) parent->OnMemo(memo);
  return false;
}

void ListBox::SetTextColor(uint32_t rgb) {
  // Only the low 24 bits are kept, so 0xFF123456 becomes 0x123456; the colour goes to both bars.
  barColor = rgb & 0xFFFFFF;
  if (vbar) vbar->SetColor(barColor);
  if (hbar) hbar->SetColor(barColor);
  InvalidateOnce(true);
}

void ListBox::SetHiliteColor(uint32_t rgb) {
  hiliteColor = rgb & 0xFFFFFF;
  if (vbar) vbar->SetHiliteColor(hiliteColor);
  if (hbar) hbar->SetHiliteColor(hiliteColor);
  InvalidateOnce(true);
}

void ListBox::SetVBarWidth(int32_t width) {
  vbarWidth = width;
  // The new size takes effect only when that bar exists, through a full Invalidate.
  if (vbar) Invalidate();
}

void ListBox::SetHBarHeight(int32_t height) {
  hbarHeight = height;
  if (hbar) Invalidate();
}

void ListBox::SetItemHeight(int32_t stepPixels) {
  // Only the bar's step changes here, and a step below 1 is used as 1; the ranges pick it up at
  // the next updateRanges.
  vStep = stepPixels;
  if (vbar) {
    vbar->step = std::max(vStep, 1);
    vbar->InvalidateOnce(true);
  }
}

void ListBox::SetHorizontalStep(int32_t stepPixels) {
  hStep = stepPixels;
  if (hbar) {
    hbar->step = std::max(hStep, 1);
    hbar->InvalidateOnce(true);
  }
}

void ListBox::SetKeepVerticalBar(bool keep) {
  // The vertical bar is decided again at once and the area is laid out again; the horizontal bar
  // and the ranges are left as they are.
  keepV = keep;
  if (!area) return;
  showBar(true, allowV && area->NeedsVScroll());
  resizeArea();
  area->Invalidate();
}
