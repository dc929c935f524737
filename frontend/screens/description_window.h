// The small window that describes one inventory item: a module's
// catalogue text, or a pilot's statistics as a bar chart. Any click on it
// closes it.
#pragma once

#include <cstdint>

#include "frontend/ui/static_bitmap.h"

class InventoryItem;

class DescriptionWindow : public StaticBitmap {
 public:
  static const char* const kClassName;
  // The image argument is not used: the window always shows its own
  // picture. The item must outlive the window or be described by a copy.
  DescriptionWindow(const char* name, const char* image, int32_t flag, const InventoryItem* item);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  bool OnMemo(GadgetMemo&) override { return false; }
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;

  // The length of a statistic's bar: the value, wages in hundreds, kept
  // within the chart.
  static int32_t BarLength(int32_t value);

  const InventoryItem* item = nullptr;

 private:
  // A pilot's figures, copied when the window is made.
  bool pilot_ = false;
  int32_t stats_[6] = {};
};

// Puts a description window for the item in front of the screen at
// (250, 200); a screen keeps at most one.
DescriptionWindow* OpenDescription(Gadget* screen, const InventoryItem& item);
