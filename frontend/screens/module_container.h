// The row gadget that shows one inventory item in a list box: its category
// icon, name, count and, in the shop, its price. It turns the mouse into
// memos for the screen (press, release, click, double click, drag and
// description requests) and follows its item's count.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/screens/campaign/item_list.h"
#include "frontend/ui/gadget.h"

class Button;
class ListBox;

// A container tells a row that its item's count changed.
VORANTIS_MEMO_CLASS(UpdateMemo, GadgetMemo)
// A row asks its screen to describe its item (right button, or a click on
// the row's small icon).
VORANTIS_MEMO_CLASS(DescribeMemo, GadgetMemo)

// The small and large icon of an item category.
const char* SmallCategoryIcon(int32_t category);
const char* LargeCategoryIcon(int32_t category);

class ModuleContainer : public Gadget, public ItemRow {
 public:
  static const char* const kClassName;
  // Double clicks are two left clicks less than this apart.
  static constexpr int32_t kDoubleClickMs = 250;
  // A press becomes a drag once the pointer is further than this away.
  static constexpr int32_t kDragDistance = 5;

  ModuleContainer(const char* name, InventoryItem* item);
  ~ModuleContainer() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  void SetTransparent(bool transparent) override;
  bool OnMemo(GadgetMemo& memo) override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  // ItemRow
  InventoryItem* Item() const override { return item; }
  void SetItem(InventoryItem* shown) override { item = shown; }
  void ItemChanged() override;
  void Resize(int32_t width, int32_t height) override { SetSize(width, height); }
  void Destroy() override { Gadget::Destroy(); }

  // The list box the row is in, or null.
  ListBox* OwnerList() const;
  bool InListNamed(const char* listName) const;

  std::string nameText;
  std::string countText;  // empty for pilots
  std::string priceText;
  Button* describeIcon = nullptr;
  InventoryItem* item = nullptr;
  uint8_t flag = 0;
  uint8_t dragging = 0;
  uint8_t pressed = 0;
  int32_t downX = 0, downY = 0;
  uint8_t highlighted = 0;
  int32_t clockMs = 0;
  int32_t lastClickMs = 0;

 private:
  void tellParent(GadgetMemo& memo) {
    if (parent) parent->OnMemo(memo);
  }
  void rebuildCount();
};

// A list box seen by an item container: rows are ModuleContainer gadgets.
class ListBoxItems : public ItemList {
 public:
  explicit ListBoxItems(ListBox* box = nullptr) : box_(box) {}
  void SetBox(ListBox* box) { box_ = box; }
  ListBox* Box() const { return box_; }

  ItemRow* MakeRow(InventoryItem* item, int32_t width, int32_t height) override;
  void Clear() override;
  int32_t Count() const override;
  ItemRow* RowAt(int32_t index) const override;
  void Insert(ItemRow* row, int32_t index) override;
  void Remove(ItemRow* row) override;

 private:
  ListBox* box_;
};

// The row of a list entry, or null when it is not an item row.
ModuleContainer* AsItemRow(Gadget* gadget);
