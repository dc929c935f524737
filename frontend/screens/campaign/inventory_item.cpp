/*
 * Builds and copies campaign items and moves units between them. Each item may be shown in one
 * ItemRow, which it unlinks and destroys when it is destroyed. CountedItem moves units through
 * AddUnits, so counts stay within 0..kMaxUnits, and reports how many actually moved. PilotItem
 * derives its price from its skills through ComputeWages, run again after Train. CloneItem copies
 * an item as the class its kind names.
 */
#include "frontend/screens/campaign/inventory_item.h"

#include <algorithm>
#include <cmath>

#include "client/util/random.h"
#include "frontend/screens/campaign/item_list.h"

InventoryItem::InventoryItem(int32_t kind_, int32_t id_, int32_t category_, const char* name_,
                             const char* etype_, int32_t price_, bool marked_, bool held_)
    : kind(kind_),
      id(id_),
      name(name_ ? name_ : ""),
      etype(etype_ ? etype_ : ""),
      price(price_),
      marked(marked_),
      category(category_),
      held(held_) {}

InventoryItem::InventoryItem(const InventoryItem& other)
    : kind(other.kind),
      id(other.id),
      name(other.name),
      etype(other.etype),
      price(other.price),
      marked(other.marked),
      category(other.category),
      held(other.held) {}

InventoryItem::~InventoryItem() {
  if (row) {
    row->SetItem(nullptr);
    row->Destroy();
  }
}

void InventoryItem::SetRow(ItemRow* newRow) {
  // Only a different old row is unlinked; setting the same row again keeps its link.
  if (row && row != newRow) row->SetItem(nullptr);
  row = newRow;
}

// The sum is taken in 64 bits first: 2,000,000,000 + 500,000,000 gives 2147483647, and a negative
// sum gives 0.
int32_t AddUnits(int64_t a, int64_t b) {
  return int32_t(std::clamp<int64_t>(a + b, 0, kMaxUnits));
}

// The amount moved is measured after clamping, so with count 2147483640 and other holding 20, only
// 7 move and other keeps 13. A plain or pilot item reports 1 and ignores SetCount, so taking from
// it adds one unit and leaves it unchanged.
int32_t CountedItem::TakeFrom(InventoryItem& other, int32_t n) {
  const int32_t held_ = other.GetCount();
  if (n <= 0 || n > held_) n = std::max(held_, 0);
  const int32_t before = count;
  count = AddUnits(count, n);
  const int32_t moved = count - before;
  other.SetCount(held_ - moved);
  return moved;
}

// The reverse move, measured the same way; giving to a plain or pilot item moves nothing, since
// its count reads 1 before and after.
int32_t CountedItem::GiveTo(InventoryItem& other, int32_t n) {
  if (n <= 0 || n > count) n = std::max(count, 0);
  const int32_t before = other.GetCount();
  other.SetCount(AddUnits(before, n));
  const int32_t moved = other.GetCount() - before;
  count -= moved;
  return moved;
}

ModuleItem::ModuleItem(int32_t id_, int32_t category_, const char* name_, const char* etype_,
                       int32_t price_, bool marked_, bool held_, int32_t catalogueValue_,
                       int32_t count_, int32_t loadQuantity_)
    : CountedItem(kModuleItem, id_, category_, name_, etype_, price_, marked_, held_),
      catalogueValue(catalogueValue_),
      loadQuantity(loadQuantity_) {
  // count belongs to CountedItem, so it can only be set in the body, after the inherited
  // constructor has run.
  count = count_;
}

VehicleItem::VehicleItem(int32_t id_, int32_t category_, const char* name_, const char* etype_,
                         int32_t price_, bool marked_, bool held_, int32_t count_)
    : CountedItem(kVehicleItem, id_, category_, name_, etype_, price_, marked_, held_) {
  count = count_;
}

PilotItem::PilotItem(int32_t id_, int32_t category_, const char* name_, double wageFactor_,
                     bool marked_, bool held_, int32_t bravery_, int32_t gunnery_, int32_t kills_,
                     int32_t maneuvering_, int32_t sorties_)
    : InventoryItem(kPilotItem, id_, category_, name_, "M_PILOT", 0, marked_, held_),
      bravery(bravery_),
      gunnery(gunnery_),
      kills(kills_),
      maneuvering(maneuvering_),
      sorties(sorties_),
      wageFactor(wageFactor_) {
  // Price is passed as 0 and set here from the skills.
  ComputeWages();
}

int32_t PilotItem::ComputeWages() {
  // With sorties 4, skills 50, 40, 2 and 30 and wageFactor 1: points 1320, base trunc(132.5) =
  // 132, wages 1056.
  const double points = 25.0 * sorties + 10.0 * (double(bravery) + gunnery + kills + maneuvering);
  double base = std::trunc(points * wageFactor * 0.1 + 0.5);
  // Values from a file may be anything: keep the product a 32-bit figure.
  if (!std::isfinite(base)) base = base > 0 ? 1e10 : 0;
  // The bound is INT32_MAX / 8, so multiplying by 8 cannot overflow; NaN becomes 0, and +infinity
  // ends at the bound.
  const double limit = double(INT32_MAX / 8);
  wages = 8 * int32_t(std::clamp(base, -limit, limit));
  price = wages;
  return wages;
}

void PilotItem::Train() {
  // Each of bravery, gunnery and maneuvering adds randomNext() % 4, summed in 64 bits and capped
  // at 100; kills and sorties are untouched, and wages then follow the new skills.
  auto grow = [](int32_t skill) {
    return int32_t(std::min<int64_t>(int64_t(skill) + randomNext() % 4, 100));
  };
  bravery = grow(bravery);
  gunnery = grow(gunnery);
  maneuvering = grow(maneuvering);
  ComputeWages();
}

std::unique_ptr<InventoryItem> CloneItem(const InventoryItem& item) {
  // The static_cast relies on kind matching the class, which each constructor fixes; an item of
  // any other kind yields null.
  switch (item.kind) {
    case kPlainItem:
      return std::make_unique<InventoryItem>(item);
    case kModuleItem:
      return std::make_unique<ModuleItem>(static_cast<const ModuleItem&>(item));
    case kVehicleItem:
      return std::make_unique<VehicleItem>(static_cast<const VehicleItem&>(item));
    case kPilotItem:
      return std::make_unique<PilotItem>(static_cast<const PilotItem&>(item));
    default:
      return nullptr;
  }
}
