// The briefing map: a part of a large map picture stretched over the
// gadget, zoomed (more or less of the picture) and panned (the centre of
// the part shown) at once or smoothly over a time. Its children are the
// symbol containers, which it hands its view.
#pragma once

#include <cstdint>

#include "frontend/ui/static_bitmap.h"

class ZoomPanBitmap : public StaticBitmap {
 public:
  static const char* const kClassName;
  // Scales are tenths of a percent of the picture shown: 1000 shows all of
  // it, 500 half of each side.
  static constexpr int32_t kMinScale = 10;
  static constexpr int32_t kMaxScale = 1000000;

  ZoomPanBitmap(const char* name, const char* imageFile);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t dt) override;

  // The centre becomes the middle of the new picture.
  bool SetImage(const char* file);
  void SetScale(int32_t percent);
  void CentreOn(int32_t cx, int32_t cy);
  // Ignored while a zoom (or pan) runs; a time of 0 acts at once.
  void ZoomTo(int32_t percent, uint32_t ms);
  void PanTo(int32_t tx, int32_t ty, uint32_t ms);
  // Stops zoom, pan and every symbol; Thaw restores what was running.
  void Freeze();
  void Thaw();
  void PauseSymbols();
  void ResumeSymbols();
  // Ends any zoom and pan and forgets a freeze: the map starts over.
  void StopMotion();

  // The part of the picture shown, in picture pixels.
  ZVGRect ComputeView() const;
  // Hands the view to every symbol container.
  void ApplyView();
  // The picture's size; the gadget's own without a picture.
  int32_t MapWidth() const;
  int32_t MapHeight() const;

  uint8_t frozenZooming = 0, frozenPanning = 0;
  bool frozen = false;
  uint8_t zooming = 0;
  uint32_t zoomDuration = 0, panDuration = 0;
  int32_t scale = 1000, targetScale = 1000;
  double currentScale = 1000, scaleStep = 0;
  uint8_t panning = 0;
  int32_t centreX = 0, centreY = 0, targetX = 0, targetY = 0;
  double currentX = 0, currentY = 0, stepX = 0, stepY = 0;
  uint8_t panFollow = 1;
  uint32_t zoomElapsed = 0, panElapsed = 0;

 private:
  void centreOnImage();
  void setPaused(bool paused);
};
