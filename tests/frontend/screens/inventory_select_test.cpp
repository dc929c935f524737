// The arming screen: what may go where, and that no unit is ever lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/inventory_select.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/tab_bar.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace {

using screenstest::ScreensTest;

class ArmingTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    SetCampaignMessageHook([this](const char* t) { messages.push_back(t); });
    ASSERT_TRUE(campaign->LoadCatalogue());
    const std::string script = campaign_files::sampleCampaignScript();
    campaign->ReadCampaignText(script.data(), script.size(), false);
    screen = new INVENTORYSELECT("inventoryselect", nullptr, 0);
    fe->root->AddChild(screen);
  }
  void TearDown() override {
    SetCampaignMessageHook(nullptr);
    ScreensTest::TearDown();
  }
  // Every unit the squad owns outside the market, the one in transit too.
  int64_t units() const {
    int64_t n = campaign->Storage().TotalCount() + campaign->Ravens().TotalCount() +
                campaign->Tanks().TotalCount();
    for (int32_t i = 0; i < kPodSlots; i++) {
      const PodLoadout& slot = campaign->PodSlot(i);
      n += slot.TotalCount() + (slot.Pilot() ? 1 : 0) + (slot.Vehicle() ? slot.Vehicle()->count : 0);
    }
    if (screen->inTransit) n += screen->inTransit->IsPilot() ? 1 : screen->inTransit->GetCount();
    return n;
  }
  ModuleContainer* rowOf(ListBox* list, const char* name) {
    for (int32_t i = 0; i < list->ItemCount(); i++) {
      ModuleContainer* row = AsItemRow(list->ItemAt(i));
      if (row && row->item && row->item->name == name) return row;
    }
    return nullptr;
  }
  void showStorage(int32_t tab) {
    TabSelectMemo memo(screen->categoryTabs->tabs, tab, screen->categoryTabs->TabName(tab));
    screen->OnMemo(memo);
  }
  bool dblClick(ListBox* list, const char* name) {
    if (ModuleContainer* row = rowOf(list, name)) list->SelectIndex(list->IndexOf(row));
    else if (name) return false;
    DblClickMemo memo(list, 1);
    screen->OnMemo(memo);
    return true;
  }
  // Drags the named row and lets go at the middle of a gadget.
  bool dragTo(ListBox* from, const char* name, Gadget* onto) {
    ModuleContainer* row = rowOf(from, name);
    if (!row) return false;
    row->dragging = 1;
    MouseMoveMemo move(row, 1, 20, 10);
    screen->OnMemo(move);
    const ZVGRect r = onto->AbsRect();
    screen->DropAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
  }
  bool said(const std::string& text) const {
    for (const std::string& m : messages)
      if (m == text) return true;
    return false;
  }
  INVENTORYSELECT* screen = nullptr;
  std::vector<std::string> messages;
};

TEST_F(ArmingTest, OpensOnThePlayersPodWithTheUnitsOfTheMission) {
  screen->Open(14);
  EXPECT_EQ(screen->target, &campaign->PodSlot(0));
  ASSERT_NE(screen->podButtons[0], nullptr);
  EXPECT_EQ(screen->podButtons[0]->modelText, "MK2");
  EXPECT_EQ(screen->podButtons[0]->bays, 10);
  EXPECT_NE(screen->podButtons[1], nullptr);
  EXPECT_NE(screen->podButtons[2], nullptr);
  EXPECT_EQ(screen->podButtons[3], nullptr);
  EXPECT_EQ(screen->ravenList->ItemCount(), campaign->ravenCount);
  EXPECT_EQ(screen->tankList->ItemCount(), campaign->tankCount);
  // The load-out reads pod model, pilot, then the modules.
  ASSERT_GE(screen->loadoutList->ItemCount(), 3);
  EXPECT_EQ(AsItemRow(screen->loadoutList->ItemAt(0))->item->kind, kVehicleItem);
  EXPECT_TRUE(AsItemRow(screen->loadoutList->ItemAt(1))->item->IsPilot());
  // Storage starts on the units.
  for (int32_t i = 0; i < screen->storageList->ItemCount(); i++)
    EXPECT_EQ(AsItemRow(screen->storageList->ItemAt(i))->item->category, kCategoryVehicle);
}

TEST_F(ArmingTest, SelfArmingReachesOnlyThePlayersPodAndTheRavens) {
  campaign->canArm = 1;
  screen->Open(14);
  const int64_t before = units();
  screen->SelectPod(1);
  ASSERT_TRUE(dblClick(screen->loadoutList, "Repair Kit"));
  EXPECT_TRUE(said("The squad leader is responsible for arming this vehicle."));
  messages.clear();
  screen->SelectPod(0);
  showStorage(5);  // Standard
  ASSERT_TRUE(dblClick(screen->storageList, "Repair Kit"));
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(campaign->PodSlot(0).Find("Repair Kit"), nullptr);
  EXPECT_EQ(units(), before);
  // A second unit of a type the pod carries merges: its row shows the new count.
  const InventoryItem* kits = campaign->PodSlot(0).Find("Repair Kit");
  ASSERT_TRUE(dblClick(screen->storageList, "Repair Kit"));
  ModuleContainer* row = rowOf(screen->loadoutList, "Repair Kit");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->countText, std::to_string(kits->GetCount()));
  EXPECT_GE(kits->GetCount(), 2);
}

TEST_F(ArmingTest, TanksStopAtTheMissionsLimit) {
  VehicleItem tanks(5, kCategoryVehicle, "HoverTank", "E_HTANK", 12000, false, false, 3);
  campaign->Storage().Add(tanks);
  screen->Open(14);
  showStorage(0);
  for (int32_t limit : {0, 2}) {
    messages.clear();
    campaign->maxTanks = limit;
    campaign->tankCount = 2;
    const int64_t before = units();
    ASSERT_TRUE(dblClick(screen->storageList, "HoverTank"));
    EXPECT_TRUE(said(limit == 0 ? "No tanks may be taken on this mission."
                                : "No more tanks may be taken on this mission."));
    EXPECT_EQ(units(), before);
    EXPECT_EQ(screen->inTransit, nullptr);
  }
  // Below the limit the tank joins and gets its button.
  campaign->maxTanks = 5;
  const int32_t buttons = screen->tankList->ItemCount();
  ASSERT_TRUE(dblClick(screen->storageList, "HoverTank"));
  EXPECT_EQ(screen->tankList->ItemCount(), buttons + 1);
  EXPECT_EQ(screen->UnitView(), 2);
}

TEST_F(ArmingTest, ExchangingAFullMarkTwoForAMarkOneGivesTheExcessBack) {
  screen->Open(14);
  PodLoadout& slot = campaign->PodSlot(0);
  slot.UnlockVehicle();
  // Fill the Mark II to its ten bays.
  screen->SelectPod(0);
  ModuleItem crates(15, kCategoryStandard, "Supply Crate", "M_CRATE", 100, false, false, 1, 0, 10);
  crates.count = 10 - slot.TotalCount();
  slot.Add(crates);
  ASSERT_EQ(slot.TotalCount(), 10);
  const int64_t before = units();
  const int32_t mk2 = campaign->Storage().Find("Voran Pod Mark II")
                          ? campaign->Storage().Find("Voran Pod Mark II")->GetCount()
                          : 0;
  showStorage(0);
  ASSERT_TRUE(dblClick(screen->storageList, "Voran Pod Mark I"));
  EXPECT_EQ(slot.model, 1);
  EXPECT_EQ(slot.TotalCount(), 6);
  EXPECT_EQ(slot.Vehicle()->etype, "E_POD_MK1");
  EXPECT_EQ(campaign->Storage().Find("Voran Pod Mark II")->GetCount(), mk2 + 1);
  EXPECT_EQ(screen->podButtons[0]->modelText, "MK1");
  EXPECT_EQ(screen->podButtons[0]->bays, 6);
  EXPECT_EQ(units(), before);
}

TEST_F(ArmingTest, AModelOnAnEmptySlotNeedsAPilot) {
  campaign->canArm = 2;
  screen->Open(14);
  showStorage(1);  // Pilots: take them all out of storage first
  while (ModuleContainer* row = AsItemRow(screen->storageList->ItemAt(0))) {
    campaign->Storage().Remove(row->item->name.c_str(), 1);
  }
  showStorage(0);
  const int64_t before = units();
  screen->SelectPod(2);  // the empty slot
  ASSERT_TRUE(dblClick(screen->storageList, "Voran Pod Mark I"));
  EXPECT_TRUE(said("You do not have a pilot for this voranpod."));
  EXPECT_EQ(campaign->PodSlot(2).status, kSlotEmpty);
  EXPECT_EQ(units(), before);
  // With a pilot the slot is manned and full.
  PilotItem pilot(0, kCategoryPilot, "Ivo Holt", 1.0, false, false, 40, 40, 0, 40, 0);
  campaign->Storage().Add(pilot);
  ASSERT_TRUE(dblClick(screen->storageList, "Voran Pod Mark I"));
  EXPECT_EQ(campaign->PodSlot(2).status, kSlotFull);
  ASSERT_NE(campaign->PodSlot(2).Pilot(), nullptr);
  EXPECT_EQ(campaign->PodSlot(2).Pilot()->name, "Ivo Holt");
  EXPECT_EQ(screen->podButtons[2]->pilotText, "Ivo Holt");
  EXPECT_EQ(units(), before + 1);  // the pilot just hired
}

TEST_F(ArmingTest, RavensKeepTheirCargoRoom) {
  screen->Open(14);
  campaign->ravenCount = 2;
  // Fill the ravens to 150 units of cargo.
  ModuleItem crates(15, kCategoryStandard, "Supply Crate", "M_CRATE", 100, false, false, 1, 0, 1);
  crates.count = 150 - (campaign->Ravens().TotalCount() - 2);
  ASSERT_GT(campaign->Ravens().Add(crates), 0);
  ASSERT_TRUE(dblClick(screen->ravenList, nullptr));
  EXPECT_TRUE(said("Before unassigning this raven, you must first unload at least 50 items."));
}

// Double clicks and drops of every kind between every place: whatever the
// rules allow or refuse, the squad's units stay the same.
TEST_F(ArmingTest, NoMoveLosesOrMakesUnits) {
  screen->Open(9);  // a fresh set-up
  const int64_t total = units();
  struct Move {
    int32_t tab;          // storage tab, or -1
    const char* from;     // "S" storage, "L" load-out
    const char* item;
    const char* onto;     // "S", "L", "P0".."P2", "T", "R", "bg", or null for a double click
    int32_t pod;          // the pod selected first
  };
  const Move moves[] = {
      {5, "S", "Repair Kit", nullptr, 0},      {5, "S", "Repair Kit", "L", 0},
      {5, "S", "Repair Kit", "P1", 0},         {3, "S", "Missile Rack", "R", 0},
      {0, "S", "HoverTank", "T", 0},           {0, "S", "HoverTank", "bg", 0},
      {0, "S", "Raven", "bg", 0},              {0, "S", "Voran Pod Mark I", "P2", 0},
      {0, "S", "Voran Pod Mark I", "bg", 0},   {0, "S", "Voran Pod Mark II", nullptr, 0},
      {1, "S", "Tomas Reed", "P1", 1},         {1, "S", "Tomas Reed", "L", 0},
      {-1, "L", "Repair Kit", "S", 0},         {-1, "L", "Repair Kit", nullptr, 0},
      {-1, "L", "Pulse Laser", "bg", 0},       {6, "S", "Shield Booster", "L", 1},
      {6, "S", "Shield Booster", nullptr, 1},  {0, "S", "Voran Pod Mark I", "P1", 1},
  };
  for (const Move& m : moves) {
    screen->SelectPod(m.pod);
    if (m.tab >= 0) showStorage(m.tab);
    ListBox* from = m.from[0] == 'S' ? screen->storageList : screen->loadoutList;
    if (!m.onto) {
      dblClick(from, m.item);
    } else {
      Gadget* onto = screen;
      const std::string o = m.onto;
      if (o == "S") onto = screen->storageList;
      if (o == "L") onto = screen->loadoutList;
      if (o[0] == 'P' && screen->podButtons[o[1] - '0']) onto = screen->podButtons[o[1] - '0'];
      if (o == "T") onto = screen->tankList;
      if (o == "R") onto = screen->ravenList;
      if (onto->IsShown() || onto == screen) dragTo(from, m.item, onto);
    }
    EXPECT_EQ(screen->inTransit, nullptr) << m.item << " -> " << (m.onto ? m.onto : "dbl");
    EXPECT_EQ(units(), total) << m.item << " -> " << (m.onto ? m.onto : "dbl");
  }
  // Leaving the screen with something in transit puts it back first.
  showStorage(5);
  ModuleContainer* row = rowOf(screen->storageList, "Repair Kit");
  ASSERT_NE(row, nullptr);
  row->dragging = 1;
  MouseMoveMemo move(row, 1, 20, 10);
  screen->OnMemo(move);
  EXPECT_NE(screen->inTransit, nullptr);
  clickOn(screen, "Back");
  EXPECT_NE(screen->inTransit, nullptr) << "Back waits while an item is carried";
  screen->Destroy();
  FlushDestroyedGadgets();
  screen = nullptr;
  int64_t after = campaign->Storage().TotalCount() + campaign->Ravens().TotalCount() +
                  campaign->Tanks().TotalCount();
  for (int32_t i = 0; i < kPodSlots; i++) {
    const PodLoadout& slot = campaign->PodSlot(i);
    after += slot.TotalCount() + (slot.Pilot() ? 1 : 0) + (slot.Vehicle() ? slot.Vehicle()->count : 0);
  }
  EXPECT_EQ(after, total);
}

TEST_F(ArmingTest, APodDraggedOntoAnotherPodMovesThere) {
  campaign->canArm = 2;
  screen->Open(14);
  const int64_t before = units();
  auto dragPod = [&](int32_t from, int32_t onto) {
    VehicleSellectButton* b = screen->podButtons[from];
    ASSERT_NE(b, nullptr);
    b->dragging = 1;
    MouseMoveMemo move(b, 1, 20, 10);
    screen->OnMemo(move);
    ASSERT_NE(screen->inTransit, nullptr);
    const ZVGRect r = screen->podButtons[onto]->AbsRect();
    screen->DropAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  dragPod(1, 1);  // onto its own button: it stays
  ASSERT_NE(campaign->PodSlot(1).Vehicle(), nullptr);
  EXPECT_EQ(campaign->PodSlot(1).status, kSlotFull);
  dragPod(1, 2);  // onto the empty slot: manned from storage there
  EXPECT_TRUE(said("You do not have a pilot for this voranpod."));
  EXPECT_EQ(campaign->PodSlot(2).status, kSlotEmpty);
  ASSERT_NE(campaign->PodSlot(1).Vehicle(), nullptr) << "refused: back in its slot";
  PilotItem pilot(0, kCategoryPilot, "Ivo Holt", 1.0, false, false, 40, 40, 0, 40, 0);
  campaign->Storage().Add(pilot);
  dragPod(1, 2);
  EXPECT_EQ(campaign->PodSlot(2).status, kSlotFull);
  ASSERT_NE(campaign->PodSlot(2).Vehicle(), nullptr);
  EXPECT_EQ(campaign->PodSlot(2).Vehicle()->etype, "E_POD_MK1");
  EXPECT_EQ(campaign->PodSlot(1).status, kSlotEmpty) << "the slot it left is emptied";
  EXPECT_EQ(campaign->PodSlot(1).Vehicle(), nullptr);
  EXPECT_EQ(campaign->PodSlot(1).Pilot(), nullptr);
  EXPECT_EQ(screen->inTransit, nullptr);
  EXPECT_EQ(units(), before + 1);  // the pilot just hired
}

TEST_F(ArmingTest, ButtonsAndRightClicks) {
  screen->Open(14);
  clickOn(screen, "Launch");
  EXPECT_NE(switcher->state, 24) << "only a skirmish set-up launches from here";
  // Right click on a storage row describes it; on the player's own pilot
  // nothing opens; on a pod button its pod model.
  showStorage(0);
  ModuleContainer* row = AsItemRow(screen->storageList->ItemAt(0));
  ASSERT_NE(row, nullptr);
  DescribeMemo describe(row);
  screen->OnMemo(describe);
  EXPECT_NE(screen->FindChild("ItemDesc"), nullptr);
  screen->FindChild("ItemDesc")->Destroy();
  FlushDestroyedGadgets();
  ASSERT_GE(screen->loadoutList->ItemCount(), 2);
  ModuleContainer* own = AsItemRow(screen->loadoutList->ItemAt(1));
  ASSERT_TRUE(own && own->item && own->item->IsPilot());
  campaign->playerName = own->item->name;
  DescribeMemo self(own);
  screen->OnMemo(self);
  EXPECT_EQ(screen->FindChild("ItemDesc"), nullptr);
  MouseUpMemo right(screen->podButtons[0], 2, 5, 5);
  screen->OnMemo(right);
  ASSERT_NE(screen->FindChild("ItemDesc"), nullptr);
  // Buy leads to the shop; Launch in a skirmish set-up to the skirmish.
  clickOn(screen, "Buy");
  EXPECT_EQ(switcher->state, 10);
  screen->Open(9);
  clickOn(screen, "Launch");
  EXPECT_EQ(switcher->state, 24);
}

// "Back" from a skirmish set-up reads the mission's inventory again, which
// may replace storage while the screen shows it; the screen then works on
// the new storage and lets go of it cleanly.
TEST_F(ArmingTest, BackFromASkirmishSetUpKeepsTheScreenOnTheNewStorage) {
  const std::string inventory = campaign->InventoryFileName();
  ASSERT_FALSE(inventory.empty());
  dir.write(inventory, "SET_STORAGE_BEGIN\r\nM_REPAIR,3\r\nSET_STORAGE_END\r\n");
  for (int32_t mode : {9, 10, 34}) {
    SCOPED_TRACE(mode);
    screen->Open(mode);
    clickOn(screen, "Back");
    EXPECT_EQ(switcher->state, 9);
    EXPECT_EQ(screen->storage, &campaign->Storage());
    EXPECT_EQ(campaign->Storage().Find("Repair Kit")->GetCount(), 3);
  }
  screen->Destroy();
  FlushDestroyedGadgets();  // lets go of storage: under the sanitizer, no stale read
}

}  // namespace
