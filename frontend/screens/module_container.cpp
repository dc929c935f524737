/*
 * Provides the row gadget that shows one inventory item in a list box, and the adapter that lets
 * an item container fill a ListBox with such rows. A row draws itself from its item and its own
 * width: the width picks the font, the colours and whether a price is shown. Mouse input on the
 * row, or on its small icon, is turned into memos sent to the parent, which decides what a press,
 * release, click, double click, drag or description request does. The adapter creates rows through
 * MakeRow and does nothing when it has no box.
 */
#include "frontend/screens/module_container.h"

#include <cstdio>

#include "frontend/screens/campaign/inventory_item.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/ui/button.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/static_bitmap.h"
#include "platform/os/path.h"

namespace {

struct Icons {
  const char* small;
  const char* large;
};

// Categories not listed here fall back to the basic icons; the paired categories share a picture.
Icons iconsOf(int32_t category) {
  switch (category) {
    case kCategoryDefensive:
    case kCategoryDefensive2: return {"iDefMod.bmp", "ibDefMod.bmp"};
    case kCategoryEnergy: return {"iEnrMod.bmp", "ibEnrMod.bmp"};
    case kCategoryExplosive: return {"iExpMod.bmp", "ibExpMod.bmp"};
    case kCategoryPower:
    case kCategoryPower2: return {"iPowMod.bmp", "ibPowMod.bmp"};
    case kCategoryVehicle: return {"iPodMod.bmp", "ibPodMod.bmp"};
    case kCategoryPilot: return {"iPilMod.bmp", "ibPilMod.bmp"};
    default: return {"iBasMod.bmp", "ibBasMod.bmp"};
  }
}

// Only modules and vehicles show a count; every other kind gets an empty count text, so Draw skips
// the count.
bool countsUnits(const InventoryItem* item) {
  return item && (item->kind == kModuleItem || item->kind == kVehicleItem);
}

}  // namespace

const char* SmallCategoryIcon(int32_t category) { return iconsOf(category).small; }
const char* LargeCategoryIcon(int32_t category) { return iconsOf(category).large; }

const char* const ModuleContainer::kClassName = "ModuleContainer";
const char* const UpdateMemo::kClassName = "UpdateMemo";
const char* const DescribeMemo::kClassName = "DescribeMemo";

// A null item gives a bare 180 by 32 row with no name, count or icon. Otherwise the item is
// pointed back at the row through SetRow, so later count changes can reach it.
ModuleContainer::ModuleContainer(const char* name, InventoryItem* shown) : Gadget(name) {
  item = shown;
  if (item) {
    nameText = item->name;
    rebuildCount();
    const char* icon = SmallCategoryIcon(item->category);
    describeIcon = new Button("Description", nullptr, icon, icon, icon, icon);
    AddChild(describeIcon);
    describeIcon->MoveTo(4, 8);
    describeIcon->SetSize(16, 16);
    describeIcon->Show(true);
    describeIcon->Gadget::SetTransparent(true);
  }
  SetSize(180, 32);
  if (item) item->SetRow(this);
}

ModuleContainer::~ModuleContainer() {
  // The item is unlinked only if it still points at this row, since another row may have taken it
  // over.
  if (item && item->row == this) item->row = nullptr;
}

bool ModuleContainer::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* ModuleContainer::ClassName() const { return kClassName; }

void ModuleContainer::SetEnabled(bool enabled) { EnableAndRepaint(*this, enabled); }

void ModuleContainer::SetTransparent(bool transparent) { flag = transparent; }

void ModuleContainer::rebuildCount() {
  countText.clear();
  if (countsUnits(item)) countText = std::to_string(item->GetCount());
}

// Goes through OnMemo so an outside change and an UpdateMemo share one path: the count is rebuilt,
// then the row repaints.
void ModuleContainer::ItemChanged() {
  UpdateMemo memo(nullptr);
  OnMemo(memo);
}

ListBox* ModuleContainer::OwnerList() const {
  // Walks every ancestor, not just the parent, because the row may sit inside an inner area of the
  // list box.
  for (Gadget* g = parent; g; g = g->parent) {
    if (g->IsA(ListBox::kClassName)) return static_cast<ListBox*>(g);
  }
  return nullptr;
}

bool ModuleContainer::InListNamed(const char* listName) const {
  const ListBox* list = OwnerList();
  return list && list->Name() && platform::equalsIgnoreCase(list->Name(), listName);
}

void ModuleContainer::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseDown(x, y, buttons);
  MouseDownMemo memo(this, buttons, x, y);
  tellParent(memo);
  downX = x;
  downY = y;
  pressed = 1;
}

void ModuleContainer::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseUp(x, y, buttons);
  pressed = 0;
  dragging = 0;
  if (FrontEndApp* fe = GetFrontEnd()) fe->SetCursorMode(0);
  MouseUpMemo up(this, buttons, x, y);
  // The release is reported first, then the click, then a double click; each later memo is sent
  // only if the row is still alive.
  tellParent(up);
  // The screen may have moved this row's item away in answer.
  if (IsDying()) return;
  ClickMemo click(this, buttons);
  tellParent(click);
  if (IsDying()) return;
  if (buttons == 1) {
    // Unsigned subtraction keeps the gap right when clockMs wraps. Example: last click at 1000 ms,
    // this one at 1200 ms gives 200, under 250, so it is a double click. Clearing lastClickMs
    // afterwards stops a third click from counting as another double.
    if (uint32_t(clockMs) - uint32_t(lastClickMs) < uint32_t(kDoubleClickMs)) {
      lastClickMs = 0;
      DblClickMemo dbl(this, 1);
      tellParent(dbl);
    } else {
      lastClickMs = clockMs;
    }
  } else if (buttons == 2) {
    // A right-button release asks the screen to describe the item.
    DescribeMemo describe(this);
    tellParent(describe);
  }
}

void ModuleContainer::OnMouseMove(int32_t x, int32_t y) {
  // The flag is cleared on every move and set again only while the press lasts past the drag
  // distance.
  dragging = 0;
  const auto far = [](int32_t a, int32_t b) { return a - b > kDragDistance || b - a > kDragDistance; };
  // Marked items cannot be dragged. A pointer more than 5 px off in either axis starts a drag.
  // Example: a press at (10,10) and a move to (16,10) differ by 6, so a drag starts.
  if (pressed && item && !item->marked && (far(x, downX) || far(y, downY))) {
    if (FrontEndApp* fe = GetFrontEnd()) {
      fe->SetDragBitmap(LargeCategoryIcon(item->category));
      fe->SetCursorMode(1);
    }
    dragging = 1;
  }
  MouseMoveMemo memo(this, 1, x, y);
  tellParent(memo);
}

void ModuleContainer::OnMouseEnter() {
  MouseEnterMemo memo(this);
  tellParent(memo);
}

void ModuleContainer::OnMouseLeave() {
  MouseLeaveMemo memo(this);
  tellParent(memo);
}

void ModuleContainer::Tick(uint32_t elapsedMs) {
  const int32_t w = Width();
  // This is checked on each tick rather than in the constructor, because MakeRow sets the final
  // width after construction and the owning list is known only once the row is inserted.
  if (describeIcon && (w == 139 || w == 202 || InListNamed("salvage"))) {
    describeIcon->Destroy();
    describeIcon = nullptr;
    Invalidate();
  }
  // Unsigned addition lets the clock wrap instead of overflowing a signed value.
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
}

bool ModuleContainer::OnMemo(GadgetMemo& memo) {
  if (memo.IsA(UpdateMemo::kClassName)) {
    rebuildCount();
    Invalidate();
    return true;
  }
  if (describeIcon && memo.sender == describeIcon) {
    if (memo.IsA(MouseMoveMemo::kClassName) || memo.IsA(MouseUpMemo::kClassName) ||
        memo.IsA(MouseDownMemo::kClassName)) {
      auto& p = static_cast<PointerMemo&>(memo);
      // Pointer memos from the icon carry icon coordinates; adding the icon's offset turns them
      // into row coordinates, so pressing the icon acts like pressing the row.
      const int32_t x = p.x + describeIcon->GetX(), y = p.y + describeIcon->GetY();
      if (memo.IsA(MouseMoveMemo::kClassName)) {
        OnMouseMove(x, y);
      } else if (memo.IsA(MouseUpMemo::kClassName)) {
        // Resetting lastClickMs keeps a release on the icon from pairing with a later click into a
        // double click.
        lastClickMs = 0;
        OnMouseUp(x, y, p.buttons);
      } else {
        OnMouseDown(x, y, p.buttons);
      }
      return true;
    }
    if (memo.IsA(ClickMemo::kClassName)) {
      lastClickMs = 0;
      DescribeMemo describe(this);
      tellParent(describe);
      return true;
    }
    return false;
  }
  if (memo.IsA(ListItemSelectMemo::kClassName)) {
    // Rows in the salvage list never show the selection highlight.
    highlighted = !InListNamed("salvage");
    Invalidate();
    return true;
  }
  if (memo.IsA(ListItemUnSelectMemo::kClassName)) {
    highlighted = 0;
    Invalidate();
    return true;
  }
  return false;
}

void ModuleContainer::Draw(const ZVGRect& clip) {
  (void)clip;
  const int32_t w = Width(), h = Height();
  const bool marked = item && item->marked;
  const bool pilot = item && item->IsPilot();
  // Width picks the layout: 202 is the green scheme, 295 is the shop layout with a price under the
  // name, and widths below 201 use the small font.
  const bool arming = w == 202;
  if (!marked && highlighted) {
    if (arming) {
      Gfx::SetColor(50, 255, 50);
    } else {
      Gfx::SetColor(0, 0, 190);
    }
    Gfx::FillRect(0, 0, w, h);
  }
  if (!nameText.empty()) {
    Gfx::UseFontNamed(w < 201 ? "Helv13.fnt" : arming ? "Helv17b.fnt" : "Helv22b.fnt");
    if (!marked) {
      if (arming) {
        highlighted ? Gfx::SetColor(0, 0, 0) : Gfx::SetColor(50, 255, 50);
      } else {
        pilot ? Gfx::SetColor(0, 255, 255) : Gfx::SetColor(255, 255, 0);
      }
    } else if (pilot) {
      Gfx::SetColor(0, 95, 95);
    } else {
      arming ? Gfx::SetColor(50, 155, 50) : Gfx::SetColor(95, 95, 0);
    }
    if (w == 295) {
      Gfx::DrawText(24, 0, nameText.c_str());
    } else {
      Gfx::DrawText(4, (h - Gfx::TextHeight()) / 2, nameText.c_str());
    }
  }
  if (!countText.empty()) {
    Gfx::UseFontNamed(w < 201 ? "Helv13.fnt" : "Helv22b.fnt");
    if (arming && highlighted) {
      Gfx::SetColor(0, 0, 0);
    } else if (!marked) {
      arming ? Gfx::SetColor(100, 255, 100) : Gfx::SetColor(255, 0, 0);
    } else {
      arming ? Gfx::SetColor(90, 155, 90) : Gfx::SetColor(95, 0, 0);
    }
    Gfx::DrawText(w - 6 - Gfx::TextWidth(countText.c_str()), (h - Gfx::TextHeight()) / 2,
                  countText.c_str());
  }
  if (w == 295 && item) {
    Gfx::UseFontNamed("Helv15.fnt");
    marked ? Gfx::SetColor(95, 95, 95) : Gfx::SetColor(255, 255, 255);
    int64_t price = item->price;
    // The storage list shows the sale value, two thirds of the price rounded toward zero, in 64
    // bits. Example: price 300 shows $200.
    if (InListNamed("InventoryBS")) price = price * 2 / 3;
    char text[32];
    std::snprintf(text, sizeof text, "$%lld", static_cast<long long>(price));
    priceText = text;
    Gfx::DrawText(26, 24, priceText.c_str());
  }
}

// ---- the list box binding ----

ModuleContainer* AsItemRow(Gadget* gadget) {
  // Checks the class before casting, so non-row list entries and null give null.
  return gadget && gadget->IsA(ModuleContainer::kClassName) ? static_cast<ModuleContainer*>(gadget)
                                                            : nullptr;
}

ItemRow* ListBoxItems::MakeRow(InventoryItem* item, int32_t width, int32_t height) {
  auto* row = new ModuleContainer("Item", item);
  row->SetSize(width, height);
  return row;
}

void ListBoxItems::Clear() {
  if (box_) box_->Clear();
}

int32_t ListBoxItems::Count() const { return box_ ? box_->ItemCount() : 0; }

ItemRow* ListBoxItems::RowAt(int32_t index) const {
  return box_ ? AsItemRow(box_->ItemAt(index)) : nullptr;
}

void ListBoxItems::Insert(ItemRow* row, int32_t index) {
  // The cast assumes the row came from MakeRow, so it is a ModuleContainer.
  if (box_ && row) box_->InsertItem(static_cast<ModuleContainer*>(row), index);
}

void ListBoxItems::Remove(ItemRow* row) {
  // Detaches the row from the box; the row is not destroyed here.
  if (box_ && row) box_->DetachItem(static_cast<ModuleContainer*>(row));
}
