// Lists of gadget rows: SimpleList stacks its rows and keeps one selection;
// ListBox wraps one with scroll bars that appear only when the rows do not fit.
// Inserts move only the rows after the new one; a row that changes size
// afterwards needs the list's Invalidate to be placed and counted again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/ui/gadget.h"

class ScrollBar;

VORANTIS_MEMO_CLASS(ListItemSelectMemo, PointerMemo)
VORANTIS_MEMO_CLASS(ListItemUnSelectMemo, GadgetMemo)

// Negative when a sorts before b.
using ListCompare = int32_t (*)(Gadget* a, Gadget* b);

class SimpleList : public Gadget {
 public:
  static const char* const kClassName;
  explicit SimpleList(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  bool OnMemo(GadgetMemo& memo) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void Invalidate() override;
  void OnChildGone(Gadget* gadget) override;

  int32_t AddItem(Gadget* row, ListCompare compare);
  // Puts the row before the one at index (past the end: last); the list is
  // no longer sorted by any compare function.
  int32_t InsertItem(Gadget* row, int32_t index);
  void RemoveItem(int32_t index, bool destroy);
  void Clear();
  // -1 unselects; other indexes outside the rows are ignored.
  void Select(int32_t index);
  Gadget* ItemAt(int32_t index) const;
  int32_t IndexOf(const Gadget* row) const;
  int32_t SelectedIndex() const { return selectedIndex; }
  Gadget* SelectedRow() const { return selectedRow; }
  int32_t ItemCount() const { return count; }
  void ScrollV(int32_t offset);
  void ScrollH(int32_t offset);
  void SetColumnFlow(bool flow);
  bool NeedsVScroll() const { return needV; }
  bool NeedsHScroll() const { return needH; }
  int32_t ContentWidth() const { return contentWidth; }
  int32_t ContentHeight() const { return contentHeight; }

  int32_t selectedIndex = -1;
  Gadget* selectedRow = nullptr;
  int32_t count = 0;
  uint8_t columnFlow = 0;
  uint8_t needV = 0;
  uint8_t needH = 0;

 private:
  void layout();
  void computeNeeds();
  void showIfInside(Gadget* row);
  void selectRow(int32_t index, Gadget* row, int32_t x, int32_t y);
  size_t insertionPoint(Gadget* row, ListCompare compare);
  // Rows from the index on, stacked below the one before it (or at -offset).
  void placeRows(size_t from, int32_t offset);

  static constexpr int32_t kUnplaced = INT32_MIN;

  std::vector<Gadget*> rows;
  std::vector<int32_t> columnX;  // column-flow lists: each row's column x before scrolling
  int32_t contentWidth = 0, contentHeight = 0;
  // The compare function every row went in by, or null.
  ListCompare sortedBy = nullptr;
  // The vertical offset the one-column rows stand at, or kUnplaced.
  int32_t appliedV = kUnplaced;
};

class ListBox : public Gadget {
 public:
  static const char* const kClassName;
  explicit ListBox(const char* name);
  ListBox(const char* name, int32_t width, int32_t height);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  bool OnMemo(GadgetMemo& memo) override;
  void Invalidate() override;

  int32_t AddItem(Gadget* row, ListCompare compare);
  int32_t InsertItem(Gadget* row, int32_t index);
  void RemoveItem(int32_t index, bool destroy);
  void DeleteItem(Gadget* row);
  void DetachItem(Gadget* row);
  void Clear();
  int32_t ItemCount() const;
  Gadget* ItemAt(int32_t index) const;
  int32_t IndexOf(const Gadget* row) const;
  Gadget* SelectedItem() const;
  void SelectIndex(int32_t index);
  int32_t ClientWidth() const { return Width() - vbarWidth - 1; }
  void UpdateScrollBars();
  void SetTextColor(uint32_t rgb);
  void SetHiliteColor(uint32_t rgb);
  void SetVBarWidth(int32_t width);
  void SetHBarHeight(int32_t height);
  void SetItemHeight(int32_t stepPixels);
  void SetHorizontalStep(int32_t stepPixels);
  void SetKeepVerticalBar(bool keep);
  void SetKeepHorizontalBar(bool keep) { keepH = keep; }
  void SetFollowEnd(bool follow) { followEnd = follow; }
  SimpleList* ListArea() const { return area; }
  ScrollBar* VBar() const { return vbar; }
  ScrollBar* HBar() const { return hbar; }

  uint32_t barColor = 0x7F7F7F;
  uint32_t hiliteColor = 0x000000;
  uint8_t allowV = 1, allowH = 1;
  int32_t selectedIndex = -1;
  int32_t vbarWidth = 15, hbarHeight = 15;
  int32_t vOffset = 0, hOffset = 0;
  int32_t vStep = 1, hStep = 1;
  int32_t borderUp = 2, borderThumb = 1, borderDown = 2;
  uint8_t keepV = 0, keepH = 0;
  uint8_t followEnd = 0;
  uint8_t vShown = 0, hShown = 0;

 private:
  void showBars(bool relayout = true);
  void showBar(bool vertical, bool wanted);
  void resizeArea();
  void updateRanges(bool follow, bool mayFollow);

  SimpleList* area = nullptr;
  ScrollBar* vbar = nullptr;
  ScrollBar* hbar = nullptr;
};
