// A filled rectangle with a border on any of its sides; the hover help a
// button shows next to itself; and the modal pop-up that closes when the
// mouse is released outside it.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/gadget.h"
#include "frontend/ui/gadget_font.h"

enum : uint32_t {
  FRAME_LEFT = 1,
  FRAME_TOP = 2,
  FRAME_RIGHT = 4,
  FRAME_BOTTOM = 8,
};

class Frame : public Gadget {
 public:
  static const char* const kClassName;
  explicit Frame(const char* name);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;

  // Red in the low byte.
  void SetFillColor(uint32_t rgb);
  void SetBorderColor(uint32_t rgb);
  void SetBorderVisible(bool visible);
  void SetBorderSides(uint32_t mask);
  const uint8_t* GetFillColor() const { return fillColor; }
  const uint8_t* GetBorderColor() const { return borderColor; }
  bool IsBorderVisible() const { return borderVisible; }

  uint8_t fillColor[3] = {0, 0, 0};
  uint8_t borderColor[3] = {255, 255, 255};
  uint8_t borderVisible = 0;
  uint32_t borderSides = 15;
};

class HelpTag : public Frame {
 public:
  static const char* const kClassName;
  HelpTag(const char* name, const char* text, Gadget* target);
  ~HelpTag() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  // Sizes the tag to its text and puts it centred under the target, or
  // above it near the bottom of the screen, inside the screen.
  void Place();
  // The target is deleted: every tag naming it forgets it (the gadget
  // destructor calls it).
  static void TargetGone(Gadget* gone);

  GadgetFont font{1};
  Gadget* target;
  std::string text;
};

VORANTIS_MEMO_CLASS(PopDownMemo, GadgetMemo)

class PopUp : public Frame {
 public:
  static const char* const kClassName;
  // The owner receives the pop-up's memos; a pop-up whose owner is deleted
  // first is destroyed with it and tells it nothing more.
  PopUp(const char* name, Gadget* owner);
  ~PopUp() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Show(bool show) override;
  void Destroy() override;
  bool OnMemo(GadgetMemo& memo) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;

  // Every live pop-up of the gadget loses its owner and is destroyed (the
  // gadget destructor calls it).
  static void OwnerGone(Gadget* owner);
  // Whether the pointer names a pop-up that has not been deleted yet.
  static bool IsLive(const PopUp* popUp);
  Gadget* Owner() const { return owner; }

  Gadget* owner;
};
