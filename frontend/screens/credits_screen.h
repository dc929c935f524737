// The credits: eleven tall pages scrolling slowly up over a dark
// background to one of the special music tracks, each page loaded when the
// one before has come into view; a click or key runs them to the end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/ui/gadget.h"

class CachedBitmap;

class CreditsScreen : public Gadget {
 public:
  static const char* const kClassName;
  static constexpr int32_t kPages = 11;
  CreditsScreen(const char* name, const char* image, int32_t flag);
  ~CreditsScreen() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;

  void Start();
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  void OnKeyUp(const KeyEvent& key) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  // A missing page counts as height 0.
  int32_t PageHeight(int32_t index) const;

  std::vector<std::unique_ptr<CachedBitmap>> pages;
  int32_t clockMs = 0;
  int32_t trackAtStart = 0;
  int32_t sampleIndex = 0;
  std::array<int32_t, 5> frameSamples{9999, 9999, 9999, 9999, 9999};
  int32_t averageFrameMs = 0;
  uint8_t scrolling = 0;
  uint8_t finished = 0;
  uint8_t skipping = 0;
  int32_t x = 80;
  int32_t y = 610;
  int32_t currentPage = 0;
  int32_t heightAbove = 0;
  // Time spent waiting for the frame rate to settle.
  int32_t waitedMs = 0;

 private:
  void loadPage(int32_t index);
  void step();
};
