// Option menus of the in-game menu window: up to 40 items, each with a
// hot-key letter and a label made of its text and the value it shows.
// Subclasses answer the keys (OnKey); the window shows the lines.
#pragma once

#include <cstdint>
#include <string>

// Where a menu list shows itself: the message panel's menu, or a test fake.
class MenuWindow {
 public:
  virtual ~MenuWindow() = default;
  virtual void OpenMenu() = 0;
  virtual void SetLine(int32_t slot, int32_t hotKey, const char* label) = 0;
};

class MenuList {
 public:
  static constexpr int32_t kMaxItems = 40;
  static constexpr size_t kLabelSize = 256;  // text and suffix, terminator included

  enum LabelKind : int32_t {
    kNoValue = 0,
    kOnOff = 1,
    kHighLow = 2,
    kPlayersPowermap = 3,
    kDegreesCardinal = 4,
    kTextureDepth = 5,
    kLevel = 6,
  };

  struct Item {
    std::string text;
    std::string label;  // at most kLabelSize - 1 characters
    int32_t kind = 0;
    const int32_t* value = nullptr;
    int32_t id = 0;
    int32_t index = 0;
    int32_t hotKey = 0;
  };

  virtual ~MenuList() = default;

  // Empties the list, binds it to the window (which may be null) and opens
  // the window's menu.
  void Init(MenuWindow* window);
  // The new count, or 0 when the list is full. A hot key 0 becomes the
  // letter of the item's place ('A' for the first).
  int32_t AddItem(int32_t hotKey, const char* text, int32_t kind, const int32_t* value, int32_t id);
  // Rebuilds the item's label; false for an on/off item.
  bool OptionLabel(Item& item);
  // 0 or 1 when an item took the key (1 also when it changed its value),
  // else the key itself.
  int32_t HandleKey(int32_t key);

  int32_t Count() const { return count_; }
  const Item& ItemAt(int32_t index) const { return items_[index]; }
  bool EdgeHotKeyUsed() const { return edgeHotKey_; }

 protected:
  // An item's answer to its key: 0 taken, 1 taken and its value changed
  // (the label is rebuilt), 2 taken, anything else not taken.
  virtual int32_t OnKey(int32_t id, int32_t key) = 0;

 private:
  void showLine(const Item& item);

  Item items_[kMaxItems];
  int32_t count_ = 0;
  MenuWindow* window_ = nullptr;
  bool edgeHotKey_ = false;
};
