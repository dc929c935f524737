// The scroll bar: arrow buttons at both ends, a square thumb and a track,
// holding a position in [minimum, maximum] moved in steps.
#pragma once

#include <cstdint>

#include "frontend/ui/button.h"
#include "frontend/ui/gadget.h"

// ScrollMemo is what ScrollBar sends its parent after each change of position, built with the bar
// as its argument.
VORANTIS_MEMO_CLASS(ScrollMemo, GadgetMemo)

class ScrollBarButton : public Button {
 public:
  static const char* const kClassName;
  enum Arrow : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
  ScrollBarButton(const char* name, int32_t arrow);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;

  // One of Arrow. kRight and any value outside 0..2 draw a right-pointing arrow.
  int32_t arrow;
};

class ScrollBar : public Gadget {
 public:
  static const char* const kClassName;
  ScrollBar(const char* name, int32_t width, int32_t height, bool horizontal);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  void SetTransparent(bool transparent) override;
  void Draw(const ZVGRect& clip) override;
  void Invalidate() override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  bool OnMemo(GadgetMemo& memo) override;

  void SetPosition(int32_t value);
  int32_t GetPosition() const { return position; }
  // Red in the low byte.
  void SetColor(uint32_t rgb);
  void SetHiliteColor(uint32_t rgb);
  void SetBorders(int32_t up, int32_t thumb, int32_t down);
  bool IsHorizontal() const { return orientation != 0; }
  // The arrows and thumb are squares with sides of this size.
  int32_t Thickness() const { return orientation ? Height() : Width(); }
  int32_t Length() const { return orientation ? Width() : Height(); }
  int32_t ThumbAlong() const;

  // Nonzero means horizontal.
  int32_t orientation = 0;
  uint32_t barColor = 0x808080;
  uint32_t hiliteColor = 0x000000;
  // SetPosition and the mouse handlers keep position within [minimum, maximum]. A step of 0 or
  // less acts as 1, and a mouse page moves page rounded down to whole steps.
  int32_t minimum = 0, maximum = 9, step = 1, page = 3, position = 0;
  // The thumb's offset along the bar when it was pressed; a drag far off the bar returns to it.
  int32_t grab = 0;
  // 0 when not paging, 1 while paging toward maximum, 2 toward minimum; Draw lights the track to
  // match.
  int32_t paging = 0;
  uint8_t transparentFlag = 0;
  ScrollBarButton* up = nullptr;
  ScrollBarButton* down = nullptr;
  Button* thumb = nullptr;

 private:
  void placePart(Gadget* part, int32_t along);
  void placeThumb();
  void drag(int32_t a, int32_t c);
  void notify();
  int32_t stepSize() const { return step > 0 ? step : 1; }
};
