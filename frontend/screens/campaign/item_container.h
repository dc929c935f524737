// Item containers: the market, storage, salvage, the catalogue, a pod's
// modules, and the cargo and hover tanks of a mission. Add keeps a copy of
// what it is given (or merges its units into an entry of the same type);
// Remove hands out a new item that the caller owns.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "frontend/screens/campaign/inventory_item.h"
#include "frontend/screens/campaign/item_list.h"

class ItemContainer {
 public:
  ItemContainer() = default;
  // Detaches the list (destroying the rows) and deletes every item.
  virtual ~ItemContainer();
  ItemContainer(const ItemContainer&) = delete;
  ItemContainer& operator=(const ItemContainer&) = delete;

  // Units taken from item (0: refused). Pilots never merge; a second pilot
  // of the same name is refused.
  virtual int32_t Add(InventoryItem& item);
  // n units (0, or more than held: all) of the first unmarked entry of that
  // name; a pilot always goes whole. Null when there is none to take.
  virtual std::unique_ptr<InventoryItem> Remove(const char* name, int32_t n);
  // Binds a list: it is cleared and gets one row per visible item, in
  // order. A bound container keeps its rows in step with its items.
  virtual void AttachList(ItemList* list);
  virtual void DetachList();
  virtual bool CanAdd(const InventoryItem&) { return true; }
  virtual bool CanRemove(const InventoryItem&) { return true; }

  // Each of the four rebuilds a bound list.
  void HideCategories(int32_t bits);
  void ShowCategories(int32_t bits);
  void ShowAll();
  void HideAll();
  ItemList* List() const { return list_; }
  int32_t HiddenCategories() const { return hiddenCategories; }
  void SetCellWidth(int32_t width);
  int32_t CellWidth() const { return cellWidth; }
  int32_t CellHeight() const { return cellHeight; }

  // Every entry that is not marked, handed out whole past CanRemove, its
  // row destroyed; marked entries stay.
  std::vector<std::unique_ptr<InventoryItem>> TakeUnmarked();

  // Sum of GetCount over all items, kept within 32 bits.
  int32_t TotalCount() const;
  size_t Size() const { return items.size(); }
  bool Empty() const { return items.empty(); }
  InventoryItem* At(size_t index) const { return index < items.size() ? items[index].get() : nullptr; }
  InventoryItem* Find(const char* name) const;
  const std::vector<std::unique_ptr<InventoryItem>>& Items() const { return items; }

 protected:
  // Whether an item gets a row: no hidden bit set (the generic rule), or a
  // category other than the hidden value (the mission containers' rule).
  bool Visible(const InventoryItem& item) const {
    return missionRule_ ? item.category != hiddenCategories
                        : (item.category & hiddenCategories) == 0;
  }
  // Inserts a row where the first rule puts it (category, then name);
  // equal rows go after.
  void InsertSorted(ItemRow* row);
  // Inserts a row where the second rule puts it: vehicles first, then
  // pilots by name, then the rest by name.
  void InsertVehicleFirst(ItemRow* row);
  // Inserts before the first row for whose item goesBefore(new, row item)
  // holds; at the end when none does.
  void InsertBefore(ItemRow* row, bool (*goesBefore)(const InventoryItem&, const InventoryItem&));
  // Binds the list and inserts the visible items' rows by the first rule
  // or by the vehicle-first rule.
  void AttachWith(ItemList* list, bool vehicleFirst);
  // The item's row, made when it has none.
  ItemRow* RowFor(InventoryItem& item);
  // Takes the item's row out of the list and destroys it.
  void DropRow(InventoryItem& item);
  void RowChanged(InventoryItem& item) {
    if (list_ && item.row) item.row->ItemChanged();
  }
  void Rebuild() {
    if (list_) AttachList(list_);
  }

  // Entries by kind and id, for merging in one step; pilots are found by
  // name. Whoever changes items other than through Add and Remove clears
  // it.
  void ForgetIndex() { index_.clear(); }
  static uint64_t KeyOf(const InventoryItem& item) {
    return uint64_t(uint32_t(item.kind)) << 32 | uint32_t(item.id);
  }

  std::vector<std::unique_ptr<InventoryItem>> items;
  std::unordered_map<uint64_t, InventoryItem*> index_;
  ItemList* list_ = nullptr;
  bool missionRule_ = false;  // ravens, tanks and pods
  int32_t cellWidth = 180;
  int32_t cellHeight = 32;
  int32_t hiddenCategories = 0;
};

// The cargo of the ravens assigned to a mission, ravens included: at most
// four ravens, and 100 units of cargo per assigned raven.
class RavenContainer : public ItemContainer {
 public:
  // The number of ravens assigned to the mission is read from here.
  explicit RavenContainer(const int32_t* assignedRavens = nullptr) : assigned_(assignedRavens) {
    missionRule_ = true;
  }
  bool CanAdd(const InventoryItem& item) override;
  bool CanRemove(const InventoryItem& item) override;
  void AttachList(ItemList* list) override;
  InventoryItem* RavenEntry() const;

  int32_t setFlag = 0;

 private:
  const int32_t* assigned_;
};

// The hover tanks of a mission; the mission's required number stays.
class TankContainer : public ItemContainer {
 public:
  explicit TankContainer(const int32_t* tanksWanted = nullptr) : wanted_(tanksWanted) {
    missionRule_ = true;
  }
  bool CanAdd(const InventoryItem& item) override;
  bool CanRemove(const InventoryItem& item) override;
  void AttachList(ItemList* list) override;

  int32_t unused = 0;

 private:
  const int32_t* wanted_;
};
