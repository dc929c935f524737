/*
 * Runs the shop screen, with the market list ("WareHouse") and the storage list ("InventoryBS")
 * bound to the campaign's market and storage containers. An item is traded by button, by double
 * click or by dragging. The taken units are held in pending, while origin records where they came
 * from (0 market, 1 storage, -1 neither), and the money has already moved. PutInMarket and
 * PutInStorage then add pending to its target and undo the trade if that container refuses it.
 * Tabs filter both containers by category bitmask. Back shows every category again, detaches the
 * lists and switches screen.
 */
#include "frontend/screens/module_shop.h"

#include <cstdio>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/description_window.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/two_state_button.h"
#include "platform/os/path.h"

namespace {

// categories is a bitmask handed to ShowCategories; a tab can cover two categories.
struct TabPlace {
  const char* name;
  const char* normal;
  const char* pressed;
  int32_t x;
  int32_t categories;
};
// In the screen's tab order; the x positions run left to right in another.
constexpr TabPlace kTabs[ModuleShop::kTabCount] = {
    {"Explosives", "explosive.bmp", "explosive push.bmp", 23, kCategoryExplosive},
    {"Defences", "defense.bmp", "defense push.bmp", 241, kCategoryDefensive | kCategoryDefensive2},
    {"Power", "tower.bmp", "tower push.bmp", 350, kCategoryPower | kCategoryPower2},
    {"Pods", "unit.bmp", "unit push.bmp", 677, kCategoryVehicle},
    {"Pilots", "pilot.bmp", "pilot push.bmp", 568, kCategoryPilot},
    {"Energy", "energy.bmp", "energy push.bmp", 132, kCategoryEnergy},
    {"Basic", "basic.bmp", "basic push.bmp", 459, kCategoryStandard},
};

constexpr int32_t kMoneyTop = 24;

// A picture button, or a labelled face when the world has no picture.
template <class B>
B* pictureButton(const char* name, const char* normal, const char* pressed, int32_t x, int32_t y) {
  B* b;
  if (DataFileExists(normal)) {
    b = new B(name, nullptr, normal, DataFileExists(pressed) ? pressed : normal);
    b->AutoSize();
  } else {
    b = new B(name, name);
    b->SetSize(100, 30);
  }
  b->MoveTo(x, y);
  b->Show(true);
  return b;
}

ListBox* itemList(const char* name, int32_t x) {
  auto* list = new ListBox(name, 311, 380);
  list->MoveTo(x, 73);
  list->SetTextColor(0xD26464);   // (100, 100, 210), red in the low byte
  list->SetHiliteColor(0x6E0000);  // (0, 0, 110)
  list->SetItemHeight(38);
  list->Show(true);
  return list;
}

// The carried item's picture leaves the pointer.
void endDrag() {
  if (FrontEndApp* fe = GetFrontEnd()) fe->SetCursorMode(0);
}

bool named(const Gadget* g, const char* name) {
  return g && g->Name() && platform::equalsIgnoreCase(g->Name(), name);
}

// The list box at a screen point, or null.
ListBox* listAt(int32_t x, int32_t y) {
  Gadget* root = GetRootGadget();
  // The hit gadget may be a row inside the list, so parents are walked until a ListBox is found.
  for (Gadget* g = root ? root->HitTest(x, y) : nullptr; g; g = g->parent) {
    if (g->IsA(ListBox::kClassName)) return static_cast<ListBox*>(g);
  }
  return nullptr;
}

}  // namespace

const char* const ModuleShop::kClassName = "ModuleShop";

ModuleShop::ModuleShop(const char* name, const char* image, int32_t flag) : StaticBitmap(name) {
  (void)flag;
  // The shop's own picture; the one it is opened with when that is missing.
  if (DataFileExists("supplies.bmp")) {
    SetImage("supplies.bmp", false);
  } else if (image && DataFileExists(image)) {
    SetImage(image, false);
  }
  MoveTo(0, 0);
  SetSize(800, 600);
  back = pictureButton<Button>("Back", "exit.bmp", "exit push.bmp", 21, 16);
  buy = pictureButton<Button>("Buy", "buy.bmp", "buy push.bmp", 356, 138);
  sell = pictureButton<Button>("Sell", "sell.bmp", "sell push.bmp", 356, 262);
  AddChild(back);
  AddChild(buy);
  AddChild(sell);
  moneyLabel = new StaticText("ModuleName", "");
  moneyLabel->SetFontByName("helv22b.fnt");
  moneyLabel->SetColorRGB(100, 255, 100);
  moneyLabel->MoveTo(700, kMoneyTop);
  moneyLabel->SetSize(80, 25);
  moneyLabel->Show(true);
  AddChild(moneyLabel);
  for (int32_t i = 0; i < kTabCount; i++) {
    const TabPlace& t = kTabs[i];
    tabs[i] = pictureButton<TwoStateButton>(t.name, t.normal, t.pressed, t.x, 519);
    AddChild(tabs[i]);
  }
  marketList = itemList("WareHouse", 24);
  storageList = itemList("InventoryBS", 464);
  AddChild(marketList);
  AddChild(storageList);
  marketItems_.SetBox(marketList);
  storageItems_.SetBox(storageList);
  if (CampaignState* c = gCampaign) {
    // The catalogue is loaded before the market and storage are taken. A cell width of 295 gives
    // rows the shop layout that draws prices.
    c->LoadCatalogue();
    market = &c->Market();
    storage = &c->Storage();
    market->SetCellWidth(295);
    storage->SetCellWidth(295);
    market->AttachList(&marketItems_);
    storage->AttachList(&storageItems_);
  }
  // Changing money by 0 leaves the funds alone but draws the money label and marks unaffordable
  // items.
  ChangeMoney(0);
  SelectTab(0);
  Show(true);
}

ModuleShop::~ModuleShop() {
  // Units carried when the screen goes return to where they came from.
  ReturnPending();
  detachLists();
}

bool ModuleShop::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* ModuleShop::ClassName() const { return kClassName; }

int32_t ModuleShop::SaleCredit(const InventoryItem& item) {
  // The product is taken in 64 bits, then truncated. Example: price 100 gives 66.
  return int32_t(int64_t(item.price) * 2 / 3);
}

void ModuleShop::detachLists() {
  // Each container is detached only if it is still bound to this screen's adapter, so a list
  // attached elsewhere is left alone.
  if (market && market->List() == &marketItems_) market->DetachList();
  if (storage && storage->List() == &storageItems_) storage->DetachList();
}

void ModuleShop::showMoney() {
  if (!moneyLabel) return;
  char text[24];
  std::snprintf(text, sizeof text, "$%d", gCampaign ? gCampaign->Money() : 0);
  // The label is right-aligned at x 775 and invalidated before and after moving, so both the old
  // and the new extent repaint. Example: text 40 px wide moves to x 735 with width 45.
  const int32_t width = moneyLabel->font.TextWidth(text);
  moneyLabel->Invalidate();
  moneyLabel->SetText(text);
  moneyLabel->MoveTo(775 - width, kMoneyTop);
  moneyLabel->SetSize(width + 5, 25);
  moneyLabel->Invalidate();
}

void MarkUnaffordable(ItemContainer& market, int32_t money, void (*changed)(InventoryItem&)) {
  for (const auto& entry : market.Items()) {
    // An item is marked only when its price exceeds the money; an equal price stays affordable.
    // The callback runs only for items whose mark changed.
    const bool marked = entry->price > money;
    if (entry->marked == marked) continue;
    entry->marked = marked;
    if (changed) changed(*entry);
  }
}

void ModuleShop::markUnaffordable() {
  if (!market || !gCampaign) return;
  MarkUnaffordable(*market, gCampaign->Money(), [](InventoryItem& item) {
    if (item.row) static_cast<ModuleContainer*>(item.row)->Invalidate();
  });
}

void ModuleShop::ChangeMoney(int32_t delta) {
  if (CampaignState* c = gCampaign) {
    c->SetMoney(int64_t(c->Money()) + delta);
    CampaignTrace("Money: (ModuleShop::ChangeMoney() Adding %d credits.  Current credits: %d\n",
                  delta, c->Money());
  }
  showMoney();
  markUnaffordable();
  Invalidate();
}

std::unique_ptr<InventoryItem> ModuleShop::TakeSelected(ListBox* list, ItemContainer& from) {
  ModuleContainer* row = list ? AsItemRow(list->SelectedItem()) : nullptr;
  if (!row || !row->item) return nullptr;
  const InventoryItem& item = *row->item;
  int32_t units = 1;
  if (item.kind == kModuleItem) {
    // A module moves in batches of its load quantity, read from the catalogue prototype at id - 1,
    // or from the item itself when no module prototype exists. A quantity of 0 or less counts as
    // 1, and other kinds move one at a time.
    const InventoryItem* type = gCampaign ? gCampaign->catalogue.Prototype(item.id - 1) : nullptr;
    const auto& module = static_cast<const ModuleItem&>(
        type && type->kind == kModuleItem ? *type : item);
    units = module.loadQuantity > 0 ? module.loadQuantity : 1;
  }
  return from.Remove(item.name.c_str(), units);
}

// A container may refuse what is put into it (a pilot whose name it
// already holds); the trade is then undone: the item goes back where it
// came from and the money moves back.
void ModuleShop::PutInMarket() {
  if (!pending) return;
  // Origin 0 means the item was dragged out of the market and dropped back, so the price charged
  // when it was taken is refunded.
  if (origin == 0) ChangeMoney(pending->price);
  // Origin 1 or -1 counts as a sale; only then does a refusal credit back the sale and restore the
  // item to storage.
  const bool sold = origin != 0;
  if (!market || market->Add(*pending) == 0) {
    if (sold) {
      CampaignTrace("ModuleShop: the market refuses %s; the sale is undone.\n",
                    pending->name.c_str());
      ChangeMoney(-SaleCredit(*pending));
      if (storage) storage->Add(*pending);
      if (storageList) storageList->Invalidate();
    }
  }
  pending.reset();
  origin = -1;
  // The item back on sale may cost more than the squad has now.
  markUnaffordable();
  if (marketList) marketList->Invalidate();
}

void ModuleShop::PutInStorage() {
  if (!pending) return;
  // Origin 1 is a drag back to storage, so the sale credit paid when it was taken is withdrawn
  // again.
  if (origin == 1) ChangeMoney(-SaleCredit(*pending));
  const bool bought = origin != 1;
  if (!storage || storage->Add(*pending) == 0) {
    if (bought) {
      CampaignTrace("ModuleShop: storage refuses %s; the purchase is undone.\n",
                    pending->name.c_str());
      ChangeMoney(pending->price);
      if (market) market->Add(*pending);
      if (marketList) marketList->Invalidate();
    }
  }
  pending.reset();
  origin = -1;
  if (storageList) storageList->Invalidate();
}

void ModuleShop::ReturnPending() {
  if (origin == 0) {
    PutInMarket();
  } else if (origin == 1) {
    PutInStorage();
  }
}

void ModuleShop::Buy() {
  if (pending || !market) return;
  // The selected position is kept so that, after the removal, the same slot or the new last one is
  // selected. Example: index 5 with 5 rows left selects index 4.
  const int32_t at = marketList->ListArea()->SelectedIndex();
  pending = TakeSelected(marketList, *market);
  if (!pending) return;
  origin = 0;
  ChangeMoney(-pending->price);
  // Origin is -1 by the time PutInStorage runs, so it treats the item as a purchase and refunds it
  // if storage refuses.
  origin = -1;
  PutInStorage();
  const int32_t count = marketList->ItemCount();
  if (count > 0) marketList->SelectIndex(at < count ? at : count - 1);
}

void ModuleShop::Sell() {
  if (pending || !storage) return;
  const int32_t at = storageList->ListArea()->SelectedIndex();
  pending = TakeSelected(storageList, *storage);
  if (!pending) return;
  origin = 1;
  ChangeMoney(SaleCredit(*pending));
  // Like Buy: origin -1 makes PutInMarket treat the item as a sale.
  origin = -1;
  PutInMarket();
  const int32_t count = storageList->ItemCount();
  if (count > 0) storageList->SelectIndex(at < count ? at : count - 1);
}

void ModuleShop::SelectTab(int32_t index) {
  if (index < 0 || index >= kTabCount) return;
  for (int32_t i = 0; i < kTabCount; i++) {
    if (!tabs[i]) continue;
    tabs[i]->SetState(i == index);
    tabs[i]->Invalidate();
  }
  for (ItemContainer* c : {market, storage}) {
    if (!c) continue;
    // Both containers hide everything first, then show only the tab's categories.
    c->HideAll();
    c->ShowCategories(kTabs[index].categories);
  }
}

void ModuleShop::takeForDrag(ModuleContainer& row) {
  ListBox* list = row.OwnerList();
  if (!list || !row.item) return;
  const bool fromMarket = list == marketList;
  if (!fromMarket && list != storageList) return;
  ItemContainer* from = fromMarket ? market : storage;
  if (!from) return;
  // The pressed row is the one to take, selected or not.
  const InventoryItem& item = *row.item;
  int32_t units = 1;
  if (item.kind == kModuleItem) {
    const InventoryItem* type = gCampaign ? gCampaign->catalogue.Prototype(item.id - 1) : nullptr;
    const auto& module =
        static_cast<const ModuleItem&>(type && type->kind == kModuleItem ? *type : item);
    units = module.loadQuantity > 0 ? module.loadQuantity : 1;
  }
  pending = from->Remove(item.name.c_str(), units);
  if (!pending) return;
  origin = fromMarket ? 0 : 1;
  // Money moves at the moment of taking. A drop back where the item came from undoes it through
  // the origin checks in PutInMarket and PutInStorage.
  ChangeMoney(fromMarket ? -pending->price : SaleCredit(*pending));
}

bool ModuleShop::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  // Input is ignored while the screen switcher is fading.
  if (switcher && switcher->IsFading()) return false;
  Gadget* sender = memo.sender;
  if (memo.IsA(DblClickMemo::kClassName)) {
    // Nothing new is taken while an item is already carried.
    if (pending) return true;
    if (sender == marketList && market) {
      pending = TakeSelected(marketList, *market);
      if (pending) {
        ChangeMoney(-pending->price);
        origin = -1;
        PutInStorage();
      }
    } else if (sender == storageList && storage) {
      pending = TakeSelected(storageList, *storage);
      if (pending) {
        ChangeMoney(SaleCredit(*pending));
        origin = -1;
        PutInMarket();
      }
    }
    return true;
  }
  if (memo.IsA(DescribeMemo::kClassName)) {
    if (ModuleContainer* row = AsItemRow(sender); row && row->item) OpenDescription(this, *row->item);
    return true;
  }
  if (memo.IsA(MouseMoveMemo::kClassName)) {
    ModuleContainer* row = AsItemRow(sender);
    // A carry starts on the first move memo that finds the row dragging and nothing already
    // pending.
    if (row && row->dragging && !pending) takeForDrag(*row);
    return true;
  }
  if (memo.IsA(MouseUpMemo::kClassName)) {
    if (!pending || !sender) return false;
    endDrag();
    auto& up = static_cast<MouseUpMemo&>(memo);
    // The release point is in sender coordinates, so the sender's absolute corner is added before
    // hit-testing the screen. A drop off both lists returns the item.
    ListBox* target = listAt(sender->AbsRect().left + up.x, sender->AbsRect().top + up.y);
    if (target == storageList) {
      PutInStorage();
    } else if (target == marketList) {
      PutInMarket();
    } else {
      ReturnPending();
    }
    Invalidate();
    return true;
  }
  if (!memo.IsA(ClickMemo::kClassName) || !sender) return false;
  if (named(sender, "Back")) {
    // Leaving is refused while an item is carried. The containers are left showing every category.
    if (pending) return true;
    for (ItemContainer* c : {market, storage}) {
      if (c) c->ShowAll();
    }
    detachLists();
    if (switcher) switcher->GoToScreen(cameFrom == 11 ? 14 : cameFrom == 23 ? 23 : 9);
    return true;
  }
  if (named(sender, "Buy")) {
    Buy();
    return true;
  }
  if (named(sender, "Sell")) {
    Sell();
    return true;
  }
  for (int32_t i = 0; i < kTabCount; i++) {
    if (sender != tabs[i]) continue;
    // The click has toggled the tab: one that was down stays down.
    if (!tabs[i]->GetState()) {
      tabs[i]->SetState(true);
    } else {
      SelectTab(i);
    }
    return true;
  }
  return false;
}

void ModuleShop::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  StaticBitmap::OnMouseUp(x, y, buttons);
  // A release over the screen itself, outside any row, sends a carried item back where it came
  // from.
  if (!pending) return;
  endDrag();
  ReturnPending();
  Invalidate();
}
