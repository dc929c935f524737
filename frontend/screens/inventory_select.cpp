/*
 * Runs the inventory screen, where items, pilots, pods, ravens and tanks move between the
 * campaign's storage and the squad's loadouts. INVENTORYSELECT builds its gadgets in Build and
 * binds the storage container to the left list. It binds one target container, a pod slot, the
 * ravens or the tanks, to the right list, and shows VehicleSellectButton units in the middle
 * lists. A moving item is held in inTransit, with source recording where it came from. Double
 * clicks, drags started from rows or unit buttons, and drops all pass through OnMemo and DropAt,
 * which load the item into the target or hand it back to storage.
 */
#include "frontend/screens/inventory_select.h"

#include <cstdio>
#include <cstring>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/description_window.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/frame.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/scroll_bar.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/tab_bar.h"
#include "platform/os/path.h"

namespace {

// Indexed by pod model minus one for MK1 to MK3; index 3 shows an empty slot and index 4 a model
// outside 1 to 3.
constexpr const char* kPodImages[] = {"MK1Pods.jpg", "MK2Pods.jpg", "MK3Pods.jpg", "EmptyPods.jpg",
                                      "NullPods.jpg"};
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kShade = 0x007F00;

bool named(const Gadget* g, const char* name) {
  return g && g->Name() && platform::equalsIgnoreCase(g->Name(), name);
}

// Bays per pod model: MK1 has 6, MK2 and MK3 have 10; any other model is traced and counts as 0
// bays.
int32_t baysOf(int32_t model) {
  if (model == 1) return 6;
  if (model == 2 || model == 3) return 10;
  CampaignTrace("Model number of Pod is incorrect!\n");
  return 0;
}

void tell(const char* text) { CampaignMessage(text); }

ListBox* unitList(const char* name, bool shown) {
  auto* list = new ListBox(name, 223, 426);
  list->MoveTo(290, 100);
  list->SetItemHeight(40);
  list->SetTextColor(kGreen);
  list->Show(shown);
  return list;
}

ListBox* itemList(const char* name, int32_t x) {
  auto* list = new ListBox(name, 218, 426);
  list->MoveTo(x, 100);
  list->SetItemHeight(20);
  list->SetTextColor(kGreen);
  list->SetHiliteColor(0x32FF32);
  list->Show(true);
  return list;
}

// Tab 0 starts selected, so each bar opens on its first tab, matching what Open shows.
TabBar* tabBar(const char* name, int32_t x, int32_t width,
               std::initializer_list<const char*> names) {
  auto* bar = new TabBar(name);
  for (const char* n : names) bar->AddTab(n);
  bar->MoveTo(x, 82);
  bar->SetSize(width, 17);
  // The chosen tab bright, the others in the shade.
  bar->SetTabColors(kShade, kGreen);
  bar->SelectTab(0);
  bar->Show(true);
  return bar;
}

// The frame is transparent, so only its green border draws around the list it surrounds.
Frame* frame(const char* name, int32_t x, int32_t w) {
  auto* f = new Frame(name);
  f->MoveTo(x, 99);
  f->SetSize(w, 428);
  f->SetBorderColor(kGreen);
  f->SetBorderVisible(true);
  f->Gadget::SetTransparent(true);
  f->Show(true);
  return f;
}

// Walks up through the parents, so a hit on a button's lock icon still finds the
// VehicleSellectButton.
VehicleSellectButton* unitButtonAt(Gadget* g) {
  for (; g; g = g->parent) {
    if (g->IsA(VehicleSellectButton::kClassName)) return static_cast<VehicleSellectButton*>(g);
  }
  return nullptr;
}

ListBox* listAbove(Gadget* g) {
  for (; g; g = g->parent) {
    if (g->IsA(ListBox::kClassName)) return static_cast<ListBox*>(g);
  }
  return nullptr;
}

}  // namespace

// Reads the digit after "E_POD_MK": "E_POD_MK2" gives 2, while another prefix, no ninth character
// or a non-digit gives 0.
int32_t PodModelOf(const std::string& etype) {
  if (etype.rfind("E_POD_MK", 0) != 0 || etype.size() < 9) return 0;
  const char d = etype[8];
  return d >= '0' && d <= '9' ? d - '0' : 0;
}

// Checks the prefix only, so unlike PodModelOf it is also true for a type with no digit after
// "MK".
bool IsPodModel(const InventoryItem& item) { return item.etype.rfind("E_POD_MK", 0) == 0; }

// ---- VehicleSellectButton ----

const char* const VehicleSellectButton::kClassName = "VehicleSellectButton";

// Both icons sit at (10,110), and SetLockIcon shows at most one of them; an icon whose bitmap is
// missing keeps its size but has no image.
VehicleSellectButton::VehicleSellectButton(const char* name, const char* image)
    : TwoStateButton(name, nullptr) {
  SetPicture(image);
  lockIcon = new StaticBitmap("Lock");
  unlockIcon = new StaticBitmap("UnLock");
  for (auto [icon, file] : {std::pair{lockIcon, "lockiconA.bmp"}, std::pair{unlockIcon, "lockiconB.bmp"}}) {
    if (DataFileExists(file)) icon->SetImage(file, false);
    icon->MoveTo(10, 110);
    icon->SetSize(16, 16);
    AddChild(icon);
    icon->Show(false);
  }
}

bool VehicleSellectButton::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || TwoStateButton::IsA(className);
}

const char* VehicleSellectButton::ClassName() const { return kClassName; }

// Without a usable image the button falls back to 205x130, so it still has room for its texts.
void VehicleSellectButton::SetPicture(const char* image) {
  if (image && DataFileExists(image)) {
    SetImage(image);
    SetPressedImage(image);
    SetHoverImage(image);
    SetDisabledImage(image);
    AutoSize();
  } else {
    SetSize(205, 130);
  }
  Invalidate();
}

bool VehicleSellectButton::OnMemo(GadgetMemo& memo) {
  return memo.IsA(ListItemSelectMemo::kClassName) || memo.IsA(ListItemUnSelectMemo::kClassName);
}

void VehicleSellectButton::SetPilotText(const char* text) {
  pilotText = text ? text : "";
  Invalidate();
}

void VehicleSellectButton::SetModelText(const char* text) {
  modelText = text ? text : "";
  Invalidate();
}

void VehicleSellectButton::SetBays(int32_t n) {
  bays = n;
  Invalidate();
}

void VehicleSellectButton::SetUsedBays(int32_t n) {
  usedBays = n;
  Invalidate();
}

// State 2 shows the lock, 1 the unlock icon, and any other value hides both; BuildUnitButtons
// passes 0, 1 or 2.
void VehicleSellectButton::SetLockIcon(int32_t state) {
  lockIcon->Show(state == 2);
  unlockIcon->Show(state == 1);
}

// The bay count is drawn only alongside a pilot name, both right-aligned 10 pixels in from the
// right edge.
void VehicleSellectButton::Draw(const ZVGRect& clip) {
  TwoStateButton::Draw(clip);
  // The chosen unit wears a bright rim.
  if (state) {
    Gfx::SetColor(0, 255, 0);
    Gfx::Rect(0, 0, Width() - 1, Height() - 1);
    Gfx::Rect(1, 1, Width() - 2, Height() - 2);
  }
  Gfx::SetColor(0, 255, 0);
  if (!modelText.empty()) {
    Gfx::UseFontNamed("Helv22b.fnt");
    Gfx::DrawText(10, 10, modelText.c_str());
  }
  if (!pilotText.empty()) {
    Gfx::UseFontNamed("Helv17b.fnt");
    const int32_t right = Width() - 10;
    Gfx::DrawText(right - Gfx::TextWidth(pilotText.c_str()), Height() - 25, pilotText.c_str());
    char text[48];
    std::snprintf(text, sizeof text, "Bays: %d / %d", usedBays, bays);
    Gfx::DrawText(right - Gfx::TextWidth(text), 10, text);
  }
}

void VehicleSellectButton::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  downX = x;
  downY = y;
  dragging = 0;
  TwoStateButton::OnMouseDown(x, y, buttons);
}

void VehicleSellectButton::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  dragging = 0;
  TwoStateButton::OnMouseUp(x, y, buttons);
}

// A pressed button becomes a drag only after the pointer moves more than 5 pixels on either axis
// from where it went down; OnMemo reads dragging on mouse-move memos.
void VehicleSellectButton::OnMouseMove(int32_t x, int32_t y) {
  const auto far = [](int32_t a, int32_t b) { return a - b > 5 || b - a > 5; };
  if (pressed && (far(x, downX) || far(y, downY))) dragging = 1;
  TwoStateButton::OnMouseMove(x, y);
}

// ---- INVENTORYSELECT ----

const char* const INVENTORYSELECT::kClassName = "INVENTORYSELECT";

INVENTORYSELECT::INVENTORYSELECT(const char* name, const char* image, int32_t flag)
    : StaticBitmap(name) {
  (void)flag;
  if (image && DataFileExists(image)) SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
}

// DropInTransit leaves the item carried for a source it does not handle, so ReturnInTransit
// follows; detachAll then stops the campaign's containers from pointing at this screen's lists.
INVENTORYSELECT::~INVENTORYSELECT() {
  // Whatever is being carried goes back where it came from first.
  if (inTransit) DropInTransit();
  if (inTransit) ReturnInTransit();
  detachAll();
}

bool INVENTORYSELECT::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* INVENTORYSELECT::ClassName() const { return kClassName; }

CampaignState* INVENTORYSELECT::campaign() const { return gCampaign; }

// Null for an index outside 0 to kPodSlots-1 or when there is no campaign, so callers may pass a
// targetSlot of -1.
PodLoadout* INVENTORYSELECT::slotAt(int32_t i) const {
  CampaignState* c = campaign();
  return c && i >= 0 && i < kPodSlots ? &c->PodSlot(i) : nullptr;
}

// Detaches only while the container still shows this screen's list, so a list attached elsewhere
// is left alone.
void INVENTORYSELECT::detachAll() {
  if (storage && storage->List() == &storageItems_) storage->DetachList();
  if (target && target->List() == &loadoutItems_) target->DetachList();
}

// Empties every pod into storage, resets the slots and moves the unmarked ravens and tanks to
// storage. It then puts one raven from storage back into the ravens, with a five-tank limit. If
// Ravens().Add takes nothing, the raven returns to storage and the raven count goes back to 0.
void INVENTORYSELECT::freshSetUp() {
  CampaignState* c = campaign();
  if (!c) return;
  for (int32_t i = 0; i < kPodSlots; i++) UnloadPod(i, true);
  c->ResetPodSlots();
  for (ItemContainer* units : {static_cast<ItemContainer*>(&c->Ravens()),
                               static_cast<ItemContainer*>(&c->Tanks())}) {
    for (auto& unit : units->TakeUnmarked()) c->Storage().Add(*unit);
  }
  c->ravenCount = 0;
  c->tankCount = 0;
  c->maxTanks = 5;
  if (auto raven = c->Storage().Remove("Raven", 1)) {
    c->ravenCount = 1;
    if (c->Ravens().Add(*raven) == 0) {
      c->ravenCount = 0;
      c->Storage().Add(*raven);
    }
  }
  c->EnsurePlayerPod();
  c->canArm = 2;
}

// Order matters: a carried item is returned while storage still names the old container, and lists
// are detached before Build replaces the list boxes. The fresh set-up also runs before Build,
// because Build reads canShop and mode for its buttons.
void INVENTORYSELECT::Open(int32_t openMode) {
  CampaignState* c = campaign();
  mode = openMode;
  if (!c) return;
  if (inTransit) ReturnInTransit();
  detachAll();
  storage = &c->Storage();
  if (mode == 9 || mode == 10 || mode == 34) freshSetUp();
  Build();
  inTransit.reset();
  source = kNone;
  target = nullptr;
  storage->SetCellWidth(202);
  storage->AttachList(&storageItems_);
  // Storage opens on the vehicle category to match the Units tab, and the right list opens on pod
  // slot 0.
  showStorageCategories(kCategoryVehicle);
  bindTarget(&c->PodSlot(0), 0);
  BuildUnitButtons();
  if (podButtons[0]) podButtons[0]->SetState(true);
  Invalidate();
}

// The pod button pointers are cleared because DestroyChildren removed the gadgets they pointed to.
void INVENTORYSELECT::Build() {
  DestroyChildren();
  for (auto& b : podButtons) b = nullptr;
  CampaignState* c = campaign();
  categoryTabs = tabBar("tabbar", 22, 222,
                        {"Units", "Pilots", "Power", "Explosive", "Energy", "Standard", "Defense"});
  unitTabs = tabBar("vtabbar", 286, 227, {"Voranpods", "Ravens", "Tanks"});
  AddChild(categoryTabs);
  AddChild(unitTabs);
  // Uses the image button when its up image exists, reusing that image as the down image if the
  // down one is missing; otherwise it makes a plain 90x30 labelled button.
  if (DataFileExists("optexit_up.jpg")) {
    backButton = new Button("Back", nullptr, "optexit_up.jpg",
                            DataFileExists("optexit_dn.jpg") ? "optexit_dn.jpg" : "optexit_up.jpg");
    backButton->AutoSize();
  } else {
    backButton = new Button("Back", "Back");
    backButton->SetSize(90, 30);
  }
  backButton->MoveTo(690, 544);
  backButton->Show(true);
  AddChild(backButton);
  storageList = itemList("WareHouse", 25);
  loadoutList = itemList("Inventory", 558);
  podList = unitList("APodList", true);
  ravenList = unitList("ARavenList", false);
  tankList = unitList("ATankList", false);
  for (ListBox* l : {storageList, loadoutList, podList, ravenList, tankList}) AddChild(l);
  storageItems_.SetBox(storageList);
  loadoutItems_.SetBox(loadoutList);
  auto* help = new StaticText(
      "Instructions", "Double click to load or unload item.  Right click for item description.");
  help->MoveTo(25, 545);
  help->SetSize(223, 30);
  help->SetFontByName("Helv13.fnt");
  help->SetColor(kGreen);
  help->Show(true);
  AddChild(help);
  const auto textButton = [this](const char* name, const char* label, int32_t x, bool shown) {
    auto* b = new Button(name, label);
    b->MoveTo(x, 545);
    b->SetSize(150, 30);
    b->SetFontByName("helv22.fnt");
    b->SetFaceColor(0x003F00);
    b->SetLabelColor(kGreen);
    b->Show(shown);
    AddChild(b);
    return b;
  };
  // Added last, the frames lie behind the lists they surround.
  AddChild(frame("Frame1", 22, 222));
  AddChild(frame("Frame2", 286, 228));
  AddChild(frame("Frame3", 555, 222));
  // Buy/Sell shows only when the campaign allows shopping and the mode is not 9 or 10, where
  // Launch shows instead; mode was set in Open before Build.
  buyButton = textButton("Buy", "Buy/Sell", 300, c && c->canShop && mode != 9 && mode != 10);
  launchButton = textButton("Launch", "Launch", 500, mode == 9 || mode == 10);
  unitView = 0;
}

// Unhooks the right list from the old target before the new container takes it, so two containers
// never share loadoutItems_. A slot of -1 marks the ravens or tanks, which have no pod slot.
void INVENTORYSELECT::bindTarget(ItemContainer* container, int32_t slot) {
  if (target && target->List() == &loadoutItems_) target->DetachList();
  target = container;
  targetSlot = slot;
  if (!target) return;
  target->SetCellWidth(202);
  target->AttachList(&loadoutItems_);
}

void INVENTORYSELECT::SelectPod(int32_t i) {
  PodLoadout* slot = slotAt(i);
  if (!slot) return;
  bindTarget(slot, i);
  for (int32_t k = 0; k < kPodSlots; k++) {
    if (podButtons[k]) podButtons[k]->SetState(k == i);
  }
  Invalidate();
}

// The whole container shows except the vehicle category.
void INVENTORYSELECT::SelectRavens() {
  CampaignState* c = campaign();
  if (!c) return;
  bindTarget(&c->Ravens(), -1);
  target->ShowAll();
  target->HideCategories(kCategoryVehicle);
}

void INVENTORYSELECT::SelectTanks() {
  CampaignState* c = campaign();
  if (!c) return;
  bindTarget(&c->Tanks(), -1);
  target->ShowAll();
  target->HideCategories(kCategoryVehicle);
}

// Rebinds the slot whose button the pod list has selected, read from its name "Pod<n>"; with no
// selection it uses slot 0.
void INVENTORYSELECT::ShowPodView() {
  unitView = 0;
  podList->Show(true);
  ravenList->Show(false);
  tankList->Show(false);
  int32_t i = 0;
  if (VehicleSellectButton* b = unitButtonAt(podList->SelectedItem())) {
    std::sscanf(b->Name() ? b->Name() : "", "Pod%d", &i);
  }
  SelectPod(i);
}

void INVENTORYSELECT::ShowRavenView() {
  unitView = 1;
  podList->Show(false);
  ravenList->Show(true);
  tankList->Show(false);
  SelectRavens();
  Invalidate();
}

void INVENTORYSELECT::ShowTankView() {
  unitView = 2;
  podList->Show(false);
  ravenList->Show(false);
  tankList->Show(true);
  SelectTanks();
  Invalidate();
}

// Any index other than 1 or 2 shows the pods.
void INVENTORYSELECT::selectUnitTab(int32_t index) {
  if (unitTabs) unitTabs->SelectTab(index);
  if (index == 1) {
    ShowRavenView();
  } else if (index == 2) {
    ShowTankView();
  } else {
    ShowPodView();
  }
}

// Hides all first so only the given bits show; for example, the Power tab shows both power
// categories.
void INVENTORYSELECT::showStorageCategories(int32_t bits) {
  if (!storage) return;
  storage->HideAll();
  storage->ShowCategories(bits);
}

// The index picks the picture: 0 to 2 are MK1 to MK3 and get the text "MK1" to "MK3", while 3 and
// 4 clear it. The bays come from the slot's model, not from the index.
void INVENTORYSELECT::SetPodImage(int32_t i, int32_t index) {
  VehicleSellectButton* b = i >= 0 && i < kPodSlots ? podButtons[i] : nullptr;
  PodLoadout* slot = slotAt(i);
  if (!b || !slot || index < 0 || index > 4) return;
  b->SetPicture(kPodImages[index]);
  if (index <= 2) {
    char text[8];
    std::snprintf(text, sizeof text, "MK%d", index + 1);
    b->SetModelText(text);
  } else {
    b->SetModelText(nullptr);
  }
  b->SetBays(baysOf(slot->model));
  b->SetUsedBays(slot->TotalCount());
}

void INVENTORYSELECT::addUnitButton(ListBox* list, const char* name, const char* image) {
  auto* b = new VehicleSellectButton(name, image);
  b->SetEnabled(true);
  list->AddItem(b, nullptr);
}

// Removes the last button, matching a raven or tank count that has just gone down by one.
void INVENTORYSELECT::removeUnitButton(ListBox* list) {
  const int32_t n = list->ItemCount();
  if (n > 0) list->RemoveItem(n - 1, true);
}

// Buttons are made only for available slots, so podButtons[i] may be null and a list position need
// not equal a slot number; the name "Pod<n>" carries the slot. The lock icon stays 2 unless the
// player may arm the pod (canArm 2, or slot 0) and the slot is not locked; then it is 1 for
// must-have slots and 0 otherwise.
void INVENTORYSELECT::BuildUnitButtons() {
  CampaignState* c = campaign();
  if (!c) return;
  for (ListBox* l : {podList, ravenList, tankList}) l->Clear();
  for (auto& b : podButtons) b = nullptr;
  for (int32_t i = 0; i < kPodSlots; i++) {
    PodLoadout& slot = c->PodSlot(i);
    if (slot.status == kSlotNotAvailable) continue;
    char name[16];
    std::snprintf(name, sizeof name, "Pod%d", i);
    auto* b = new VehicleSellectButton(name, kPodImages[3]);
    podButtons[i] = b;
    int32_t lock = 2;
    if ((c->canArm == 2 || i == 0) && slot.status != kSlotLocked) {
      lock = slot.status == kSlotMustHave ? 1 : 0;
    }
    b->SetLockIcon(lock);
    if (slot.status == kSlotEmpty) {
      b->SetPicture(kPodImages[3]);
    } else {
      const int32_t model = slot.model;
      b->SetPicture(model >= 1 && model <= 3 ? kPodImages[model - 1] : kPodImages[4]);
      char text[16];
      std::snprintf(text, sizeof text, "MK%d", model);
      b->SetModelText(text);
      b->SetPilotText(slot.Pilot() ? slot.Pilot()->name.c_str() : nullptr);
      b->SetBays(baysOf(model));
      b->SetUsedBays(slot.TotalCount());
    }
    podList->AddItem(b, nullptr);
  }
  // Tank buttons are capped at 100 and raven buttons at 4, whatever the counts say.
  for (int32_t i = 0; i < c->tankCount && i < 100; i++) addUnitButton(tankList, "Tank", "Tanks.jpg");
  for (int32_t i = 0; i < c->ravenCount && i < 4; i++) addUnitButton(ravenList, "Raven", "Ravens.jpg");
}

// Only the used-bay counts are refreshed; pictures and texts are set where the slots change.
void INVENTORYSELECT::refreshBays() {
  for (int32_t i = 0; i < kPodSlots; i++) {
    PodLoadout* slot = slotAt(i);
    if (!podButtons[i] || !slot) continue;
    if (slot->status == kSlotNotAvailable || slot->status == kSlotEmpty) continue;
    podButtons[i]->SetUsedBays(slot->TotalCount());
  }
}

// canArm 2 allows everything. canArm 1 allows only slot 0 or the ravens, checked by slot number
// when podButtonZeroOnly is set and by the bound target otherwise. Refusals name who arms the
// vehicle for clans 0 and 2; other clans get no message.
bool INVENTORYSELECT::MayArm(bool podButtonZeroOnly, int32_t slot) {
  CampaignState* c = campaign();
  if (!c) return false;
  if (c->canArm == 2) return true;
  if (c->canArm == 1) {
    if (podButtonZeroOnly ? slot == 0
                          : (target == &c->PodSlot(0) || target == &c->Ravens())) {
      return true;
    }
  }
  if (c->clan == 0) {
    tell("The squad leader is responsible for arming this vehicle.");
  } else if (c->clan == 2) {
    tell("Your Brother of Order is responsible for arming this vehicle.");
  }
  return false;
}

// Takes one unit of the selected row. For a module it takes the prototype's loadQuantity (1 if
// that is not positive), looked up by id minus one (id 5 uses Prototype(4)), and falls back to the
// row's own item. A double click on a tower takes 10.
std::unique_ptr<InventoryItem> INVENTORYSELECT::TakeSelected(ListBox* list, ItemContainer& from,
                                                             bool doubleClick) {
  ModuleContainer* row = list ? AsItemRow(list->SelectedItem()) : nullptr;
  if (!row || !row->item) return nullptr;
  const InventoryItem& item = *row->item;
  int32_t units = 1;
  if (item.kind == kModuleItem) {
    const InventoryItem* type = campaign() ? campaign()->catalogue.Prototype(item.id - 1) : nullptr;
    const auto& module =
        static_cast<const ModuleItem&>(type && type->kind == kModuleItem ? *type : item);
    units = module.loadQuantity > 0 ? module.loadQuantity : 1;
    if (doubleClick && item.etype == "E_TOWER") units = 10;
  }
  return from.Remove(item.name.c_str(), units);
}

// Storage gets the whole item, and a zero result for a nonzero count is only traced; the carried
// item is then cleared in either case.
void INVENTORYSELECT::ReturnInTransit() {
  if (inTransit && storage) {
    const int32_t before = inTransit->IsPilot() ? 1 : inTransit->GetCount();
    if (storage->Add(*inTransit) == 0 && before > 0) {
      CampaignTrace("Storage refused %s\n", inTransit->name.c_str());
    }
  }
  if (storageList) storageList->Invalidate();
  inTransit.reset();
  source = kNone;
  refreshBays();
}

// selectUnitTab first rebinds the target to the tanks or ravens, so the unit is added there. Tanks
// are refused at maxTanks. At 4 ravens no button or count is added. If 7 items are carried and the
// target takes 5, the count becomes 2 and those 2 go back to storage. A pilot the target does not
// take goes back whole.
void INVENTORYSELECT::LoadInTransit() {
  CampaignState* c = campaign();
  if (!inTransit || !c) return;
  if (inTransit->etype == "E_HTANK") {
    if (c->tankCount >= c->maxTanks) {
      tell(c->maxTanks < 1 ? "No tanks may be taken on this mission."
                           : "No more tanks may be taken on this mission.");
      ReturnInTransit();
      return;
    }
    selectUnitTab(2);
    addUnitButton(tankList, "Tank", "Tanks.jpg");
    c->tankCount++;
  } else if (inTransit->etype == "E_RAVEN") {
    selectUnitTab(1);
    if (c->ravenCount < 4) {
      addUnitButton(ravenList, "Raven", "Ravens.jpg");
      c->ravenCount++;
    }
  }
  if (target && target->CanAdd(*inTransit)) {
    const bool pilot = inTransit->IsPilot();
    const int32_t before = pilot ? 1 : inTransit->GetCount();
    const int32_t taken = target->Add(*inTransit);
    // What the target did not take goes back to storage.
    if (!pilot) inTransit->SetCount(before - taken);
    if ((pilot && taken == 0) || (!pilot && before - taken > 0)) {
      ReturnInTransit();
    } else {
      inTransit.reset();
      source = kNone;
    }
  } else {
    ReturnInTransit();
  }
  refreshBays();
}

// Puts a dragged model back into the slot it left (source minus kPodModel). A non-vehicle, or a
// slot that already has a vehicle, sends it to storage instead, as does any vehicle that
// SetVehicle hands back.
void INVENTORYSELECT::putModelBack() {
  PodLoadout* slot = slotAt(source - kPodModel);
  if (!inTransit || !slot || inTransit->kind != kVehicleItem || slot->Vehicle()) {
    ReturnInTransit();
    return;
  }
  auto* vehicle = static_cast<VehicleItem*>(inTransit.release());
  if (auto old = slot->SetVehicle(std::unique_ptr<VehicleItem>(vehicle))) {
    inTransit = std::move(old);
    ReturnInTransit();
  }
  source = kNone;
}

// Acts by origin: storage items go back, items from the loadout or a unit button are loaded into
// the target, and pod models return to their slot. Any other source leaves the item carried.
void INVENTORYSELECT::DropInTransit() {
  if (!inTransit) return;
  if (source == kStorage) {
    ReturnInTransit();
  } else if (source == kLoadout || source == kUnitButton) {
    LoadInTransit();
  } else if (source >= kPodModel && source <= 20) {
    putModelBack();
  }
}

// Swaps the carried model into slot i: the old and any displaced vehicle go to storage, and the
// model number and picture follow the new pod. Units that RemoveExcess hands back move to storage
// until it returns none. The right list is detached meanwhile if it shows this slot.
void INVENTORYSELECT::exchangeModel(int32_t i) {
  PodLoadout* slot = slotAt(i);
  const int32_t model = inTransit ? PodModelOf(inTransit->etype) : 0;
  if (!slot || !inTransit || inTransit->kind != kVehicleItem || slot->VehicleLocked()) {
    ReturnInTransit();
    return;
  }
  if (target == slot) target->DetachList();
  std::unique_ptr<VehicleItem> old = slot->TakeVehicle();
  slot->model = model;
  if (podButtons[i]) {
    SetPodImage(i, model >= 1 && model <= 3 ? model - 1 : 4);
  }
  std::unique_ptr<VehicleItem> fresh(static_cast<VehicleItem*>(inTransit.release()));
  if (auto displaced = slot->SetVehicle(std::move(fresh))) storage->Add(*displaced);
  if (old) {
    old->marked = false;
    storage->Add(*old);
  }
  while (auto unit = slot->RemoveExcess()) storage->Add(*unit);
  if (target == slot) target->AttachList(&loadoutItems_);
  source = kNone;
  refreshBays();
  if (storageList) storageList->Invalidate();
}

// Fills the first empty slot, not necessarily the one dropped on, with the carried model and the
// first pilot found in storage; with no empty slot or no pilot the model is dropped back by its
// source.
void INVENTORYSELECT::ActivateEmptySlot() {
  CampaignState* c = campaign();
  if (!c || !inTransit) return;
  if (!IsPodModel(*inTransit) || inTransit->kind != kVehicleItem) return;
  int32_t i = -1;
  for (int32_t k = 0; k < kPodSlots; k++) {
    if (c->PodSlot(k).status == kSlotEmpty) {
      i = k;
      break;
    }
  }
  if (i < 0) {
    DropInTransit();
    return;
  }
  std::unique_ptr<InventoryItem> pilot;
  for (const auto& entry : storage->Items()) {
    if (entry->IsPilot()) {
      pilot = storage->Remove(entry->name.c_str(), 1);
      break;
    }
  }
  if (!pilot) {
    tell("You do not have a pilot for this voranpod.");
    DropInTransit();
    return;
  }
  PodLoadout& slot = c->PodSlot(i);
  if (target == &slot) target->DetachList();
  if (auto old = slot.SetPilot(std::unique_ptr<PilotItem>(static_cast<PilotItem*>(pilot.release())))) {
    storage->Add(*old);
  }
  slot.status = kSlotFull;
  const int32_t model = PodModelOf(inTransit->etype);
  slot.model = model;
  std::unique_ptr<VehicleItem> pod(static_cast<VehicleItem*>(inTransit.release()));
  if (auto old = slot.SetVehicle(std::move(pod))) storage->Add(*old);
  source = kNone;
  if (podButtons[i]) {
    SetPodImage(i, model >= 1 && model <= 3 ? model - 1 : 4);
    podButtons[i]->SetPilotText(slot.Pilot() ? slot.Pilot()->name.c_str() : nullptr);
  }
  if (target == &slot) target->AttachList(&loadoutItems_);
  refreshBays();
}

// Only locked, full or must-have slots are emptied, and slot 0 keeps its pilot. With all, every
// module moves to storage. Otherwise only unmarked entries move, walked from the end so that
// removals do not shift entries still to visit. Any vehicle goes to storage, and the slot becomes
// empty.
void INVENTORYSELECT::UnloadPod(int32_t i, bool all) {
  CampaignState* c = campaign();
  PodLoadout* slot = slotAt(i);
  if (!c || !slot) return;
  if (slot->status != kSlotLocked && slot->status != kSlotFull && slot->status != kSlotMustHave) {
    return;
  }
  ItemContainer& store = c->Storage();
  const bool bound = target == slot && slot->List() == &loadoutItems_;
  if (bound) slot->DetachList();
  if (i != 0) {
    slot->UnlockPilot();
    if (auto pilot = slot->TakePilot()) store.Add(*pilot);
  }
  if (all) {
    for (auto& unit : slot->TakeAllModules()) {
      unit->marked = false;
      store.Add(*unit);
    }
  } else {
    for (size_t k = slot->Size(); k-- > 0;) {
      InventoryItem* entry = slot->At(k);
      if (!entry || entry->marked) continue;
      if (auto unit = slot->Remove(entry->name.c_str(), 0)) store.Add(*unit);
    }
  }
  slot->status = kSlotEmpty;
  slot->UnlockVehicle();
  if (auto pod = slot->TakeVehicle()) {
    pod->marked = false;
    store.Add(*pod);
  }
  if (VehicleSellectButton* b = podButtons[i]) {
    b->SetPicture(kPodImages[3]);
    b->SetModelText(nullptr);
    b->SetPilotText(nullptr);
  }
  if (bound) slot->AttachList(&loadoutItems_);
}

// A pilot goes only into a non-empty slot whose pilot is not locked; the previous pilot returns to
// storage.
void INVENTORYSELECT::replacePilot(int32_t i) {
  PodLoadout* slot = slotAt(i);
  if (!slot || !inTransit || !inTransit->IsPilot() || slot->status == kSlotEmpty) {
    ReturnInTransit();
    return;
  }
  if (slot->PilotLocked()) {
    tell(i == 0 ? "You may not place another pilot into your voranpod."
                : "You may not replace this pilot.");
    DropInTransit();
    return;
  }
  if (auto old = slot->TakePilot()) storage->Add(*old);
  std::unique_ptr<PilotItem> pilot(static_cast<PilotItem*>(inTransit.release()));
  if (auto displaced = slot->SetPilot(std::move(pilot))) storage->Add(*displaced);
  source = kNone;
  if (podButtons[i]) podButtons[i]->SetPilotText(slot->Pilot() ? slot->Pilot()->name.c_str() : nullptr);
  if (storageList) storageList->Invalidate();
}

// A raven may leave only if the ravens left behind can hold the cargo at 101 per raven, plus one.
// With 3 ravens and 250 items, 249 > 202, so the message asks for 250 + 100 - 303 = 47 items. A
// unit taken by double click goes straight back to storage, and a dragged one becomes the carried
// item.
void INVENTORYSELECT::unloadRavenOrTank(bool raven, bool dragged) {
  CampaignState* c = campaign();
  if (!c || inTransit) return;
  std::unique_ptr<InventoryItem> unit;
  if (raven) {
    const int64_t total = c->Ravens().TotalCount();
    if (total - 1 > int64_t(101) * (c->ravenCount - 1)) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "Before unassigning this raven, you must first unload at least %lld items.",
                    static_cast<long long>(total + 100 - int64_t(101) * c->ravenCount));
      tell(text);
      return;
    }
    unit = c->Ravens().Remove("Raven", 1);
    if (!unit) return;
    c->ravenCount--;
    removeUnitButton(ravenList);
  } else {
    unit = c->Tanks().Remove("HoverTank", 1);
    if (!unit) return;
    c->tankCount--;
    removeUnitButton(tankList);
  }
  if (dragged) {
    startDrag(std::move(unit), kUnitButton, "ibPodMod.bmp");
  } else {
    inTransit = std::move(unit);
    source = kUnitButton;
    ReturnInTransit();
  }
}

// An empty item, where nothing was taken, starts no drag. Cursor mode 1 shows the drag image until
// endDrag sets mode 0.
void INVENTORYSELECT::startDrag(std::unique_ptr<InventoryItem> item, int32_t from,
                                const char* dragImage) {
  if (!item) return;
  inTransit = std::move(item);
  source = from;
  if (FrontEndApp* fe = GetFrontEnd()) {
    if (dragImage) fe->SetDragBitmap(dragImage);
    fe->SetCursorMode(1);
  }
  refreshBays();
}

void INVENTORYSELECT::endDrag() {
  if (FrontEndApp* fe = GetFrontEnd()) fe->SetCursorMode(0);
}

// Hit-tests the absolute point and chooses by what was hit and what is carried: unit buttons
// first, then the list above the hit gadget, then the screen's own background, where tanks and
// ravens load and pod models take an empty slot.
void INVENTORYSELECT::DropAt(int32_t x, int32_t y) {
  endDrag();
  dragRefused_ = false;
  if (!inTransit) return;
  CampaignState* c = campaign();
  Gadget* root = GetRootGadget();
  Gadget* hit = root ? root->HitTest(x, y) : nullptr;
  const bool fromPodButton = source >= kPodModel && source <= 20;
  const bool model = IsPodModel(*inTransit) && inTransit->kind == kVehicleItem;
  const bool tank = inTransit->etype == "E_HTANK";
  const bool raven = inTransit->etype == "E_RAVEN";
  const bool pilot = inTransit->IsPilot();
  const bool vehicle = inTransit->kind == kVehicleItem;
  if (VehicleSellectButton* button = unitButtonAt(hit)) {
    int32_t i = -1;
    // Tank and raven buttons take only their own unit kind. A module dropped on a raven switches
    // to the raven view, so it loads into the ravens.
    if (named(button, "Tank")) {
      if (tank) {
        LoadInTransit();
      } else {
        DropInTransit();
      }
    } else if (named(button, "Raven")) {
      if (raven) {
        LoadInTransit();
      } else if (inTransit->kind == kModuleItem) {
        selectUnitTab(1);
        LoadInTransit();
      } else {
        DropInTransit();
      }
    } else if (std::sscanf(button->Name() ? button->Name() : "", "Pod%d", &i) == 1 && c) {
      PodLoadout* slot = slotAt(i);
      // A pod dropped on its own button, a missing slot, or a pod the player may not arm goes back
      // by its source.
      if (!slot || (fromPodButton && source - kPodModel == i) || !MayArm(true, i)) {
        DropInTransit();
      } else if (fromPodButton) {
        podToPod(i);
      } else if (pilot) {
        replacePilot(i);
      } else if (inTransit->kind == kModuleItem) {
        if (slot->status == kSlotLocked || slot->status == kSlotFull ||
            slot->status == kSlotMustHave) {
          SelectPod(i);
          if (podList) podList->SelectIndex(podList->IndexOf(button));
          LoadInTransit();
        } else {
          DropInTransit();
        }
      } else if (model) {
        if (slot->status == kSlotEmpty) {
          ActivateEmptySlot();
        } else if (slot->status == kSlotFull || slot->status == kSlotMustHave) {
          exchangeModel(i);
        } else {
          DropInTransit();
        }
      } else {
        DropInTransit();
      }
    } else {
      DropInTransit();
    }
  } else if (ListBox* list = listAbove(hit)) {
    if (list == tankList) {
      if (tank) {
        LoadInTransit();
      } else {
        DropInTransit();
      }
    } else if (list == ravenList) {
      if (raven) {
        LoadInTransit();
      } else if (inTransit->kind == kModuleItem) {
        selectUnitTab(1);
        LoadInTransit();
      } else {
        DropInTransit();
      }
    } else if (list == loadoutList) {
      // On the right list, pilots go only into the bound pod slot in the pod view, non-vehicle
      // items are refused for an empty pod slot, and vehicles load only if the target can take
      // them.
      if (fromPodButton || !MayArm()) {
        DropInTransit();
      } else if (pilot) {
        if (unitView == 0 && targetSlot >= 0) {
          replacePilot(targetSlot);
        } else {
          ReturnInTransit();
        }
      } else if (!vehicle) {
        PodLoadout* slot = slotAt(targetSlot);
        if (unitView == 0 && slot && slot->status == kSlotEmpty) {
          ReturnInTransit();
        } else {
          LoadInTransit();
        }
      } else if (target && target->CanAdd(*inTransit)) {
        LoadInTransit();
      } else {
        ReturnInTransit();
      }
    } else if (list == storageList) {
      // A pod model dropped on storage is first put back into its slot, so that UnloadPod moves
      // pod, pilot and unmarked modules to storage together.
      if (fromPodButton) {
        const int32_t i = source - kPodModel;
        putModelBack();
        UnloadPod(i, false);
      } else {
        ReturnInTransit();
      }
    } else {
      DropInTransit();
    }
  } else if (hit == this) {
    if (tank || raven) {
      LoadInTransit();
    } else if (model && !fromPodButton) {
      ActivateEmptySlot();
    } else {
      DropInTransit();
    }
  } else {
    DropInTransit();
  }
  // Nothing stays in the air once the button is up.
  if (inTransit) DropInTransit();
  if (inTransit) ReturnInTransit();
  refreshBays();
  Invalidate();
}

// An empty slot takes the model through ActivateEmptySlot, which uses the first empty slot; a full
// or must-have slot with an unlocked vehicle swaps models.
void INVENTORYSELECT::podToPod(int32_t i) {
  PodLoadout* slot = slotAt(i);
  const int32_t from = source - kPodModel;
  if (!slot || !inTransit) return;
  if (slot->status == kSlotEmpty) {
    ActivateEmptySlot();
  } else if ((slot->status == kSlotFull || slot->status == kSlotMustHave) &&
             !slot->VehicleLocked()) {
    exchangeModel(i);
  } else {
    DropInTransit();
  }
  // The pod went over: the slot it left is emptied as when its model is
  // dropped on the storage, so no slot keeps a pilot and modules without
  // a pod.
  if (!inTransit && slotAt(from) && !slotAt(from)->Vehicle()) UnloadPod(from, false);
}

// Used by Back in modes 9, 10 and 34. Pods and unmarked units go to storage, the squad is reset
// and the inventory file is read again.
void INVENTORYSELECT::throwAwaySetUp() {
  CampaignState* c = campaign();
  if (!c) return;
  for (int32_t i = 0; i < kPodSlots; i++) UnloadPod(i, true);
  c->ResetPodSlots();
  detachAll();
  target = nullptr;
  for (ItemContainer* units : {static_cast<ItemContainer*>(&c->Ravens()),
                               static_cast<ItemContainer*>(&c->Tanks())}) {
    for (auto& unit : units->TakeUnmarked()) c->Storage().Add(*unit);
  }
  c->ResetSquad();
  c->ReadCampaignFile(c->InventoryFileName().c_str(), false);
  c->ClearMissionLaunched();
  // The inventory file may have replaced storage (SET_STORAGE_BEGIN): the
  // old container is gone, so the screen holds the campaign's new one.
  storage = &c->Storage();
}

// Titles are centred on fixed x positions. In the pod view, two lines join fixed points on the
// frames to the middle of the selected pod button's left and right edges, in coordinates relative
// to this screen.
void INVENTORYSELECT::Draw(const ZVGRect& clip) {
  StaticBitmap::Draw(clip);
  Gfx::UseFontNamed("Helv22b.fnt");
  Gfx::SetColor(0, 255, 0);
  struct Title {
    const char* text;
    int32_t centre;
  };
  for (const Title t : {Title{"Inventory", 114}, Title{"Active Units", 401}, Title{"Load-Out", 667}}) {
    Gfx::DrawText(t.centre - Gfx::TextWidth(t.text) / 2, 50, t.text);
  }
  if (unitView != 0 || !podList) return;
  Gadget* row = podList->SelectedItem();
  if (!row || !row->IsShown()) return;
  const int32_t middle = (row->AbsRect().top + row->AbsRect().bottom) / 2 - absTop;
  const int32_t left = row->AbsRect().left - absLeft, right = row->AbsRect().right - absLeft;
  Gfx::Line(259, 313, left, middle);
  Gfx::Line(540, 313, right, middle);
}

bool INVENTORYSELECT::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  // While the switcher fades, memos are left unhandled.
  if (switcher && switcher->IsFading()) return false;
  CampaignState* c = campaign();
  if (!c) return false;
  Gadget* sender = memo.sender;
  if (memo.IsA(TabSelectMemo::kClassName)) {
    auto& tab = static_cast<TabSelectMemo&>(memo);
    const char* name = tab.tabName ? tab.tabName : "";
    // A tab memo is told apart by the bar that owns the sending tab.
    if (sender && sender->parent == categoryTabs) {
      static constexpr struct {
        const char* tab;
        int32_t bits;
      } kTabs[] = {{"Units", kCategoryVehicle},
                   {"Pilots", kCategoryPilot},
                   {"Power", kCategoryPower | kCategoryPower2},
                   {"Explosive", kCategoryExplosive},
                   {"Energy", kCategoryEnergy},
                   {"Standard", kCategoryStandard},
                   {"Defense", kCategoryDefensive | kCategoryDefensive2}};
      for (const auto& t : kTabs) {
        if (std::strcmp(name, t.tab) == 0) showStorageCategories(t.bits);
      }
    } else if (sender && sender->parent == unitTabs) {
      if (std::strcmp(name, "Ravens") == 0) {
        ShowRavenView();
      } else if (std::strcmp(name, "Tanks") == 0) {
        ShowTankView();
      } else {
        ShowPodView();
      }
    }
    return true;
  }
  if (memo.IsA(DblClickMemo::kClassName)) {
    if (inTransit) return true;
    if (sender == storageList) {
      if (!MayArm()) return true;
      inTransit = TakeSelected(storageList, *storage, true);
      source = kStorage;
      if (!inTransit) {
        source = kNone;
        return true;
      }
      PodLoadout* slot = slotAt(targetSlot);
      // A pod model from storage goes to the bound slot: an empty slot is activated (through the
      // first empty slot), and a full or must-have slot swaps. Other items are refused for an
      // empty bound slot unless they are tanks or ravens.
      if (IsPodModel(*inTransit) && inTransit->kind == kVehicleItem) {
        const int32_t status = slot && targetSlot >= 0 ? slot->status : kSlotNotAvailable;
        if (status == kSlotEmpty) {
          ActivateEmptySlot();
        } else if (status == kSlotFull || status == kSlotMustHave) {
          exchangeModel(targetSlot);
        } else {
          ReturnInTransit();
        }
      } else if (targetSlot >= 0 && slot && slot->status == kSlotEmpty &&
                 inTransit->etype != "E_HTANK" && inTransit->etype != "E_RAVEN") {
        ReturnInTransit();
      } else {
        LoadInTransit();
      }
      // Anything not placed goes back, so a double click never leaves an item carried.
      if (inTransit) ReturnInTransit();
    } else if (sender == loadoutList) {
      if (!MayArm() || !target) return true;
      inTransit = TakeSelected(loadoutList, *target, true);
      source = kLoadout;
      ReturnInTransit();
    } else if (sender == podList) {
      int32_t i = 0;
      VehicleSellectButton* b = unitButtonAt(podList->SelectedItem());
      // Slot 0, the player's pod, is never unloaded by a double click.
      if (!b || std::sscanf(b->Name() ? b->Name() : "", "Pod%d", &i) != 1 || i <= 0) return true;
      if (c->canArm == 2) {
        PodLoadout* slot = slotAt(i);
        if (slot && slot->status == kSlotFull) {
          UnloadPod(i, false);
          refreshBays();
        }
      } else {
        // Called only for its refusal message: with a slot of -1 and canArm not 2, it refuses.
        MayArm(true, -1);
      }
    } else if (sender == tankList) {
      unloadRavenOrTank(false, false);
    } else if (sender == ravenList) {
      unloadRavenOrTank(true, false);
    }
    Invalidate();
    return true;
  }
  if (memo.IsA(DescribeMemo::kClassName)) {
    ModuleContainer* row = AsItemRow(sender);
    if (row && row->item && row->item->name != c->playerName) OpenDescription(this, *row->item);
    return true;
  }
  if (memo.IsA(MouseMoveMemo::kClassName)) {
    // dragRefused_ stops a refused drag from being tried again on every move until the button
    // comes up.
    if (inTransit || dragRefused_) return true;
    // The row is selected first because TakeSelected takes the selected row of its list.
    if (ModuleContainer* row = AsItemRow(sender); row && row->dragging && row->item) {
      ListBox* list = row->OwnerList();
      if (list == storageList) {
        list->SelectIndex(list->IndexOf(row));
        startDrag(TakeSelected(storageList, *storage, false), kStorage, nullptr);
      } else if (list == loadoutList && target) {
        if (!MayArm()) {
          dragRefused_ = true;
          endDrag();
          return true;
        }
        list->SelectIndex(list->IndexOf(row));
        startDrag(TakeSelected(loadoutList, *target, false), kLoadout, nullptr);
      }
      return true;
    }
    VehicleSellectButton* b = unitButtonAt(sender);
    if (!b || !b->dragging) return true;
    int32_t i = -1;
    if (named(b, "Tank")) {
      unloadRavenOrTank(false, true);
    } else if (named(b, "Raven")) {
      unloadRavenOrTank(true, true);
    } else if (std::sscanf(b->Name() ? b->Name() : "", "Pod%d", &i) == 1) {
      PodLoadout* slot = slotAt(i);
      // A model can be dragged only from a slot that is not locked or must-have and whose vehicle
      // is unlocked, when canArm is 2 or the slot is 0; kPodModel + i records the slot it left.
      if (slot && slot->status != kSlotLocked && slot->status != kSlotMustHave &&
          (c->canArm == 2 || i == 0) && slot->Vehicle() && !slot->VehicleLocked()) {
        startDrag(slot->TakeVehicle(), kPodModel + i, "ibPodMod.bmp");
      }
    }
    if (!inTransit) dragRefused_ = true;
    return true;
  }
  if (memo.IsA(MouseUpMemo::kClassName)) {
    auto& up = static_cast<MouseUpMemo&>(memo);
    if (inTransit && sender) {
      // The memo's point is relative to the sender, so it is made absolute for the hit test in
      // DropAt.
      DropAt(sender->AbsRect().left + up.x, sender->AbsRect().top + up.y);
      return true;
    }
    dragRefused_ = false;
    // The right button on a unit button describes its pod model.
    VehicleSellectButton* b = unitButtonAt(sender);
    int32_t i = -1;
    if (b && up.buttons == 2 && std::sscanf(b->Name() ? b->Name() : "", "Pod%d", &i) == 1) {
      if (PodLoadout* slot = slotAt(i); slot && slot->Vehicle()) OpenDescription(this, *slot->Vehicle());
      return true;
    }
    return false;
  }
  if (memo.IsA(ScrollMemo::kClassName)) {
    Invalidate();
    return true;
  }
  if (!memo.IsA(ClickMemo::kClassName) || !sender) return false;
  CampaignTrace("ItemInTransit: %p\n", static_cast<void*>(inTransit.get()));
  if (inTransit) return true;
  if (named(sender, "Back")) {
    storage->ShowAll();
    // Back undoes a fresh set-up, and storage shows all its categories again because this screen
    // filtered them.
    if (mode == 9 || mode == 10 || mode == 34) throwAwaySetUp();
    detachAll();
    if (switcher) switcher->GoToScreen(mode == 14 ? 14 : 9);
  } else if (named(sender, "Launch")) {
    storage->ShowAll();
    if (mode == 9 && switcher) switcher->GoToScreen(24);
  } else if (named(sender, "Buy")) {
    storage->ShowAll();
    storage->DetachList();
    if (switcher) switcher->GoToScreen(10);
  } else if (sender == podList) {
    int32_t i = 0;
    VehicleSellectButton* b = unitButtonAt(podList->SelectedItem());
    if (b && std::sscanf(b->Name() ? b->Name() : "", "Pod%d", &i) == 1) SelectPod(i);
  }
  return true;
}

// A mouse up on the screen itself drops any carried item at the absolute point and always restores
// the normal cursor.
void INVENTORYSELECT::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  StaticBitmap::OnMouseUp(x, y, buttons);
  if (inTransit) DropAt(absLeft + x, absTop + y);
  endDrag();
}
