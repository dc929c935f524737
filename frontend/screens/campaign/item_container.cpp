/*
 * Keeps a container's items as owned entries, merges added units into an entry of the same kind
 * and id, and mirrors the visible entries as rows of an optional bound list. Add and Remove check
 * the virtual CanAdd and CanRemove, keep the kind-and-id index in step for non-pilots, and update,
 * insert or drop the matching row. AttachWith fills a list in one of two orders, and the show and
 * hide calls rebind the same list to rebuild it. The raven and tank containers change only the
 * admission rules and the row order.
 */
#include "frontend/screens/campaign/item_container.h"

#include <algorithm>
#include <cstring>

#include "frontend/screens/campaign/campaign_log.h"

ItemContainer::~ItemContainer() {
  // Rows go with the list binding; deleting the items then finds none.
  if (list_) ItemContainer::DetachList();
  // Rows are already gone at this point, so destroying the items leaves no row pointing at a freed
  // item.
  items.clear();
}

int32_t ItemContainer::Add(InventoryItem& item) {
  // The virtual gate runs before any merge, so a subclass refusal wins over merging too.
  if (!CanAdd(item)) return 0;
  if (!item.IsPilot()) {
    // The fast path covers non-pilots only. A hit merges into the indexed entry without scanning.
    const auto found = index_.find(KeyOf(item));
    if (found != index_.end()) {
      const int32_t taken = found->second->TakeFrom(item, 0);
      RowChanged(*found->second);
      return taken;
    }
  }
  // The linear scan also finds entries the index misses, such as pilots and entries added while
  // the index was cleared.
  for (auto& entry : items) {
    if (entry->kind != item.kind || entry->id != item.id) continue;
    int32_t taken = 0;
    if (!item.IsPilot()) {
      taken = entry->TakeFrom(item, 0);
    } else if (entry->name == item.name) {
      // A second pilot with the same kind, id and name is logged and taken as 0 units. A pilot
      // with a different name falls through to a new entry.
      CampaignTrace("--> Error, duplicate names! '%s' - '%s'\n", entry->name.c_str(),
                    item.name.c_str());
    } else {
      continue;
    }
    RowChanged(*entry);
    return taken;
  }
  std::unique_ptr<InventoryItem> copy = CloneItem(item);
  if (!copy) return 0;
  // A pilot counts as one unit; anything else counts its whole count.
  const int32_t taken = copy->IsPilot() ? 1 : copy->GetCount();
  items.push_back(std::move(copy));
  InventoryItem& added = *items.back();
  // Pilots stay out of the index because several of them can share one kind and id.
  if (!added.IsPilot()) index_.emplace(KeyOf(added), &added);
  // A new entry gets a row only when its category shares a bit with the categories not hidden.
  // With hiddenCategories equal to kCategoryAll, no row is made.
  if (list_ && (added.category & (hiddenCategories ^ kCategoryAll)) != 0) {
    InsertSorted(RowFor(added));
  }
  return taken;
}

std::unique_ptr<InventoryItem> ItemContainer::Remove(const char* name, int32_t n) {
  if (!name) return nullptr;
  for (auto it = items.begin(); it != items.end(); ++it) {
    InventoryItem& entry = **it;
    // Marked entries and entries refused by CanRemove are skipped, so a later entry of the same
    // name can be the one taken.
    if (entry.name != name || entry.marked || !CanRemove(entry)) continue;
    std::unique_ptr<InventoryItem> copy = CloneItem(entry);
    // The copy starts empty and receives units from the entry through GiveTo.
    copy->SetCount(0);
    if (!entry.IsPilot()) {
      entry.GiveTo(*copy, n);
      // The entry survives only while units remain. A pilot or an emptied entry loses its row and
      // its place below.
      if (!entry.IsEmpty()) {
        RowChanged(entry);
        return copy;
      }
    }
    DropRow(entry);
    const auto indexed = index_.find(KeyOf(entry));
    // The index entry is erased only when it points at this entry, so an index entry for another
    // item with the same key stays.
    if (indexed != index_.end() && indexed->second == &entry) index_.erase(indexed);
    items.erase(it);
    return copy;
  }
  return nullptr;
}

void ItemContainer::SetCellWidth(int32_t width) {
  cellWidth = width;
  // Only these two widths pick a height; any other width keeps the current cellHeight.
  if (width == 295) cellHeight = 38;
  if (width == 139) cellHeight = 20;
  if (!list_) return;
  for (const auto& entry : items) {
    // Existing rows are resized in place rather than rebuilt.
    if (entry->row) entry->row->Resize(cellWidth, cellHeight);
  }
}

void ItemContainer::HideCategories(int32_t bits) {
  // Bits outside kCategoryAll are dropped, so stray bits never count as hidden.
  hiddenCategories = (hiddenCategories | bits) & kCategoryAll;
  // Rebuild goes through the virtual AttachList, so each subclass rebuilds in its own row order.
  Rebuild();
}

void ItemContainer::ShowCategories(int32_t bits) {
  hiddenCategories &= ~bits & kCategoryAll;
  Rebuild();
}

void ItemContainer::ShowAll() {
  hiddenCategories = 0;
  Rebuild();
}

void ItemContainer::HideAll() {
  hiddenCategories = kCategoryAll;
  Rebuild();
}

ItemRow* ItemContainer::RowFor(InventoryItem& item) {
  // Rows are made lazily, so callers must only call this while a list is bound.
  if (!item.row) item.SetRow(list_->MakeRow(&item, cellWidth, cellHeight));
  // SetItem runs even for an existing row, so the row points at this item again.
  if (item.row) item.row->SetItem(&item);
  return item.row;
}

void ItemContainer::DropRow(InventoryItem& item) {
  if (!item.row) return;
  ItemRow* row = item.row;
  // The row leaves the list before it is destroyed. Clearing its item first means Item() gives
  // null during the deferred destruction.
  if (list_) list_->Remove(row);
  item.row = nullptr;
  row->SetItem(nullptr);
  row->Destroy();
}

namespace {

// The first rule: category first, then name; equal rows stay in order.
bool sortsBefore(const InventoryItem& item, const InventoryItem& other) {
  // A lower category goes first. For example, category 2 goes before category 4.
  if (other.category != item.category) return other.category > item.category;
  // Within one category, the new row goes before the first row whose name is later. Equal names
  // never go before each other, so the new row lands after them.
  return std::strcmp(other.name.c_str(), item.name.c_str()) > 0;
}

// The second rule: vehicles to the top, then pilots by name, then the rest
// by name.
bool vehicleFirst(const InventoryItem& item, const InventoryItem& other) {
  const bool nameAfter = std::strcmp(other.name.c_str(), item.name.c_str()) > 0;
  // A vehicle goes before the first row, so the newest vehicle ends up on top.
  if (item.kind == kVehicleItem) return true;
  // A pilot goes before any non-pilot row, and before a pilot with a later name.
  if (item.IsPilot()) return !other.IsPilot() || nameAfter;
  // Any other item never goes before a pilot row.
  return !other.IsPilot() && nameAfter;
}

}  // namespace

void ItemContainer::InsertBefore(ItemRow* row,
                                 bool (*goesBefore)(const InventoryItem&, const InventoryItem&)) {
  if (!row || !list_) return;
  const InventoryItem* item = row->Item();
  const int32_t count = list_->Count();
  int32_t at = count;
  // A row without an item skips the search and is appended.
  for (int32_t i = 0; item && i < count; i++) {
    // Rows with no item are passed over, not compared.
    const InventoryItem* other = list_->RowAt(i) ? list_->RowAt(i)->Item() : nullptr;
    if (other && goesBefore(*item, *other)) {
      at = i;
      break;
    }
  }
  list_->Insert(row, at);
}

void ItemContainer::InsertSorted(ItemRow* row) { InsertBefore(row, sortsBefore); }

void ItemContainer::InsertVehicleFirst(ItemRow* row) { InsertBefore(row, vehicleFirst); }

void ItemContainer::AttachList(ItemList* list) { AttachWith(list, false); }

void ItemContainer::AttachWith(ItemList* list, bool vehicleFirst) {
  // Rebinding first destroys the old rows through the virtual DetachList.
  if (list_) DetachList();
  list_ = list;
  if (!list_) return;
  list_->Clear();
  // Items are inserted in container order, so entries the rule treats as equal keep that order.
  for (const auto& entry : items) {
    if (!Visible(*entry)) continue;
    if (vehicleFirst) {
      InsertVehicleFirst(RowFor(*entry));
    } else {
      InsertSorted(RowFor(*entry));
    }
  }
}

void ItemContainer::DetachList() {
  for (const auto& entry : items) DropRow(*entry);
  list_ = nullptr;
}

std::vector<std::unique_ptr<InventoryItem>> ItemContainer::TakeUnmarked() {
  std::vector<std::unique_ptr<InventoryItem>> taken, kept;
  for (auto& entry : items) {
    // Marked entries are moved into kept, and their rows stay.
    if (entry->marked) {
      kept.push_back(std::move(entry));
      continue;
    }
    DropRow(*entry);
    taken.push_back(std::move(entry));
  }
  items = std::move(kept);
  // The index is rebuilt from the kept entries, because the handed-out entries are no longer owned
  // here.
  ForgetIndex();
  for (const auto& entry : items) {
    if (!entry->IsPilot()) index_.emplace(KeyOf(*entry), entry.get());
  }
  return taken;
}

int32_t ItemContainer::TotalCount() const {
  int64_t total = 0;
  // The sum is kept in 64 bits through AddUnits and narrowed only at the end.
  for (const auto& entry : items) total = AddUnits(total, entry->GetCount());
  return int32_t(total);
}

InventoryItem* ItemContainer::Find(const char* name) const {
  if (!name) return nullptr;
  for (const auto& entry : items) {
    // Returns the first entry whose name matches exactly, pilots included.
    if (entry->name == name) return entry.get();
  }
  return nullptr;
}

InventoryItem* RavenContainer::RavenEntry() const {
  for (const auto& entry : items) {
    // Returns the first raven entry, or null when there is none.
    if (entry->etype == "E_RAVEN") return entry.get();
  }
  return nullptr;
}

void RavenContainer::AttachList(ItemList* list) { AttachWith(list, true); }

void TankContainer::AttachList(ItemList* list) { AttachWith(list, true); }

bool RavenContainer::CanAdd(const InventoryItem& item) {
  if (item.etype == "E_RAVEN") {
    const InventoryItem* ravens = RavenEntry();
    // A raven is accepted while no raven entry exists or the entry holds fewer than 4 units.
    return !ravens || ravens->GetCount() < 4;
  }
  // Apart from ravens, only modules are accepted.
  if (item.kind != kModuleItem) return false;
  const int64_t assigned = assigned_ ? *assigned_ : 0;
  // TotalCount includes the raven entry's units. For example, with 2 assigned, 150 held and 52
  // offered: 202 <= 202, so it is accepted; 53 would be refused. With no assigned pointer, any
  // positive count is refused.
  if (int64_t(TotalCount()) + item.GetCount() <= 101 * assigned) return true;
  CampaignMessage("There is not enough space on the ravens assigned to this mission.");
  return false;
}

bool RavenContainer::CanRemove(const InventoryItem& item) {
  // A raven entry can give units only while it holds more than one.
  return item.etype != "E_RAVEN" || item.GetCount() > 1;
}

bool TankContainer::CanAdd(const InventoryItem& item) { return item.etype == "E_HTANK"; }

bool TankContainer::CanRemove(const InventoryItem&) {
  if (items.empty()) return true;
  // Only the first entry is compared. With 2 wanted, a count of 3 allows removal and a count of 2
  // refuses it.
  return items.front()->GetCount() > (wanted_ ? *wanted_ : 0);
}
