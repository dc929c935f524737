// The main menu: a full-screen picture with invisible click areas and the
// version in the bottom-right corner. It starts a campaign, online play,
// the skirmish set-up, the load and options screens, the credits, the intro
// again, or the final screen.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/static_bitmap.h"

class MAINSCREEN : public StaticBitmap {
 public:
  static const char* const kClassName;
  MAINSCREEN(const char* name, const char* image, bool transparent);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  bool OnMemo(GadgetMemo& memo) override;

  void Refresh();
  void ReadVersion();

  uint8_t firstRunChecked = 0;
  std::string versionLabel;
};

// The first line of "version.dat" without its line end (at most 255
// characters); empty when the file is missing or empty.
std::string ReadVersionLabel();
