// Containers bound to a list keep one row per visible item, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frontend/screens/campaign/item_container.h"
#include "frontend/screens/campaign/pod_loadout.h"

namespace {

// Records what a container does to its row: the bound item, how many updates arrived, the size set
// and whether it was destroyed.
struct FakeRow : ItemRow {
  InventoryItem* Item() const override { return item; }
  void SetItem(InventoryItem* i) override { item = i; }
  void ItemChanged() override { updates++; }
  void Resize(int32_t w, int32_t h) override {
    width = w;
    height = h;
  }
  void Destroy() override { destroyed = true; }
  InventoryItem* item = nullptr;
  int updates = 0;
  int32_t width = 0, height = 0;
  bool destroyed = false;
};

class RecordingList : public ItemList {
 public:
  // made owns every row ever created, while rows holds only the visible order. Each new row is
  // sized at creation.
  ItemRow* MakeRow(InventoryItem* item, int32_t w, int32_t h) override {
    made.push_back(std::make_unique<FakeRow>());
    made.back()->item = item;
    made.back()->Resize(w, h);
    return made.back().get();
  }
  // Only the visible list is emptied; the FakeRows stay owned by made, so pointers to them held by
  // items remain valid.
  void Clear() override { rows.clear(); }
  int32_t Count() const override { return int32_t(rows.size()); }
  ItemRow* RowAt(int32_t i) const override { return rows[size_t(i)]; }
  void Insert(ItemRow* row, int32_t at) override { rows.insert(rows.begin() + at, row); }
  void Remove(ItemRow* row) override { rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end()); }
  std::string names() const {
    std::string out;
    // A row with no item is shown as "?".
    for (ItemRow* r : rows) out += (out.empty() ? "" : " ") + (r->Item() ? r->Item()->name : "?");
    return out;
  }
  std::vector<ItemRow*> rows;
  std::vector<std::unique_ptr<FakeRow>> made;
};

ModuleItem rowModule(int32_t id, const char* name, int32_t category, int32_t count = 1) {
  return ModuleItem(id, category, name, "M_X", 10, false, false, 0, count, 10);
}

TEST(ItemRows, FirstRuleOrderUpdatesAndRemoval) {
  RecordingList list;
  ItemContainer c;
  c.AttachList(&list);
  // The list shows the defensive D first, then the explosives sorted by name, then the pilot. The
  // two A entries have different ids, so they stay as two rows.
  ModuleItem b = rowModule(1, "B", kCategoryExplosive), a = rowModule(2, "A", kCategoryExplosive),
             d = rowModule(3, "D", kCategoryDefensive), a2 = rowModule(4, "A", kCategoryExplosive);
  PilotItem p(0, kCategoryPilot, "Zed", 1, false, false, 1, 1, 1, 1, 1);
  for (InventoryItem* item : std::initializer_list<InventoryItem*>{&b, &p, &a, &d, &a2}) c.Add(*item);
  EXPECT_EQ(list.names(), "D A A B Zed");
  // At indexes the container in insertion order (b, p, a, d, a2), not the list order, so c.At(2)
  // is the first A.
  EXPECT_EQ(list.rows[1]->Item(), c.At(2));  // the first A stays before the second

  // The same id merges into B: its row gets an update instead of a new row being made.
  ModuleItem more = rowModule(1, "B", kCategoryExplosive, 2);
  c.Add(more);
  auto* rowB = static_cast<FakeRow*>(c.Find("B")->Row());
  EXPECT_EQ(rowB->updates, 1);
  c.Remove("B", 1);
  EXPECT_EQ(rowB->updates, 2);
  // A count of 0 removes the whole entry, which destroys its row and unbinds the item.
  c.Remove("B", 0);
  EXPECT_TRUE(rowB->destroyed);
  EXPECT_EQ(rowB->item, nullptr);
  EXPECT_EQ(list.names(), "D A A Zed");

  c.HideAll();
  EXPECT_EQ(list.Count(), 0);
  // ShowAll rebuilds the rows in the same sorted order.
  c.ShowAll();
  EXPECT_EQ(list.names(), "D A A Zed");
  c.HideCategories(kCategoryPilot);
  EXPECT_EQ(list.names(), "D A A");
  c.SetCellWidth(295);
  // Width 295 gives rows a height of 38.
  EXPECT_EQ(static_cast<FakeRow*>(list.rows[0])->height, 38);
  c.DetachList();
  // Once detached, items keep no row.
  EXPECT_EQ(c.At(0)->Row(), nullptr);
}

TEST(ItemRows, MissionContainersPutVehiclesFirst) {
  RecordingList list;
  int32_t ravensAssigned = 4;
  // The container reads the assigned raven count through the pointer it is given.
  RavenContainer ravens(&ravensAssigned);
  VehicleItem raven(6, kCategoryVehicle, "Raven", "E_RAVEN", 1, false, false, 2);
  ModuleItem m1 = rowModule(1, "Mines", kCategoryExplosive), m2 = rowModule(2, "Armour", kCategoryDefensive);
  ravens.Add(m1);
  ravens.Add(m2);
  ravens.Add(raven);
  ravens.AttachList(&list);
  // The vehicle is listed first even though it was added last, then Armour before Mines.
  EXPECT_EQ(list.names(), "Raven Armour Mines");
  // With the hidden value set to one category, the mission rule shows
  // every other category.
  ravens.HideCategories(kCategoryVehicle);
  EXPECT_EQ(list.names(), "Armour Mines");
}

TEST(ItemRows, PodListsModelPilotThenModules) {
  RecordingList list;
  PodLoadout pod;
  pod.model = 2;
  ModuleItem m1 = rowModule(1, "Mines", kCategoryExplosive), m2 = rowModule(2, "Armour", kCategoryDefensive);
  pod.Add(m1);
  pod.SetPilot(std::make_unique<PilotItem>(0, kCategoryPilot, "Ada", 1, false, false, 1, 1, 1, 1, 1));
  pod.SetVehicle(std::make_unique<VehicleItem>(3, kCategoryVehicle, "Mark II", "E_POD_MK2", 1, false,
                                               false, 1));
  // Rows are built from what the pod already holds: vehicle, then pilot, then modules.
  pod.AttachList(&list);
  EXPECT_EQ(list.names(), "Mark II Ada Mines");
  pod.Add(m2);
  EXPECT_EQ(list.names(), "Mark II Ada Armour Mines");
  ItemRow* pilotRow = pod.Pilot()->Row();
  auto taken = pod.TakePilot();
  ASSERT_TRUE(taken);
  EXPECT_EQ(list.names(), "Mark II Armour Mines");
  EXPECT_FALSE(static_cast<FakeRow*>(pilotRow)->destroyed);  // shown elsewhere next
  // SetVehicle hands back the old vehicle, and the new one takes the first row.
  auto old = pod.SetVehicle(std::make_unique<VehicleItem>(2, kCategoryVehicle, "Mark I",
                                                          "E_POD_MK1", 1, false, false, 1));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->name, "Mark II");
  EXPECT_EQ(list.names(), "Mark I Armour Mines");
  pod.DetachList();
  EXPECT_EQ(pod.Vehicle()->Row(), nullptr);
  // An item that goes takes its row with it.
  FakeRow loose;
  {
    ModuleItem temporary = rowModule(9, "Temp", kCategoryPower);
    temporary.SetRow(&loose);
    loose.item = &temporary;
  }
  EXPECT_TRUE(loose.destroyed);
  EXPECT_EQ(loose.item, nullptr);
}

}  // namespace
