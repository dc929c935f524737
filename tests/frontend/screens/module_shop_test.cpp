// The item row's mouse rules and the supplies screen's money.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/module_container.h"
#include "frontend/screens/module_shop.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/two_state_button.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace {

using screenstest::ScreensTest;

// Records the memos a row sends up.
class Recorder : public Gadget {
 public:
  Recorder() : Gadget("recorder") {}
  bool OnMemo(GadgetMemo& memo) override {
    seen.push_back(memo.ClassName());
    return true;
  }
  // Joins, in order, the names of the recorded memos that match one of up to three filters, so a
  // check sees only the memo kinds it cares about.
  std::string kinds(const char* only1, const char* only2 = "", const char* only3 = "") const {
    std::string out;
    for (const std::string& s : seen)
      if (s == only1 || s == only2 || s == only3) out += (out.empty() ? "" : " ") + s;
    return out;
  }
  std::vector<std::string> seen;
};

class RowTest : public ScreensTest {
 protected:
  // A Pulse Laser module priced at 1500 with a count of 3, the count its row is expected to show.
  ModuleItem module{1, kCategoryEnergy, "Pulse Laser", "M_LASER", 1500, false, false, 0, 3, 1};
};

// Each left click sends a ClickMemo. A click that comes within 250 ms of an unpaired click also
// sends a DblClickMemo. The second click, 200 ms after the first, pairs with it. The third, 10 ms
// later, finds its predecessor already paired and sends only a click.
TEST_F(RowTest, ClicksPairIntoDoubleClicksWithin250Ms) {
  auto* rec = put(fe->root, new Recorder, {0, 0, 300, 300});
  auto* row = put(rec, new ModuleContainer("Item", &module), {0, 0, 202, 20});
  row->Tick(1000);
  row->OnMouseDown(5, 5, 1);
  row->OnMouseUp(5, 5, 1);
  row->Tick(200);
  row->OnMouseDown(5, 5, 1);
  row->OnMouseUp(5, 5, 1);
  row->Tick(10);
  row->OnMouseDown(5, 5, 1);
  row->OnMouseUp(5, 5, 1);
  EXPECT_EQ(rec->kinds("ClickMemo", "DblClickMemo"), "ClickMemo ClickMemo DblClickMemo ClickMemo");
  // The right button asks for a description.
  rec->seen.clear();
  row->OnMouseDown(5, 5, 2);
  row->OnMouseUp(5, 5, 2);
  EXPECT_EQ(rec->kinds("ClickMemo", "DescribeMemo"), "ClickMemo DescribeMemo");
}

// A move of exactly 5 pixels on either axis starts no drag, while 6 does. A marked item never
// drags, even at 40,40. cursorMode is 1 only while dragging, and every mouse-up returns it to 0.
TEST_F(RowTest, DragStartsPastFivePixelsAndNeverForMarkedItems) {
  auto* rec = put(fe->root, new Recorder, {0, 0, 300, 300});
  auto* row = put(rec, new ModuleContainer("Item", &module), {0, 0, 202, 20});
  struct Case {
    int dx, dy;
    bool marked;
    bool drags;
  };
  for (const Case c : {Case{5, 0, false, false}, Case{0, -5, false, false}, Case{6, 0, false, true},
                       Case{0, -6, false, true}, Case{40, 40, true, false}}) {
    module.marked = c.marked;
    row->OnMouseDown(10, 10, 1);
    row->OnMouseMove(10 + c.dx, 10 + c.dy);
    EXPECT_EQ(bool(row->dragging), c.drags) << c.dx << "," << c.dy;
    EXPECT_EQ(fe->cursorMode, c.drags ? 1 : 0);
    row->OnMouseUp(10, 10, 1);
    EXPECT_EQ(fe->cursorMode, 0);
  }
}

// A pilot row shows no count. A module row shows its item's count and updates it on ItemChanged.
// The item points back at its row, and that pointer is cleared once the row is destroyed and
// flushed.
TEST_F(RowTest, CountFollowsTheItemAndPilotsHaveNone) {
  PilotItem pilot(0, kCategoryPilot, "Tomas Reed", 1.0, false, false, 50, 50, 0, 50, 0);
  auto* pilotRow = put(fe->root, new ModuleContainer("Item", &pilot), {0, 0, 202, 20});
  EXPECT_TRUE(pilotRow->countText.empty());
  auto* row = put(fe->root, new ModuleContainer("Item", &module), {0, 20, 202, 40});
  EXPECT_EQ(row->countText, "3");
  module.count = 8;
  row->ItemChanged();
  EXPECT_EQ(row->countText, "8");
  EXPECT_EQ(module.row, row);
  row->Destroy();
  pilotRow->Destroy();
  FlushDestroyedGadgets();
  EXPECT_EQ(module.row, nullptr);
}

class ShopTest : public ScreensTest {
 protected:
  // The script sets 10000 credits and fills market and storage. The shop is told it came from
  // screen 9, which is where Back returns.
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_TRUE(campaign->LoadCatalogue());
    // Market: lasers (1500), a Mark III pod (50000), missiles (3000, 4 a
    // batch); storage: shields (2500) and a Mark I pod (20000).
    const std::string script =
        "SET_MONEY=10000\nSET_MARKET_BEGIN\n0,5,1500\nE_POD_MK3,1,50000\n7,2,3000\n"
        "SET_MARKET_END\nSET_STORAGE_BEGIN\n6,2\nE_POD_MK1,1\nSET_STORAGE_END\n";
    campaign->ReadCampaignText(script.data(), script.size(), false);
    shop = new ModuleShop("ModuleShop", nullptr, 0);
    fe->root->AddChild(shop);
    shop->SetCameFrom(9);
  }
  int64_t total(ItemContainer& c) { return c.TotalCount(); }
  // Finds a list's row by item name by walking every entry. Entries that AsItemRow does not accept
  // as item rows are passed over.
  ModuleContainer* rowOf(ListBox* list, const char* name) {
    for (int32_t i = 0; i < list->ItemCount(); i++) {
      ModuleContainer* row = AsItemRow(list->ItemAt(i));
      if (row && row->item && row->item->name == name) return row;
    }
    return nullptr;
  }
  void select(ListBox* list, const char* name) {
    ModuleContainer* row = rowOf(list, name);
    ASSERT_NE(row, nullptr) << name;
    list->SelectIndex(list->IndexOf(row));
  }
  // Sends the double-click memo straight to the shop as if from the list, without going through a
  // row's click timing.
  void dblClick(ListBox* list) {
    DblClickMemo memo(list, 1);
    shop->OnMemo(memo);
  }
  // Presses the named row, drags it and lets go over a list.
  void drag(ListBox* from, const char* name, ListBox* to) {
    // Setting dragging and sending a move makes the shop take up the row as pending. The release
    // then lands 50 pixels into the target list's absolute rectangle.
    ModuleContainer* row = rowOf(from, name);
    ASSERT_NE(row, nullptr) << name;
    row->dragging = 1;
    MouseMoveMemo move(row, 1, 20, 10);
    shop->OnMemo(move);
    ASSERT_NE(shop->pending, nullptr);
    const ZVGRect r = to->AbsRect();
    MouseUpMemo up(shop, 1, r.left + 50, r.top + 50);
    shop->OnMemo(up);
  }
  ModuleShop* shop = nullptr;
};

// Buying takes 1500 and moves one laser from the market's 5 into storage. Selling pays two thirds
// of 1500, which is 1000. When storage's count falls to zero its row goes, and the market is back
// to 5.
TEST_F(ShopTest, DoubleClicksBuyAtThePriceAndSellAtTwoThirds) {
  shop->SelectTab(5);  // Energy
  select(shop->marketList, "Pulse Laser");
  dblClick(shop->marketList);
  EXPECT_EQ(campaign->Money(), 10000 - 1500);
  ASSERT_NE(campaign->Storage().Find("Pulse Laser"), nullptr);
  EXPECT_EQ(campaign->Storage().Find("Pulse Laser")->GetCount(), 1);
  EXPECT_EQ(campaign->Market().Find("Pulse Laser")->GetCount(), 4);
  EXPECT_EQ(std::string(shop->moneyLabel->GetText()), "$8500");
  select(shop->storageList, "Pulse Laser");
  dblClick(shop->storageList);
  EXPECT_EQ(campaign->Money(), 8500 + 1000);
  EXPECT_EQ(campaign->Storage().Find("Pulse Laser"), nullptr);
  EXPECT_EQ(campaign->Market().Find("Pulse Laser")->GetCount(), 5);
}

// Storage and the market hold one pilot of a name: a pilot whose name is
// taken on the other side stays where it was, and no money moves.
TEST_F(ShopTest, APilotWhoseNameIsTakenIsNeitherBoughtNorSold) {
  // Money is set by script here, so ChangeMoney(0) makes the shop recompute marking against the
  // new sum without changing it.
  const std::string pilots =
      "SET_MONEY=1000000\nADD_PILOT_TO_MARKET=Ann Vey,1,50,50,0,50,0,0,0\n"
      "ADD_PILOT_TO_STORAGE=Ann Vey,1,50,50,0,50,0,0,0\n";
  campaign->ReadCampaignText(pilots.data(), pilots.size(), false);
  shop->ChangeMoney(0);  // affordable now
  ASSERT_FALSE(campaign->Market().Find("Ann Vey")->marked);
  shop->SelectTab(4);  // Pilots
  const int32_t money = campaign->Money();
  select(shop->marketList, "Ann Vey");
  dblClick(shop->marketList);
  EXPECT_EQ(campaign->Money(), money);
  EXPECT_NE(campaign->Market().Find("Ann Vey"), nullptr);
  EXPECT_NE(campaign->Storage().Find("Ann Vey"), nullptr);
  select(shop->storageList, "Ann Vey");
  dblClick(shop->storageList);
  EXPECT_EQ(campaign->Money(), money);
  EXPECT_NE(campaign->Storage().Find("Ann Vey"), nullptr);
  drag(shop->marketList, "Ann Vey", shop->storageList);
  EXPECT_EQ(campaign->Money(), money);
  EXPECT_NE(campaign->Market().Find("Ann Vey"), nullptr);
  EXPECT_EQ(shop->pending, nullptr);
}

TEST_F(ShopTest, MarkingFollowsTheMoneyAndMarkedItemsCannotBeBought) {
  const auto marked = [this](const char* name) { return campaign->Market().Find(name)->marked; };
  EXPECT_TRUE(marked("Voran Pod Mark III"));
  EXPECT_FALSE(marked("Missile Rack"));
  shop->SelectTab(3);  // Pods
  select(shop->marketList, "Voran Pod Mark III");
  shop->Buy();
  EXPECT_EQ(campaign->Money(), 10000);
  // Buying missiles and lasers leaves 2000: the missiles (3000) are marked.
  shop->SelectTab(0);
  select(shop->marketList, "Missile Rack");
  shop->Buy();
  EXPECT_EQ(campaign->Storage().Find("Missile Rack")->GetCount(), 4);  // one batch
  shop->SelectTab(5);
  for (int i = 0; i < 3; i++) {
    select(shop->marketList, "Pulse Laser");
    shop->Buy();
  }
  EXPECT_EQ(campaign->Money(), 10000 - 3000 - 4500);
  EXPECT_TRUE(marked("Missile Rack"));
  EXPECT_FALSE(marked("Pulse Laser"));
  // Selling the pod (20000 -> 13333) unmarks them again.
  shop->SelectTab(3);
  select(shop->storageList, "Voran Pod Mark I");
  shop->Sell();
  EXPECT_EQ(campaign->Money(), 2500 + 13333);
  EXPECT_FALSE(marked("Missile Rack"));
  // The pod now on sale costs more than the squad has: it is marked at once.
  EXPECT_TRUE(marked("Voran Pod Mark I"));
}

// Dropping a row on its own list moves neither money nor units. Storage to market sells the shield
// at 2500 × 2 / 3 = 1666. Picking up a market row charges its 1500 at once. A release outside the
// lists, at 400,20, refunds it. The total unit count never changes.
TEST_F(ShopTest, DragsBackToTheSameListSettleExactly) {
  ItemContainer& market = campaign->Market();
  ItemContainer& storage = campaign->Storage();
  const int64_t units = total(market) + total(storage);
  shop->SelectTab(5);
  drag(shop->marketList, "Pulse Laser", shop->marketList);
  EXPECT_EQ(campaign->Money(), 10000);
  shop->SelectTab(1);  // Defences
  drag(shop->storageList, "Shield Booster", shop->storageList);
  EXPECT_EQ(campaign->Money(), 10000);
  EXPECT_EQ(total(market) + total(storage), units);
  // Across: storage to market sells.
  drag(shop->storageList, "Shield Booster", shop->marketList);
  EXPECT_EQ(campaign->Money(), 10000 + 1666);
  EXPECT_EQ(total(market) + total(storage), units);
  // Dropped anywhere else it goes back and the money with it.
  shop->SelectTab(5);
  ModuleContainer* row = rowOf(shop->marketList, "Pulse Laser");
  row->dragging = 1;
  MouseMoveMemo move(row, 1, 20, 10);
  shop->OnMemo(move);
  EXPECT_EQ(campaign->Money(), 11666 - 1500);
  // Back does nothing while carrying.
  clickOn(shop, "Back");
  EXPECT_NE(shop->pending, nullptr);
  MouseUpMemo up(shop, 1, 400, 20);
  shop->OnMemo(up);
  EXPECT_EQ(shop->pending, nullptr);
  EXPECT_EQ(campaign->Money(), 11666);
  EXPECT_EQ(total(market) + total(storage), units);
}

TEST_F(ShopTest, SellingTheLastRowSelectsTheNewLastRow) {
  // With two storage pods, selling the selected last row (index 1) leaves one row, and the
  // selection moves to index 0.
  shop->SelectTab(3);
  // Storage pods: the Mark I; buy nothing, add a second kind to storage.
  VehicleItem pod(3, kCategoryVehicle, "Voran Pod Mark II", "E_POD_MK2", 35000, false, false, 1);
  campaign->Storage().Add(pod);
  ASSERT_EQ(shop->storageList->ItemCount(), 2);
  shop->storageList->SelectIndex(1);
  shop->Sell();
  ASSERT_EQ(shop->storageList->ItemCount(), 1);
  EXPECT_EQ(shop->storageList->ListArea()->SelectedIndex(), 0);
}

// Tab 3 shows the one pod on each side. Tab 1 shows an empty market and the shield in storage.
// Back returns to screen 9 and unbinds the market from any list.
TEST_F(ShopTest, TabsFilterBothListsAndBackLeaves) {
  shop->SelectTab(3);
  EXPECT_EQ(shop->marketList->ItemCount(), 1);
  EXPECT_EQ(shop->storageList->ItemCount(), 1);
  EXPECT_TRUE(shop->tabs[3]->GetState());
  EXPECT_FALSE(shop->tabs[0]->GetState());
  shop->SelectTab(1);
  EXPECT_EQ(shop->marketList->ItemCount(), 0);
  EXPECT_EQ(rowOf(shop->storageList, "Shield Booster") != nullptr, true);
  clickOn(shop, "Back");
  EXPECT_EQ(switcher->state, 9);
  EXPECT_EQ(campaign->Market().List(), nullptr);
}

}  // namespace
