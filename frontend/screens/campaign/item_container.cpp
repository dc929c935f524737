#include "frontend/screens/campaign/item_container.h"

#include <algorithm>
#include <cstring>

#include "frontend/screens/campaign/campaign_log.h"

int32_t ItemContainer::Add(InventoryItem& item) {
  if (!CanAdd(item)) return 0;
  for (auto& entry : items) {
    if (entry->kind != item.kind || entry->id != item.id) continue;
    if (!item.IsPilot()) return entry->TakeFrom(item, 0);
    if (entry->name == item.name) {
      CampaignTrace("--> Error, duplicate names! '%s' - '%s'\n", entry->name.c_str(),
                    item.name.c_str());
      return 0;
    }
  }
  std::unique_ptr<InventoryItem> copy = CloneItem(item);
  if (!copy) return 0;
  const int32_t taken = copy->IsPilot() ? 1 : copy->GetCount();
  items.push_back(std::move(copy));
  return taken;
}

std::unique_ptr<InventoryItem> ItemContainer::Remove(const char* name, int32_t n) {
  if (!name) return nullptr;
  for (auto it = items.begin(); it != items.end(); ++it) {
    InventoryItem& entry = **it;
    if (entry.name != name || entry.marked || !CanRemove(entry)) continue;
    std::unique_ptr<InventoryItem> copy = CloneItem(entry);
    copy->SetCount(0);
    if (!entry.IsPilot()) {
      entry.GiveTo(*copy, n);
      if (!entry.IsEmpty()) return copy;
    }
    items.erase(it);
    return copy;
  }
  return nullptr;
}

void ItemContainer::SetCellWidth(int32_t width) {
  cellWidth = width;
  if (width == 295) cellHeight = 38;
  if (width == 139) cellHeight = 20;
}

int32_t ItemContainer::TotalCount() const {
  int64_t total = 0;
  for (const auto& entry : items) total = AddUnits(total, entry->GetCount());
  return int32_t(total);
}

InventoryItem* ItemContainer::Find(const char* name) const {
  if (!name) return nullptr;
  for (const auto& entry : items) {
    if (entry->name == name) return entry.get();
  }
  return nullptr;
}

InventoryItem* RavenContainer::RavenEntry() const {
  for (const auto& entry : items) {
    if (entry->etype == "E_RAVEN") return entry.get();
  }
  return nullptr;
}

bool RavenContainer::CanAdd(const InventoryItem& item) {
  if (item.etype == "E_RAVEN") {
    const InventoryItem* ravens = RavenEntry();
    return !ravens || ravens->GetCount() < 4;
  }
  if (item.kind != kModuleItem) return false;
  const int64_t assigned = assigned_ ? *assigned_ : 0;
  if (int64_t(TotalCount()) + item.GetCount() <= 101 * assigned) return true;
  CampaignMessage("There is not enough space on the ravens assigned to this mission.");
  return false;
}

bool RavenContainer::CanRemove(const InventoryItem& item) {
  return item.etype != "E_RAVEN" || item.GetCount() > 1;
}

bool TankContainer::CanAdd(const InventoryItem& item) { return item.etype == "E_HTANK"; }

bool TankContainer::CanRemove(const InventoryItem&) {
  if (items.empty()) return true;
  return items.front()->GetCount() > (wanted_ ? *wanted_ : 0);
}
