/*
 * Helpers shared by the option pages. Each maker adds its gadget to the page first, then sets its
 * font, colours, size and place, and shows it. Named and ListCode serve the pages' memo handlers
 * and lists.
 */
#include "frontend/options/option_page_kit.h"

#include <strings.h>

#include <cstdio>

#include "frontend/ui/frame.h"
#include "frontend/ui/scroll_bar.h"
#include "frontend/ui/static_text.h"

namespace optionkit {

bool Named(const Gadget* g, const char* name) {
  if (!g) return false;
  // A null gadget name counts as "", so Named(g, "") matches a nameless gadget.
  return strcasecmp(g->Name() ? g->Name() : "", name) == 0;
}

StaticText* Heading(Frame* page, const char* name, const char* text, const char* font, int32_t x,
                    int32_t y, int32_t w, int32_t h) {
  auto* label = new StaticText(name, text);
  page->AddChild(label);
  label->MoveTo(x, y);
  label->SetSize(w, h);
  label->SetFontByName(font);
  label->SetColor(kGreen);
  label->Show(true);
  return label;
}

CheckBox* PlaceSwitch(Frame* page, CheckBox* box, const char* font, int32_t x, int32_t y) {
  page->AddChild(box);
  box->SetFontByName(font);
  box->SetFaceColor(kPageFill);
  box->SetLabelColor(kGreen);
  // The box is sized after its font is set, so it fits its text in that font.
  box->AutoSize();
  box->MoveTo(x, y);
  box->Show(true);
  return box;
}

ScrollBar* Slider(Frame* page, const char* name, int32_t x, int32_t y, int32_t length,
                  int32_t maximum) {
  auto* bar = new ScrollBar(name, length, 16, true);
  page->AddChild(bar);
  bar->minimum = 0;
  bar->maximum = maximum;
  bar->SetColor(kDarkGreen);
  bar->SetHiliteColor(kGreen);
  bar->MoveTo(x, y);
  // The slider starts at 0, and the pages set their own position later.
  bar->SetPosition(0);
  bar->Show(true);
  return bar;
}

void SetSwitch(CheckBox* box, bool on) {
  box->SetState(on);
  box->InvalidateOnce(true);
}

std::string ListCode(int32_t value) {
  char code[16];
  // For example, 4 gives "04", 123 gives "123" and −1 gives "−1". Any 32-bit value fits the
  // buffer.
  std::snprintf(code, sizeof code, "%02d", static_cast<int>(value));
  return code;
}

}  // namespace optionkit
