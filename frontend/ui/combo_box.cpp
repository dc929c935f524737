/*
 * Implements ComboBox, a Button whose label is the selected one of a naturally ordered set of
 * string keys. A click builds a PopUp on the root that holds a ListBox with one borderless Button
 * row per key, each row named by its key. When the list reports a click, OnMemo reads the key back
 * from the chosen row's name, selects it, closes the list and passes a click on to the parent. The
 * popUp pointer is checked through DropList before use. Unless the box is built flat, it draws its
 * own text field and arrow cell instead of the Button face.
 */
#include "frontend/ui/combo_box.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "frontend/ui/frame.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/static_bitmap.h"

const char* const ComboSelectMemo::kClassName = "ComboSelectMemo";
const char* const ComboBox::kClassName = "ComboBox";

namespace {

constexpr int32_t kShownRows = 9;
constexpr int32_t kListBarWidth = 15;

}  // namespace

ComboBox::ComboBox(const char* name, bool flatLook) : Button(name, ""), flat(flatLook) {}

bool ComboBox::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Button::IsA(className);
}

const char* ComboBox::ClassName() const {
  return kClassName;
}

std::string ComboBox::DisplayText(const std::string& key) const {
  return key;
}

// ---- items ----

void ComboBox::AddItem(const std::string& key) {
  // Duplicate keys are ignored. A new key is selected, with a memo, whenever nothing is selected,
  // including after ShowValue showed a value that is not an item.
  if (!items.insert(key).second) return;
  if (selection == items.end()) Select(key, true);
}

void ComboBox::Select(const std::string& key, bool notify) {
  const auto it = items.find(key);
  if (it == items.end()) return;
  // A std::set iterator stays valid while other keys are inserted, so the selection survives
  // AddItem; Clear resets it.
  selection = it;
  SetText(DisplayText(key).c_str());
  if (notify && parent) {
    ComboSelectMemo memo(this, key);
    parent->OnMemo(memo);
  }
}

void ComboBox::ShowValue(const std::string& key, bool notify) {
  if (items.count(key)) {
    Select(key, notify);
    return;
  }
  // For a value outside the list no item is selected and no memo is sent.
  selection = items.end();
  SetText(DisplayText(key).c_str());
}

void ComboBox::SelectIndex(int32_t index, bool notify) {
  if (index < 0 || index >= ItemCount()) return;
  // The index counts in natural order; std::next walks the set, so the cost grows with the index.
  Select(*std::next(items.begin(), index), notify);
}

std::string ComboBox::GetSelectedText() const {
  return selection == items.end() ? std::string() : *selection;
}

void ComboBox::Clear() {
  items.clear();
  selection = items.end();
  SetText("");
}

void ComboBox::DisableItem(const std::string& key) {
  if (!items.count(key)) return;
  // Disabling the last enabled key disables the whole box, and disabling the selected key moves
  // the selection, with a memo, to the first enabled key. With items a, b and c and b selected,
  // disabling b selects a.
  disabled.insert(key);
  const auto firstEnabled = std::find_if(items.begin(), items.end(),
                                         [&](const std::string& k) { return !disabled.count(k); });
  if (firstEnabled == items.end()) {
    SetEnabled(false);
  } else if (selection != items.end() && *selection == key) {
    Select(*firstEnabled, true);
  }
}

bool ComboBox::IsItemDisabled(const std::string& key) const {
  return disabled.count(key) != 0;
}

void ComboBox::EnableAllItems() {
  disabled.clear();
  // Also re-enables the box that disabling every key had turned off.
  SetEnabled(true);
}

void ComboBox::AutoSize() {
  font.Use();
  // Even an empty box is at least as wide as a W; 19 pixels plus both borders are added to the
  // widest key.
  int32_t widest = Gfx::TextWidth("W");
  for (const std::string& key : items) widest = std::max(widest, Gfx::TextWidth(key.c_str()));
  SetSize(widest + 19 + 2 * borderWidth, Gfx::TextHeight() + 2 + 2 * borderWidth);
}

// ---- the drop list ----

PopUp* ComboBox::DropList() {
  // The pop-up lives on the root, so a screen change can take it away
  // without asking us.
  if (popUp && (!PopUp::IsLive(popUp) || popUp->Owner() != this || popUp->IsDying())) {
    popUp = nullptr;
  }
  return popUp;
}

void ComboBox::closeDropList() {
  // The pointer is cleared even when DropList found it stale, so the next Click starts fresh.
  if (PopUp* open = DropList()) open->Destroy();
  popUp = nullptr;
}

void ComboBox::Click(int32_t) {
  // A click while the list is open closes it and builds a new one; the buttons argument is not
  // used.
  closeDropList();
  Gadget* root = GetRootGadget();
  if (!root || IsDying()) return;

  popUp = new PopUp("droplist", this);
  popUp->SetFillColor(faceColor);
  popUp->SetBorderColor(labelColor);
  popUp->SetBorderVisible(true);
  auto* list = new ListBox(Name(), Width(), Height());
  popUp->AddChildFront(list);
  list->SetHiliteColor(labelColor);
  list->SetTextColor(faceColor);

  int32_t widest = 0, listHeight = 0, rowCount = 0;
  for (const std::string& key : items) {
    // The row's name is its key, which OnMemo reads back when the row is chosen.
    auto* row = new Button(key.c_str(), DisplayText(key).c_str());
    row->SetBorderWidth(0);
    row->SetFont(font);
    row->SetTextAlign(textAlign);
    row->SetFaceColor(faceColor);
    row->SetLabelColor(labelColor);
    row->SetEnabled(!disabled.count(key));
    row->AutoSize();
    widest = std::max(widest, row->Width());
    // Only the first kShownRows rows count toward the list height: twelve rows of 14 pixels give
    // 126.
    if (rowCount++ < kShownRows) listHeight += row->Height();
    list->AddItem(row, nullptr);
  }
  // Every row is then widened to the widest plus 2, and the list is 21 pixels wider again.
  widest += 2;
  for (int32_t i = 0; i < list->ItemCount(); i++) {
    Gadget* row = list->ItemAt(i);
    row->SetSize(widest, row->Height());
  }
  const int32_t w = widest + 21;

  // Up to nine rows fit exactly; one more pixel keeps the list from counting
  // them as overflowing, so only longer lists get a bar.
  bool scrolls = ItemCount() > kShownRows;
  if (!scrolls) listHeight++;
  int32_t x = absLeft - root->absLeft;
  int32_t y = absTop - root->absTop + Height();
  // The list ends at the root's bottom; a box too low for one row below it
  // keeps the whole list, which then opens upward.
  const int32_t roomBelow = root->Height() - y - 2;
  const int32_t firstRow = list->ItemCount() ? list->ItemAt(0)->Height() : 1;
  // When there is less room below than the list needs, but the first row still fits, the list is
  // cut to the room and scrolls.
  if (listHeight > roomBelow && roomBelow >= firstRow) {
    listHeight = roomBelow;
    scrolls = true;
  }
  listHeight = std::max(listHeight, 1);

  list->SetSize(w, listHeight);
  list->MoveTo(1, 1);
  list->SetItemHeight(10);
  list->SetHorizontalStep(32);
  list->SetVBarWidth(kListBarWidth);
  list->Show(true);
  // Rows are narrowed more when the list scrolls than when it does not.
  for (int32_t i = 0; i < list->ItemCount(); i++) {
    Gadget* row = list->ItemAt(i);
    row->SetSize(scrolls ? w - 17 : w - 6, row->Height());
  }
  list->Invalidate();

  popUp->SetSize(w + 2, listHeight + 2);
  GameApp* app = GetFrontEndApp();
  const int32_t screenHeight = app ? app->height : root->Height();
  // If the list would pass the bottom of the screen (the app height, or the root's height without
  // an app), it opens above the box, and y is clamped so it never starts above 0.
  if (y + 2 + listHeight > screenHeight) y = absTop - root->absTop - listHeight - 2;
  popUp->MoveTo(x, std::max(y, 0));
  popUp->Show(true);
}

bool ComboBox::OnMemo(GadgetMemo& memo) {
  if (memo.IsA(PopDownMemo::kClassName)) {
    // Only a pop-down from this box's own pop-up is handled; any other is left unhandled with
    // false.
    if (!popUp || memo.sender != popUp) return false;
    closeDropList();
    return true;
  }
  // A click from a ListBox while the drop list is open is a choice from that list.
  if (memo.IsA(ClickMemo::kClassName) && DropList() && memo.sender &&
      memo.sender->IsA(ListBox::kClassName)) {
    const auto* list = static_cast<ListBox*>(memo.sender);
    const Gadget* row = list->SelectedItem();
    const std::string key = row && row->Name() ? row->Name() : "";
    const int32_t buttons = static_cast<ClickMemo&>(memo).buttons;
    // A row with no name, or with a name that is not an item, selects nothing; the list still
    // closes and the click is still passed on.
    if (items.count(key)) Select(key, true);
    closeDropList();
    if (parent && !IsDying()) {
      ClickMemo out(this, buttons);
      parent->OnMemo(out);
    }
    return true;
  }
  return false;
}

// ---- drawing ----

void ComboBox::DrawNormal(const ZVGRect& clip) {
  // The flat look hands drawing to Button; otherwise only the pressed state draws the box with a
  // sunk bevel.
  if (flat) return Button::DrawNormal(clip);
  drawBox(false);
}

void ComboBox::DrawPressed(const ZVGRect& clip) {
  if (flat) return Button::DrawPressed(clip);
  drawBox(true);
}

void ComboBox::DrawHover(const ZVGRect& clip) {
  if (flat) return Button::DrawHover(clip);
  drawBox(false);
}

void ComboBox::DrawDisabled(const ZVGRect& clip) {
  if (flat) return Button::DrawDisabled(clip);
  drawBox(false);
}

void ComboBox::drawBox(bool pressedLook) {
  const bool isDisabled = flags & GF_DISABLED;
  const uint32_t face = isDisabled ? ScaleColor(faceColor, 0.75) : faceColor;
  const uint32_t label = isDisabled ? ScaleColor(labelColor, 0.75) : labelColor;
  // The bevel colours come from the mean of label and face, and are swapped for the pressed look.
  const uint32_t mid = AverageColor(label, face);
  uint32_t light = ScaleColor(mid, 1.25), dark = ScaleColor(mid, 0.75);
  if (pressedLook) std::swap(light, dark);
  const int32_t w = Width(), h = Height();
  // An arrow cell as wide as the box is high sits at the right, but only when the box is wider
  // than it is tall.
  const int32_t cell = w > h ? h : 0;
  const int32_t fieldWidth = w - cell;

  // An empty label draws no field and no field bevel.
  if (text && *text) {
    Gfx::SetColorRGB(face);
    Gfx::FillRect(0, 0, fieldWidth, h);
    font.Use();
    Gfx::SetColorRGB(label);
    const int32_t tw = Gfx::TextWidth(text), th = Gfx::TextHeight();
    int32_t tx = 0, ty = 0;
    if (tw > fieldWidth) {
      const int32_t dots = Gfx::TextWidth("...");
      const int32_t length = int32_t(std::strlen(text));
      int32_t n = 0;
      while (n < length && Gfx::TextWidthN(text, n + 1) + dots < fieldWidth) n++;
      if (n > 0) n--;
      const std::string shown = std::string(text, size_t(n)) + "...";
      PlaceByAlign(textAlign, fieldWidth - 8, h - 8, Gfx::TextWidth(shown.c_str()), th, &tx, &ty);
      Gfx::DrawText(4 + tx, 4 + ty, shown.c_str());
    } else {
      PlaceByAlign(textAlign, w - h - 8, h - 8, tw, th, &tx, &ty);
      Gfx::DrawText(4 + tx, 4 + ty, text);
    }
    Gfx::Bevel(0, 0, fieldWidth, h, light, dark, 1);
  }

  if (cell) {
    Gfx::SetColorRGB(face);
    Gfx::FillRect(fieldWidth, 0, w, h);
    // The arrow is h/3 lines, each two pixels wider than the one below, centred half a box height
    // from the right edge. For h 18 that is six lines from y 12 up to y 7, with widths 1 to 11.
    const int32_t n = h / 3;
    int32_t cx = fieldWidth + cell - h / 2, m = n;
    // Held under the pointer, the arrow moves one pixel right and, since its y uses 2m, two pixels
    // down.
    if (!isDisabled && hovering && pressed) {
      cx++;
      m++;
    }
    Gfx::SetColorRGB(label);
    for (int32_t i = 0; i < n; i++) Gfx::Line(cx - i, 2 * m - i, cx + i, 2 * m - i);
    Gfx::Bevel(fieldWidth, 0, w, h, light, dark, borderWidth);
  }
}
