// Everything the campaign owns between missions: modules, vehicles (pods,
// hover tanks, ravens) and pilots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ItemRow;

// Item kinds.
inline constexpr int32_t kPlainItem = 0;
inline constexpr int32_t kModuleItem = 1;
inline constexpr int32_t kVehicleItem = 2;
inline constexpr int32_t kPilotItem = 3;

// Item categories, one bit each.
inline constexpr int32_t kCategoryDefensive = 1;
inline constexpr int32_t kCategoryEnergy = 2;
inline constexpr int32_t kCategoryExplosive = 4;
inline constexpr int32_t kCategoryPower = 8;
inline constexpr int32_t kCategoryStandard = 16;
inline constexpr int32_t kCategoryVehicle = 32;
inline constexpr int32_t kCategoryPilot = 64;
inline constexpr int32_t kCategoryDefensive2 = 128;
inline constexpr int32_t kCategoryPower2 = 256;
inline constexpr int32_t kCategoryAll = 0x1FF;

// Unit counts never pass this, however many files add to them.
inline constexpr int32_t kMaxUnits = 0x7FFFFFFF;

class InventoryItem {
 public:
  InventoryItem(int32_t kind, int32_t id, int32_t category, const char* name, const char* etype,
                int32_t price, bool marked, bool held);
  // A copy has no row of its own.
  InventoryItem(const InventoryItem& other);
  InventoryItem& operator=(const InventoryItem&) = delete;
  // Clears the row's pointer to the item and destroys the row.
  virtual ~InventoryItem();

  // Shows the item in a row; the previous row forgets the item.
  void SetRow(ItemRow* newRow);
  ItemRow* Row() const { return row; }

  virtual bool IsEmpty() const { return false; }
  // Moves n units of other into this item (0, or more than other holds:
  // all of them); the number moved.
  virtual int32_t TakeFrom(InventoryItem&, int32_t) { return 0; }
  virtual int32_t GiveTo(InventoryItem&, int32_t) { return 0; }
  virtual int32_t GetCount() const { return 1; }
  virtual void SetCount(int32_t) {}

  bool IsPilot() const { return kind == kPilotItem; }

  const int32_t kind;  // fixed by the class
  int32_t id;
  std::string name;
  std::string etype;
  int32_t price;
  bool marked;
  int32_t category;
  bool held;
  ItemRow* row = nullptr;  // not owned
};

// Module and vehicle items hold a number of units.
class CountedItem : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsEmpty() const override { return count < 1; }
  int32_t TakeFrom(InventoryItem& other, int32_t n) override;
  int32_t GiveTo(InventoryItem& other, int32_t n) override;
  int32_t GetCount() const override { return count; }
  void SetCount(int32_t n) override { count = n; }

  int32_t count = 0;
};

class ModuleItem : public CountedItem {
 public:
  ModuleItem(int32_t id, int32_t category, const char* name, const char* etype, int32_t price,
             bool marked, bool held, int32_t catalogueValue, int32_t count, int32_t loadQuantity);
  int32_t catalogueValue;
  int32_t loadQuantity;
};

class VehicleItem : public CountedItem {
 public:
  VehicleItem(int32_t id, int32_t category, const char* name, const char* etype, int32_t price,
              bool marked, bool held, int32_t count);
};

class PilotItem : public InventoryItem {
 public:
  PilotItem(int32_t id, int32_t category, const char* name, double wageFactor, bool marked,
            bool held, int32_t bravery, int32_t gunnery, int32_t kills, int32_t maneuvering,
            int32_t sorties);
  // 8 x trunc((25 sorties + 10 (bravery + gunnery + kills + maneuvering))
  // x wageFactor / 10 + 0.5), kept within 32 bits; stored in price and wages.
  int32_t ComputeWages();
  // Bravery, gunnery and maneuvering each gain rand() % 4, capped at 100.
  void Train();

  int32_t bravery, gunnery, kills, maneuvering, sorties;
  int32_t wages = 0;
  double wageFactor;
};

// A copy of the item's class (by kind); null for an unknown kind.
std::unique_ptr<InventoryItem> CloneItem(const InventoryItem& item);

// Sum of two counts, kept within 0..kMaxUnits.
int32_t AddUnits(int64_t a, int64_t b);
