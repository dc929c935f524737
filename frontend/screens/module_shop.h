// The campaign's supplies screen: the market on the left, the squad's
// storage on the right. Buying charges the price the moment an item leaves
// the market; selling credits two thirds of it. Seven tabs filter both
// lists by category.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/screens/module_container.h"
#include "frontend/ui/static_bitmap.h"

class Button;
class ItemContainer;
class InventoryItem;
class ListBox;
class StaticText;
class TwoStateButton;

// Marks every market item priced above the money and clears the mark on
// the others; changed (when given) hears of each item whose mark flipped.
void MarkUnaffordable(ItemContainer& market, int32_t money, void (*changed)(InventoryItem&));

class ModuleShop : public StaticBitmap {
 public:
  static const char* const kClassName;
  static constexpr int32_t kTabCount = 7;

  ModuleShop(const char* name, const char* image, int32_t flag);
  ~ModuleShop() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;

  void SetCameFrom(int32_t state) { cameFrom = state; }
  // Adds delta credits, shows the money and marks the market items that
  // cost more than the squad has.
  void ChangeMoney(int32_t delta);
  // What selling an item credits: two thirds of its price.
  static int32_t SaleCredit(const InventoryItem& item);

  // The units a move takes out of a list: one vehicle or pilot, a module's
  // load quantity. Null when nothing is selected or it cannot go.
  std::unique_ptr<InventoryItem> TakeSelected(ListBox* list, ItemContainer& from);
  void PutInMarket();
  void PutInStorage();
  void ReturnPending();
  void Buy();
  void Sell();
  void SelectTab(int32_t index);

  int32_t cameFrom = 0;
  Button* back = nullptr;
  Button* buy = nullptr;
  Button* sell = nullptr;
  StaticText* moneyLabel = nullptr;
  TwoStateButton* tabs[kTabCount] = {};
  ListBox* marketList = nullptr;
  ListBox* storageList = nullptr;
  ItemContainer* market = nullptr;
  ItemContainer* storage = nullptr;
  std::unique_ptr<InventoryItem> pending;
  int32_t origin = -1;

 private:
  void markUnaffordable();
  void showMoney();
  void detachLists();
  void takeForDrag(ModuleContainer& row);

  ListBoxItems marketItems_;
  ListBoxItems storageItems_;
};
