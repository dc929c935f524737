// Stand-in for the screen switcher until it is built: the root gadget of the
// front end, covering the screen, showing no screen yet.
#pragma once

#include <cstdint>

#include "frontend/ui/gadget.h"

class ScreenSwitcher : public RootGadget {
 public:
  static const char* const kClassName;
  ScreenSwitcher(int32_t width, int32_t height);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void GoToScreen(int32_t state);
};
