// The arming screen: the squad's storage on the left, the mission's units
// (pods, ravens, hover tanks) in the middle and the load-out of the chosen
// unit on the right. Items move by double click or by drag and drop; the
// mission's rules decide what may go where. An item being moved is held
// by the screen (in transit) and always ends up somewhere: no unit is lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/screens/module_container.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/two_state_button.h"

class Button;
class CampaignState;
class ItemContainer;
class ListBox;
class PodLoadout;
class StaticBitmap;
class TabBar;

// A unit button of the middle panel: its picture, model, pilot and bays.
class VehicleSellectButton : public TwoStateButton {
 public:
  static const char* const kClassName;
  VehicleSellectButton(const char* name, const char* image);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetTransparent(bool transparent) override { transparentFlag = transparent; }
  bool OnMemo(GadgetMemo& memo) override;
  void Draw(const ZVGRect& clip) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseMove(int32_t x, int32_t y) override;

  void SetPilotText(const char* text);
  void SetModelText(const char* text);
  void SetBays(int32_t n);
  void SetUsedBays(int32_t n);
  // 0 no icon, 1 the open lock, 2 the closed lock.
  void SetLockIcon(int32_t state);
  void SetPicture(const char* image);

  std::string pilotText;
  std::string modelText;
  StaticBitmap* lockIcon = nullptr;
  StaticBitmap* unlockIcon = nullptr;
  int32_t bays = 0;
  int32_t usedBays = 0;
  uint8_t transparentFlag = 0;
  // Our own: the pointer has been dragged off a press.
  uint8_t dragging = 0;
  int32_t downX = 0, downY = 0;
};

class INVENTORYSELECT : public StaticBitmap {
 public:
  static const char* const kClassName;
  // Where an item in transit came from.
  enum Source : int32_t {
    kNone = -1,
    kStorage = 0,
    kLoadout = 1,
    kPodModel = 10,  // + slot
    kUnitButton = 21,
  };

  INVENTORYSELECT(const char* name, const char* image, int32_t flag);
  ~INVENTORYSELECT() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  bool OnMemo(GadgetMemo& memo) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;

  void Open(int32_t mode);
  void Build();
  void SelectPod(int32_t i);
  void SelectRavens();
  void SelectTanks();
  void ShowPodView();
  void ShowRavenView();
  void ShowTankView();
  std::unique_ptr<InventoryItem> TakeSelected(ListBox* list, ItemContainer& from, bool doubleClick);
  void LoadInTransit();
  void ReturnInTransit();
  void DropInTransit();
  void UnloadPod(int32_t i, bool all);
  void ActivateEmptySlot();
  void SetPodImage(int32_t i, int32_t index);
  void BuildUnitButtons();
  // Whether the arming rule lets the player change the target; shows the
  // clan's message when not.
  bool MayArm(bool podButtonZeroOnly = false, int32_t slot = -1);
  // Drops the item in transit on whatever lies at the screen point.
  void DropAt(int32_t x, int32_t y);

  int32_t TargetSlot() const { return targetSlot; }
  int32_t UnitView() const { return unitView; }

  int32_t mode = 0;
  Button* backButton = nullptr;
  Button* buyButton = nullptr;
  Button* launchButton = nullptr;
  TabBar* categoryTabs = nullptr;
  TabBar* unitTabs = nullptr;
  VehicleSellectButton* podButtons[8] = {};
  ListBox* storageList = nullptr;
  ListBox* loadoutList = nullptr;
  ListBox* podList = nullptr;
  ListBox* ravenList = nullptr;
  ListBox* tankList = nullptr;
  ItemContainer* storage = nullptr;
  ItemContainer* target = nullptr;
  std::unique_ptr<InventoryItem> inTransit;
  int32_t source = kNone;

 private:
  CampaignState* campaign() const;
  void bindTarget(ItemContainer* container, int32_t slot);
  void detachAll();
  void refreshBays();
  void showStorageCategories(int32_t bits);
  void selectUnitTab(int32_t index);
  // A pod model dragged from one pod button onto another.
  void podToPod(int32_t i);
  void exchangeModel(int32_t slot);
  void replacePilot(int32_t slot);
  void putModelBack();
  void addUnitButton(ListBox* list, const char* name, const char* image);
  void removeUnitButton(ListBox* list);
  void startDrag(std::unique_ptr<InventoryItem> item, int32_t from, const char* dragImage);
  void endDrag();
  void unloadRavenOrTank(bool raven, bool dragged);
  void throwAwaySetUp();
  void freshSetUp();
  PodLoadout* slotAt(int32_t i) const;

  ListBoxItems storageItems_;
  ListBoxItems loadoutItems_;
  int32_t targetSlot = 0;  // -1: ravens or tanks
  int32_t unitView = 0;    // 0 pods, 1 ravens, 2 tanks
  bool dragRefused_ = false;
};

// The pod model number in a pod type name ("E_POD_MK2" gives 2), 0 when
// there is none.
int32_t PodModelOf(const std::string& etype);
bool IsPodModel(const InventoryItem& item);
