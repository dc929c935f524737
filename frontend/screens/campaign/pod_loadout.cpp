/*
 * Holds a pod's module entries as container items, while the pilot and the pod model live in their
 * own owned slots outside items and still get rows in the same list. After changes that insert
 * rows, the pilot and vehicle rows are unlisted and reinserted by the vehicle-first rule so they
 * stay above the modules. Locks set the held item's mark and make the Take calls refuse.
 */
#include "frontend/screens/campaign/pod_loadout.h"

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/module_catalogue.h"

int32_t PodLoadout::Bays() const {
  if (model == 1) return 6;
  if (model == 2 || model == 3) return 10;
  // Any other model is logged and gives no bays, so CanAdd refuses every module.
  CampaignTrace("Model number of Pod is incorrect!\n");
  return 0;
}

int32_t PodLoadout::Add(InventoryItem& item) {
  if (item.kind != kModuleItem) return 0;
  for (auto& entry : items) {
    if (entry->kind != item.kind || entry->id != item.id) continue;
    // An existing type gains exactly one unit. Any other result is logged but still returned.
    const int32_t moved = entry->TakeFrom(item, 1);
    if (moved != 1) CampaignTrace("Item wasn't really added to voranpod!\n");
    RowChanged(*entry);
    return moved;
  }
  // The kind was checked above, so the item is treated as a module.
  auto& module = static_cast<ModuleItem&>(item);
  // With count 5 and loadQuantity 2, the excess is 3: the base Add sees 2 units, and the 3 are
  // given back to the item afterwards.
  const int32_t excess = module.count > module.loadQuantity ? module.count - module.loadQuantity : 0;
  module.count -= excess;
  // The qualified base call still runs this class's CanAdd through the virtual gate.
  const int32_t added = ItemContainer::Add(module);
  module.count += excess;
  // The pilot and the pod model stay at the top of the list.
  Unlist(pilot_.get());
  Unlist(vehicle_.get());
  ListOnTop(pilot_.get());
  ListOnTop(vehicle_.get());
  return added;
}

bool PodLoadout::CanAdd(const InventoryItem& item) {
  const int32_t used = TotalCount();
  const int32_t bays = Bays();
  if (used >= bays) {
    // A pod already over its bays is logged, but is refused just like a full one.
    if (used > bays) CampaignTrace("Too many modules in voranpod MK%d, qty=%d\n", model, used);
    return false;
  }
  if (item.kind == kPilotItem || item.kind == kVehicleItem) return false;
  if (item.category == kCategoryDefensive2 || item.category == kCategoryPower) return false;
  for (const auto& entry : items) {
    if (entry->id != item.id) continue;
    const int32_t type = catalogue_ ? catalogue_->IdOf(entry->etype.c_str()) : -1;
    // A type missing from the catalogue, or no catalogue at all, means no per-pod limit.
    if (type < 1) return true;
    // A limit below 0 means none.
    const int32_t limit = catalogue_->Limit(type - 1);
    // With a limit of 2, an entry holding 2 units refuses a third.
    return limit < 0 || entry->GetCount() < limit;
  }
  return true;
}

std::unique_ptr<PilotItem> PodLoadout::SetPilot(std::unique_ptr<PilotItem> pilot) {
  // The old pilot's row only leaves the list. It goes back to the caller with the pilot.
  Unlist(pilot_.get());
  std::unique_ptr<PilotItem> old = std::move(pilot_);
  pilot_ = std::move(pilot);
  if (pilot_) {
    ListOnTop(pilot_.get());
    // The new pilot's mark follows the slot's lock.
    pilot_->marked = pilotLocked_;
  }
  return old;
}

std::unique_ptr<VehicleItem> PodLoadout::SetVehicle(std::unique_ptr<VehicleItem> vehicle) {
  Unlist(vehicle_.get());
  std::unique_ptr<VehicleItem> old = std::move(vehicle_);
  vehicle_ = std::move(vehicle);
  if (vehicle_) {
    ListOnTop(vehicle_.get());
    vehicle_->marked = vehicleLocked_;
  }
  return old;
}

std::unique_ptr<PilotItem> PodLoadout::TakePilot() {
  // A locked pilot stays in the slot and still shows.
  if (pilotLocked_) return nullptr;
  Unlist(pilot_.get());
  return std::move(pilot_);
}

std::unique_ptr<VehicleItem> PodLoadout::TakeVehicle() {
  if (vehicleLocked_) return nullptr;
  Unlist(vehicle_.get());
  return std::move(vehicle_);
}

void PodLoadout::AttachList(ItemList* list) {
  AttachWith(list, false);
  ListOnTop(pilot_.get());
  ListOnTop(vehicle_.get());
}

void PodLoadout::DetachList() {
  // The base DetachList walks only items, so the pilot and vehicle rows are dropped here.
  if (pilot_) DropRow(*pilot_);
  if (vehicle_) DropRow(*vehicle_);
  ItemContainer::DetachList();
}

void PodLoadout::LockPilot() {
  pilotLocked_ = true;
  if (pilot_) pilot_->marked = true;
}

void PodLoadout::UnlockPilot() {
  pilotLocked_ = false;
  if (pilot_) pilot_->marked = false;
}

void PodLoadout::LockVehicle() {
  vehicleLocked_ = true;
  if (vehicle_) vehicle_->marked = true;
}

void PodLoadout::UnlockVehicle() {
  vehicleLocked_ = false;
  if (vehicle_) vehicle_->marked = false;
}

std::unique_ptr<InventoryItem> PodLoadout::RemoveExcess() {
  if (items.empty() || TotalCount() <= Bays()) return nullptr;
  // The name is copied because Remove may delete the entry that owns it.
  const std::string name = items.back()->name;
  return Remove(name.c_str(), 1);
}

std::vector<std::unique_ptr<InventoryItem>> PodLoadout::TakeAllModules() {
  for (const auto& entry : items) DropRow(*entry);
  // The moved-from vector is cleared so items is surely empty. The index is then cleared too,
  // since it would point into the handed-out entries.
  std::vector<std::unique_ptr<InventoryItem>> taken = std::move(items);
  items.clear();
  ForgetIndex();
  return taken;
}
