// The combo box: a button showing the selected one of a set of string keys
// held in natural order, which opens a drop list of every key when clicked.
// Keys can be disabled one by one; subclasses choose what a key shows.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "frontend/ui/button.h"
#include "frontend/ui/natural_compare.h"

class ListBox;
class PopUp;

class ComboSelectMemo : public GadgetMemo {
 public:
  static const char* const kClassName;
  ComboSelectMemo(Gadget* s, std::string key) : GadgetMemo(s), text(std::move(key)) {}
  bool IsA(const char* className) const override {
    return ClassNameIs(className, kClassName) || GadgetMemo::IsA(className);
  }
  const char* ClassName() const override { return kClassName; }
  std::string GetText() const { return text; }

  std::string text;
};

class ComboBox : public Button {
 public:
  static const char* const kClassName;
  // With the flat look the box draws as a plain labelled button.
  explicit ComboBox(const char* name, bool flatLook = false);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void Click(int32_t buttons) override;
  void AutoSize() override;
  void DrawNormal(const ZVGRect& clip) override;
  void DrawPressed(const ZVGRect& clip) override;
  void DrawHover(const ZVGRect& clip) override;
  void DrawDisabled(const ZVGRect& clip) override;
  // What the box and its row show for a key.
  virtual std::string DisplayText(const std::string& key) const;

  // The first key added is selected, with a ComboSelectMemo.
  void AddItem(const std::string& key);
  // Keys that are not items change nothing.
  void Select(const std::string& key, bool notify);
  void SelectIndex(int32_t index, bool notify);
  // A stored value: the item when it is one (as Select); otherwise the box
  // shows the value itself with no item selected, so that a value the list
  // does not offer is not passed off as its first item.
  void ShowValue(const std::string& key, bool notify);
  int32_t ItemCount() const { return int32_t(items.size()); }
  std::string GetSelectedText() const;
  // The disabled set stays.
  void Clear();
  void DisableItem(const std::string& key);
  bool IsItemDisabled(const std::string& key) const;
  void EnableAllItems();
  // The open drop list, or null.
  PopUp* DropList();
  // The keys in order.
  const std::set<std::string, NaturalLess>& Items() const { return items; }

 private:
  void closeDropList();
  void drawBox(bool pressedLook);

  std::set<std::string, NaturalLess> items;
  std::set<std::string, NaturalLess>::const_iterator selection = items.end();
  std::set<std::string, NaturalLess> disabled;
  PopUp* popUp = nullptr;
  uint8_t flat = 0;
};
