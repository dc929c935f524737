/*
 * Root gadget covering the whole screen at the given size: it paints black under everything and
 * hands each requested screen state, with its own name, to leastLayerCall rather than building a
 * screen.
 */
#include "frontend/screens/screen_switcher_least.h"

#include "client/util/least_layer.h"
#include "frontend/ui/gfx_facade.h"

const char* const ScreenSwitcher::kClassName = "ScreenSwitcher";

ScreenSwitcher::ScreenSwitcher(int32_t width, int32_t height) : RootGadget("switcher") {
  SetRect({0, 0, width, height});
  Show(true);
}

bool ScreenSwitcher::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || RootGadget::IsA(className);
}

const char* ScreenSwitcher::ClassName() const {
  return kClassName;
}

// The background under every screen; it also wipes the pointer's old place.
void ScreenSwitcher::Draw(const ZVGRect& clip) {
  Gfx::SetColor(0, 0, 0);
  Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
}

void ScreenSwitcher::GoToScreen(int32_t state) {
  // The state is passed on unchanged; no screen is created or shown here.
  leastLayerCall("ScreenSwitcher::GoToScreen", state);
}
