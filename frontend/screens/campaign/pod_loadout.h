// One of the squad's eight pod slots: the pod model, its pilot, the
// modules in its bays and what the mission lets the player change there.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/screens/campaign/item_container.h"

class ModuleCatalogue;

// Slot status values.
inline constexpr int32_t kSlotNotAvailable = 0;
inline constexpr int32_t kSlotLocked = 1;
inline constexpr int32_t kSlotEmpty = 2;
inline constexpr int32_t kSlotFull = 3;
inline constexpr int32_t kSlotMustHave = 4;

class PodLoadout : public ItemContainer {
 public:
  // Per-pod limits are looked up in the catalogue (none: no limit).
  explicit PodLoadout(const ModuleCatalogue* catalogue = nullptr) : catalogue_(catalogue) {
    missionRule_ = true;
  }
  ~PodLoadout() override {
    if (list_) DetachList();
  }

  // Modules only. A type already aboard gains exactly one unit; a new type
  // at most loadQuantity units, the passed item keeping its count.
  int32_t Add(InventoryItem& item) override;
  bool CanAdd(const InventoryItem& item) override;
  bool CanRemove(const InventoryItem&) override { return true; }
  // Rows read: pod model, pilot, then the modules by category and name.
  void AttachList(ItemList* list) override;
  void DetachList() override;

  // 6 bays for model 1, 10 for models 2 and 3, 0 for anything else.
  int32_t Bays() const;

  void SetStatus(int32_t s) { status = s; }
  int32_t Status() const { return status; }

  // The slot takes the item and applies its lock to it; what it held is
  // handed back, its row out of the list.
  std::unique_ptr<PilotItem> SetPilot(std::unique_ptr<PilotItem> pilot);
  std::unique_ptr<VehicleItem> SetVehicle(std::unique_ptr<VehicleItem> vehicle);
  // Null while locked; the row leaves the list but lives on.
  std::unique_ptr<PilotItem> TakePilot();
  std::unique_ptr<VehicleItem> TakeVehicle();
  void LockPilot();
  void UnlockPilot();
  void LockVehicle();
  void UnlockVehicle();
  PilotItem* Pilot() const { return pilot_.get(); }
  VehicleItem* Vehicle() const { return vehicle_.get(); }
  bool PilotLocked() const { return pilotLocked_; }
  bool VehicleLocked() const { return vehicleLocked_; }
  // One unit of the last module entry while more units are aboard than
  // the model has bays; else null.
  std::unique_ptr<InventoryItem> RemoveExcess();
  // Every module entry, handed out whole (locks and marks ignored), rows
  // destroyed.
  std::vector<std::unique_ptr<InventoryItem>> TakeAllModules();

  int32_t status = kSlotNotAvailable;
  int32_t model = 1;
  int32_t setFlag = 0;
  bool unique = false;

 private:
  // Takes a row out of the bound list without destroying it.
  void Unlist(InventoryItem* item) {
    if (list_ && item && item->row) list_->Remove(item->row);
  }
  void ListOnTop(InventoryItem* item) {
    if (list_ && item) InsertVehicleFirst(RowFor(*item));
  }

  const ModuleCatalogue* catalogue_;
  std::unique_ptr<PilotItem> pilot_;
  std::unique_ptr<VehicleItem> vehicle_;
  bool pilotLocked_ = false;
  bool vehicleLocked_ = false;
};
