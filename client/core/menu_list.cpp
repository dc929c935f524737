/*
 * Holds up to 40 menu items in a fixed array, builds each item's label from its text and the
 * suffix its value gives, and pushes each line to the bound window. HandleKey matches a key
 * against the items' hot keys and lets the subclass's OnKey answer. When OnKey answers 1, the
 * label is rebuilt from the current value and shown again. Values are read through stored pointers
 * each time a label is built, so each pointer must stay valid while its item is in the list.
 */
#include "client/core/menu_list.h"

namespace {

// ASCII letters only; other keys pass unchanged.
int32_t upper(int32_t key) {
  return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// Any nonzero value counts as on; kLevel names only 0..3 and gives no suffix for other values.
const char* suffixOf(int32_t kind, int32_t value) {
  const bool on = value != 0;
  switch (kind) {
    case MenuList::kOnOff:
      return on ? " : on" : " : off";
    case MenuList::kHighLow:
      return on ? " : high" : " : low";
    case MenuList::kPlayersPowermap:
      return on ? " : players" : " : powermap";
    case MenuList::kDegreesCardinal:
      return on ? " : degrees" : " : cardinal";
    case MenuList::kTextureDepth:
      return on ? " : 16 bit textures" : " : 8 bit paletized";
    case MenuList::kLevel:
      switch (value) {
        case 0:
          return " : off";
        case 1:
          return " : low";
        case 2:
          return " : medium";
        case 3:
          return " : high";
        default:
          return "";
      }
    default:
      return "";
  }
}

}  // namespace

void MenuList::Init(MenuWindow* window) {
  for (Item& item : items_) item = Item{};
  count_ = 0;
  window_ = window;
  edgeHotKey_ = false;
  if (window_) window_->OpenMenu();
}

int32_t MenuList::AddItem(int32_t hotKey, const char* text, int32_t kind, const int32_t* value,
                          int32_t id) {
  if (count_ >= kMaxItems) return 0;
  Item& item = items_[count_];
  item.text = text ? text : "";
  item.kind = kind;
  item.value = value;
  item.id = id;
  item.index = count_;
  // The third item, with count_ 2, gets 'C'.
  item.hotKey = hotKey == 0 ? 'A' + count_ : hotKey;
  OptionLabel(item);
  showLine(item);
  // Only explicit hot keys set this; the letters picked automatically do not.
  if (hotKey == 'A' || hotKey == 'Z' || hotKey == 'a' || hotKey == 'z') edgeHotKey_ = true;
  return ++count_;
}

bool MenuList::OptionLabel(Item& item) {
  // Texts come from scripts and packets: the label keeps its fixed size.
  std::string label = item.text.substr(0, kLabelSize - 1);
  if (item.value) label += suffixOf(item.kind, *item.value);
  if (label.size() > kLabelSize - 1) label.resize(kLabelSize - 1);
  item.label = std::move(label);
  return item.kind != kOnOff;
}

// Items sharing a hot key are tried in order; an answer other than 0, 1 or 2 passes the key on to
// the next one. When no item takes the key, the uppercased key comes back.
int32_t MenuList::HandleKey(int32_t key) {
  key = upper(key);
  for (int32_t i = 0; i < count_; ++i) {
    Item& item = items_[i];
    if (item.hotKey != key) continue;
    switch (OnKey(item.id, key)) {
      case 0:
        return 0;
      case 1:
        OptionLabel(item);
        showLine(item);
        return 1;
      case 2:
        return 1;
      default:
        break;
    }
  }
  return key;
}

void MenuList::showLine(const Item& item) {
  if (window_) window_->SetLine(item.index, item.hotKey, item.label.c_str());
}
