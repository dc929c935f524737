// What an item container needs of the list box it is bound to and of the
// row gadgets that show its items. The screens implement both over their
// widgets; tests use recording fakes.
#pragma once

#include <cstdint>

class InventoryItem;

// One row of a bound list, showing one item.
class ItemRow {
 public:
  virtual ~ItemRow() = default;
  // The item shown; null once the item is gone.
  virtual InventoryItem* Item() const = 0;
  virtual void SetItem(InventoryItem* item) = 0;
  // The item's count changed (the row's update memo).
  virtual void ItemChanged() = 0;
  virtual void Resize(int32_t width, int32_t height) = 0;
  // Destroys the row gadget (deferred, as gadgets are).
  virtual void Destroy() = 0;
};

class ItemList {
 public:
  virtual ~ItemList() = default;
  // A new row named "Item" of the given size for the item.
  virtual ItemRow* MakeRow(InventoryItem* item, int32_t width, int32_t height) = 0;
  virtual void Clear() = 0;
  virtual int32_t Count() const = 0;
  virtual ItemRow* RowAt(int32_t index) const = 0;
  // Inserts before the row at index; index == Count() appends.
  virtual void Insert(ItemRow* row, int32_t index) = 0;
  // Takes the row out of the list without destroying it.
  virtual void Remove(ItemRow* row) = 0;
};
