/*
 * Shows one inventory item in a small window. The title is drawn twice, in two shades one pixel
 * apart. A module gets a catalogue text child. A pilot's six figures are copied so that Draw can
 * paint them as a labelled bar chart under a separator. A mouse release sends the parent a
 * ClickMemo, then detaches and destroys the window. OpenDescription keeps a screen to one such
 * window by removing any old "ItemDesc" child first.
 */
#include "frontend/screens/description_window.h"

#include <algorithm>
#include <cstdio>

#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/module_container.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

namespace {

// The order matches stats_ as the constructor fills it; index 5 is wages.
constexpr const char* kLabels[] = {"Bravery:", "Gunnery:",  "Kills:",
                                   "Maneuvering:", "Sorties:", "Wages:"};

// The chart's grid ends at x 230; a longer bar would leave the window.
constexpr int32_t kLongestBar = 180;

// Makes a shown 250x25 title in the bold 22-point font at the given place and colour.
StaticText* nameText(const char* text, int32_t x, int32_t y, uint32_t rgb) {
  auto* t = new StaticText("Name", text);
  t->MoveTo(x, y);
  t->SetSize(250, 25);
  t->SetColor(rgb);
  t->SetFontByName("helv22b.fnt");
  t->Show(true);
  return t;
}

}  // namespace

const char* const DescriptionWindow::kClassName = "DescriptionWindow";

DescriptionWindow::DescriptionWindow(const char* name, const char* image, int32_t flag,
                                     const InventoryItem* described)
    : StaticBitmap(name) {
  (void)image;
  (void)flag;
  item = described;
  // The picture is set only if the file exists; otherwise the window keeps no image.
  if (DataFileExists("3Dinfobox.jpg")) SetImage("3Dinfobox.jpg", false);
  // OpenDescription later moves the window to (250, 200).
  MoveTo(429, 200);
  SetSize(340, 240);
  const char* title = item ? item->name.c_str() : "";
  // The text colours are red in the low byte.
  AddChild(nameText(title, 25, 28, 0xAAAAAA));
  AddChild(nameText(title, 26, 29, 0x2D2D2D));
  if (item) {
    auto* icon = new StaticBitmap("Image");
    const char* large = LargeCategoryIcon(item->category);
    if (DataFileExists(large)) icon->SetImage(large, false);
    icon->MoveTo(280, 23);
    icon->SetSize(32, 32);
    icon->Show(true);
    AddChild(icon);
    if (item->IsPilot()) {
      const auto& p = static_cast<const PilotItem&>(*item);
      pilot_ = true;
      const int32_t values[6] = {p.bravery, p.gunnery, p.kills, p.maneuvering, p.sorties, p.wages};
      std::copy(values, values + 6, stats_);
    } else {
      const char* text = "";
      // The catalogue is indexed from id - 1; with no campaign the text stays empty.
      if (gCampaign) text = gCampaign->catalogue.Description(item->id - 1);
      auto* desc = new StaticText("Desc", text);
      desc->MoveTo(40, 68);
      desc->SetSize(270, 250);
      desc->SetColor(0xFFFFFF);
      desc->SetFontByName("helv17b.fnt");
      desc->Show(true);
      AddChild(desc);
    }
  }
  Show(true);
}

bool DescriptionWindow::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* DescriptionWindow::ClassName() const { return kClassName; }

// Example: 250 gives 180, and -5 gives 0.
int32_t DescriptionWindow::BarLength(int32_t value) {
  return std::clamp(value, 0, kLongestBar);
}

void DescriptionWindow::Draw(const ZVGRect& clip) {
  StaticBitmap::Draw(clip);
  Gfx::SetColor(0, 0, 0);
  Gfx::Line(26, 57, 312, 57);
  Gfx::Line(26, 58, 312, 58);
  Gfx::SetColor(200, 200, 200);
  Gfx::Line(26, 56, 312, 56);
  if (!pilot_) return;
  Gfx::SetColor(90, 90, 90);
  // The grid is eleven vertical lines, 10 pixels apart, from x 130 to 230.
  for (int32_t x = 130; x <= 230; x += 10) Gfx::Line(x, 70, x, 185);
  for (int32_t i = 0; i < 6; i++) {
    const int32_t y = 72 + 20 * i;
    Gfx::UseFontNamed("Helv15b.fnt");
    const int32_t lw = Gfx::TextWidth(kLabels[i]);
    Gfx::SetColor(0, 0, 0);
    // Labels end at x 125 so that they line up on the right; the black copy one pixel lower right
    // acts as a shadow.
    Gfx::DrawText(125 - lw, y, kLabels[i]);
    Gfx::SetColor(200, 200, 200);
    Gfx::DrawText(124 - lw, y - 1, kLabels[i]);
    // Wages 4500 give a 45-pixel bar and the text "$4500"; other figures use their value as the
    // length.
    const int32_t v = BarLength(i == 5 ? stats_[i] / 100 : stats_[i]);
    Gfx::SetColor(0, 0, 200);
    Gfx::FillRect(131, y + 3, 131 + v, y + 8);
    Gfx::SetColor(0, 0, 100);
    Gfx::Rect(130, y + 2, 132 + v, y + 9);
    char text[24];
    std::snprintf(text, sizeof text, i == 5 ? "$%d" : "%d", stats_[i]);
    Gfx::UseFontNamed("Helv13b.fnt");
    Gfx::SetColor(0, 0, 0);
    Gfx::DrawText(240, y, text);
    Gfx::SetColor(200, 200, 200);
    Gfx::DrawText(239, y - 1, text);
  }
}

// The parent hears of the click while the window is still attached; only then is the window
// removed and destroyed.
void DescriptionWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  (void)x;
  (void)y;
  if (parent) {
    ClickMemo memo(this, buttons);
    parent->OnMemo(memo);
  }
  Invalidate();
  Detach();
  Destroy();
}

DescriptionWindow* OpenDescription(Gadget* screen, const InventoryItem& item) {
  // Returns null without a screen.
  if (!screen) return nullptr;
  if (Gadget* old = screen->FindChild("ItemDesc")) {
    old->Invalidate();
    old->Detach();
    old->Destroy();
  }
  auto* window = new DescriptionWindow("ItemDesc", "DescBack.bmp", 0, &item);
  screen->AddChildFront(window);
  window->MoveTo(250, 200);
  window->Invalidate();
  return window;
}
