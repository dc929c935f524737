// The campaign's hub between missions: a picture with hot spots that lead
// to the two mission briefings, the options, the shop, saving, loading,
// the skirmish set-up and back to the main screen.
#pragma once

#include <cstdint>

#include "frontend/ui/static_bitmap.h"

class MissionControl : public StaticBitmap {
 public:
  static const char* const kClassName;
  MissionControl(const char* name, const char* image, int32_t flag);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  // The one-time trade notice; the switcher calls it on every visit.
  void OnOpen();
  // Reads mission n's inventory file over a fresh squad. False (with a
  // message) when the mission has no playable library number.
  bool LoadMission(int32_t n);
};
