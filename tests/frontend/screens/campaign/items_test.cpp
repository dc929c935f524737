/*
 * Tests the campaign inventory items and their containers with no list attached. It covers pilot
 * wages and training, merging and removal in ItemContainer, the limits kept by RavenContainer and
 * TankContainer, category masks and cell heights, and pod loadouts. The pod tests parse the sample
 * Modules.dat text into a ModuleCatalogue and copy prototypes from it by 1-based id, so each
 * copy's count and load quantity can be changed without touching the catalogue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/util/random.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/item_container.h"
#include "frontend/screens/campaign/module_catalogue.h"
#include "frontend/screens/campaign/pod_loadout.h"
#include "tools/campaign_files/campaign_files.h"

namespace {

// Defaults to a load quantity of 10 and the explosive category.
ModuleItem module(int32_t id, const char* name, int32_t count, int32_t loadQuantity = 10,
                  int32_t category = kCategoryExplosive) {
  return ModuleItem(id, category, name, "M_TEST", 100, false, false, 0, count, loadQuantity);
}

PilotItem pilot(const char* name) {
  return PilotItem(0, kCategoryPilot, name, 1.0, false, false, 50, 50, 0, 50, 0);
}

TEST(Items, PilotWagesAndTraining) {
  PilotItem p = pilot("Kell");
  EXPECT_EQ(p.wages, 1200);
  // A new pilot's price equals its wages.
  EXPECT_EQ(p.price, 1200);
  // A fixed seed makes the random gains in Train repeatable. Bravery 99 checks the cap of 100, and
  // gunnery may rise by at most 3.
  randomSeed(7);
  p.bravery = 99;
  p.Train();
  EXPECT_LE(p.bravery, 100);
  EXPECT_GE(p.gunnery, 50);
  EXPECT_LE(p.gunnery, 53);
  // After training, wages are recomputed from the three skills with the same formula.
  EXPECT_EQ(p.wages, 8 * int32_t(std::trunc((10.0 * (p.bravery + p.gunnery + p.maneuvering)) * 0.1 + 0.5)));
  // Figures from a file cannot push the wages past 32 bits.
  PilotItem huge(0, kCategoryPilot, "x", 1e300, false, false, 100, 100, 0x7FFFFFFF, 100, 100);
  EXPECT_GT(huge.wages, 0);
}

TEST(Containers, AddMergesByKindAndIdAndPilotsByName) {
  ItemContainer c;
  ModuleItem five = module(7, "Rack", 5);
  ModuleItem three = module(7, "Rack", 3);
  // Add returns the number of units taken and empties the merged item, so three's count drops to
  // 0.
  EXPECT_EQ(c.Add(five), 5);
  EXPECT_EQ(c.Add(three), 3);
  EXPECT_EQ(three.count, 0);
  ASSERT_EQ(c.Size(), 1u);
  EXPECT_EQ(c.At(0)->GetCount(), 8);

  PilotItem a = pilot("Ada"), b = pilot("Bo"), again = pilot("Ada");
  EXPECT_EQ(c.Add(a), 1);
  EXPECT_EQ(c.Add(b), 1);
  // Pilots merge by name: a second "Ada" is refused and adds nothing.
  EXPECT_EQ(c.Add(again), 0);
  EXPECT_EQ(c.Size(), 3u);
}

TEST(Containers, RemoveTakesUnitsOrTheWholeEntry) {
  ItemContainer c;
  ModuleItem eight = module(7, "Rack", 8);
  c.Add(eight);
  // Remove gives back a new item holding the units taken.
  auto two = c.Remove("Rack", 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->GetCount(), 2);
  EXPECT_EQ(c.At(0)->GetCount(), 6);
  // A count of 0, or one larger than the stack, takes the whole entry and leaves the container
  // empty.
  for (int32_t n : {0, 99}) {
    ItemContainer d;
    ModuleItem six = module(7, "Rack", 6);
    d.Add(six);
    auto all = d.Remove("Rack", n);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetCount(), 6);
    EXPECT_TRUE(d.Empty());
  }
  PilotItem p = pilot("Ada");
  c.Add(p);
  // A pilot always leaves whole, whatever count is asked for.
  auto whole = c.Remove("Ada", 5);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->IsPilot());
  EXPECT_EQ(c.Find("Ada"), nullptr);
  c.At(0)->marked = true;
  // A marked entry cannot be removed, and an unknown name gives nullptr too.
  EXPECT_EQ(c.Remove("Rack", 1), nullptr);
  EXPECT_EQ(c.Remove("Nothing", 1), nullptr);
}

TEST(Containers, RavenCargoLimitsAndMessage) {
  std::vector<std::string> messages;
  // The hook collects every message the containers send.
  SetCampaignMessageHook([&](const char* t) { messages.push_back(t); });
  int32_t assigned = 2;
  RavenContainer ravens(&assigned);
  VehicleItem two(6, kCategoryVehicle, "Raven", "E_RAVEN", 0, false, false, 2);
  EXPECT_EQ(ravens.Add(two), 2);
  ModuleItem cargo = module(1, "Laser", 200);
  EXPECT_EQ(ravens.Add(cargo), 200);  // 202 in all
  ModuleItem one = module(1, "Laser", 1);
  // The full cargo refuses one more unit and sends exactly one message.
  EXPECT_EQ(ravens.Add(one), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "There is not enough space on the ravens assigned to this mission.");
  PilotItem p = pilot("Ada");
  EXPECT_EQ(ravens.Add(p), 0);
  EXPECT_EQ(messages.size(), 1u);  // refused without a word

  VehicleItem more(6, kCategoryVehicle, "Raven", "E_RAVEN", 0, false, false, 2);
  EXPECT_EQ(ravens.Add(more), 2);  // 4 now
  VehicleItem fifth(6, kCategoryVehicle, "Raven", "E_RAVEN", 0, false, false, 1);
  // A fifth raven is refused.
  EXPECT_EQ(ravens.Add(fifth), 0);
  EXPECT_TRUE(ravens.Remove("Raven", 3));
  // Removing 3 of the 4 ravens works, but the last one cannot be removed.
  EXPECT_EQ(ravens.Remove("Raven", 1), nullptr);  // the last raven stays
  SetCampaignMessageHook(nullptr);
}

TEST(Containers, TanksKeepTheMissionsNumber) {
  int32_t wanted = 2;
  TankContainer tanks(&wanted);
  VehicleItem pod(2, kCategoryVehicle, "Pod", "E_POD_MK1", 0, false, false, 1);
  // A vehicle that is not a tank is refused.
  EXPECT_EQ(tanks.Add(pod), 0);
  VehicleItem three(5, kCategoryVehicle, "HoverTank", "E_HTANK", 0, false, false, 3);
  EXPECT_EQ(tanks.Add(three), 3);
  EXPECT_TRUE(tanks.Remove("HoverTank", 1));
  // A second removal would leave fewer than the 2 tanks wanted, so it gives nullptr.
  EXPECT_EQ(tanks.Remove("HoverTank", 1), nullptr);
}

TEST(Containers, CategoryMaskAndCellSizes) {
  ItemContainer c;
  c.HideAll();
  EXPECT_EQ(c.HiddenCategories(), kCategoryAll);
  // Bits outside kCategoryAll, such as 0x4000, are ignored, and HideCategories(0xFFFF) is clipped
  // to kCategoryAll.
  c.ShowCategories(kCategoryPilot | 0x4000);
  EXPECT_EQ(c.HiddenCategories(), kCategoryAll & ~kCategoryPilot);
  c.ShowAll();
  c.HideCategories(0xFFFF);
  EXPECT_EQ(c.HiddenCategories(), kCategoryAll);
  c.SetCellWidth(295);
  EXPECT_EQ(c.CellHeight(), 38);
  // Widths of 139 and 100 both give a height of 20.
  c.SetCellWidth(139);
  EXPECT_EQ(c.CellHeight(), 20);
  c.SetCellWidth(100);
  EXPECT_EQ(c.CellHeight(), 20);
}

class PodTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string text = campaign_files::modulesDat(campaign_files::sampleModuleTypes());
    catalogue.Parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  ModuleItem typeItem(int32_t id, int32_t count) {
    // Prototype indexes start at 0, one below the module id. The item is copied so later changes
    // leave the catalogue alone.
    auto& proto = static_cast<ModuleItem&>(*catalogue.Prototype(id - 1));
    ModuleItem item = proto;
    item.count = count;
    return item;
  }
  ModuleCatalogue catalogue;
};

TEST_F(PodTest, BaysByModelAndExcessGivenBack) {
  PodLoadout pod(&catalogue);
  pod.model = 2;
  ModuleItem repairs = typeItem(10, 4);  // load quantity 1: one unit per Add
  // Four single units plus five lasers make 9. Adding the lasers leaves the passed item's count
  // unchanged.
  for (int i = 0; i < 4; i++) pod.Add(repairs);
  ModuleItem lasers = typeItem(1, 5);
  lasers.loadQuantity = 5;
  EXPECT_EQ(pod.Add(lasers), 5);
  EXPECT_EQ(lasers.count, 5);  // the passed item keeps its count
  EXPECT_EQ(pod.TotalCount(), 9);
  // A model 1 pod holds fewer units, so RemoveExcess hands back one laser at a time. Three come
  // back, leaving 6 units.
  pod.model = 1;
  int32_t returned = 0;
  while (auto unit = pod.RemoveExcess()) {
    EXPECT_EQ(unit->GetCount(), 1);
    EXPECT_EQ(unit->name, "Pulse Laser");
    returned++;
  }
  EXPECT_EQ(returned, 3);
  ModuleItem another = typeItem(14, 1);
  EXPECT_FALSE(pod.CanAdd(another));  // six bays full
  pod.model = 7;
  // Model 7 has no bays.
  EXPECT_EQ(pod.Bays(), 0);
}

TEST_F(PodTest, AddingMovesLoadQuantityThenOneUnit) {
  PodLoadout pod(&catalogue);
  pod.model = 2;
  ModuleItem eight = typeItem(1, 8);
  eight.loadQuantity = 5;
  // The first Add takes the load quantity of 5 without lowering eight's count; the next Add takes
  // a single unit and lowers the count to 7.
  EXPECT_EQ(pod.Add(eight), 5);
  EXPECT_EQ(eight.count, 8);
  EXPECT_EQ(pod.Add(eight), 1);
  EXPECT_EQ(eight.count, 7);
  EXPECT_EQ(pod.At(0)->GetCount(), 6);
}

TEST_F(PodTest, CanAddRefusesWrongKindsAndThePerPodLimit) {
  PodLoadout pod(&catalogue);
  pod.model = 2;
  // The shields may appear at most twice in one pod, so a third unit is refused.
  ModuleItem shields = typeItem(7, 1);  // limit 2
  EXPECT_TRUE(pod.CanAdd(shields));
  pod.Add(shields);
  shields.count = 1;
  pod.Add(shields);
  shields.count = 1;
  EXPECT_FALSE(pod.CanAdd(shields));
  PilotItem p = pilot("Ada");
  VehicleItem v(2, kCategoryVehicle, "Pod", "E_POD_MK1", 0, false, false, 1);
  EXPECT_FALSE(pod.CanAdd(p));
  EXPECT_FALSE(pod.CanAdd(v));
  EXPECT_EQ(pod.Add(p), 0);
  EXPECT_EQ(pod.Add(v), 0);
  ModuleItem power = typeItem(9, 1);
  ModuleItem armour = typeItem(12, 1);
  // The power and armour modules are refused as well in this model 2 pod.
  EXPECT_FALSE(pod.CanAdd(power));
  EXPECT_FALSE(pod.CanAdd(armour));
  // A limit below 0 is no limit.
  ModuleCatalogue open;
  // The limit of -1 means no limit, so all five units are accepted.
  campaign_files::ModuleType free{1, "Free", "M_FREE", 1, 1, 'S', -1, 0, ""};
  const std::string line = campaign_files::modulesDat({free});
  open.Parse({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
  PodLoadout roomy(&open);
  roomy.model = 2;
  ModuleItem one = static_cast<ModuleItem&>(*open.Prototype(0));
  for (int i = 0; i < 5; i++) {
    EXPECT_TRUE(roomy.CanAdd(one));
    one.count = 1;
    roomy.Add(one);
  }
  EXPECT_EQ(roomy.TotalCount(), 5);
  // A type the catalogue does not know has no limit to look up.
  PodLoadout bare(nullptr);
  bare.model = 1;
  ModuleItem odd = module(99, "Odd", 1);
  bare.Add(odd);
  odd.count = 1;
  EXPECT_TRUE(bare.CanAdd(odd));
}

TEST_F(PodTest, LockedPilotAndVehicleStay) {
  PodLoadout pod(&catalogue);
  pod.SetPilot(std::make_unique<PilotItem>(pilot("Ada")));
  // Locking marks the pilot, and TakePilot gives nullptr while the lock holds. Unlocking clears
  // the mark.
  pod.LockPilot();
  EXPECT_TRUE(pod.Pilot()->marked);
  EXPECT_EQ(pod.TakePilot(), nullptr);
  pod.UnlockPilot();
  auto taken = pod.TakePilot();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(taken->marked);
  EXPECT_EQ(pod.Pilot(), nullptr);
  // Locking before SetVehicle marks the vehicle set afterwards.
  pod.LockVehicle();
  pod.SetVehicle(std::make_unique<VehicleItem>(2, kCategoryVehicle, "Pod", "E_POD_MK1", 0, false,
                                               false, 1));
  EXPECT_TRUE(pod.Vehicle()->marked);
  EXPECT_EQ(pod.TakeVehicle(), nullptr);
}

}  // namespace
