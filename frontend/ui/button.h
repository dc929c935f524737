// The push button: up to four pictures (normal, pressed, hover, disabled)
// or a bevelled face with a label; press and release sounds; clicks, double
// clicks and auto-repeat reported to the parent; hover help.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gadget.h"
#include "frontend/ui/gadget_font.h"

class HelpTag;

class Button : public Gadget {
 public:
  // Matched by IsA, which also accepts the class names that Gadget accepts.
  static const char* const kClassName;
  // Any of the texts may be null; the three other pictures are loaded only
  // with a normal one.
  Button(const char* name, const char* text, const char* normal = nullptr,
         const char* pressed = nullptr, const char* hover = nullptr,
         const char* disabled = nullptr);
  ~Button() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  void SetTransparent(bool transparent) override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  // Sends the click memo and, within the double-click time, a double-click memo; ComboBox
  // overrides it to open its list.
  virtual void Click(int32_t buttons);
  virtual void AutoSize();
  virtual void SetHelpText(const std::string& help);
  virtual void SetHelpText(const char* help);
  virtual void SetHelpTagAlways(bool always);
  virtual const std::string& GetHelpText() const;
  virtual bool HasHelpText() const;
  virtual bool IsHelpTagAlways() const;
  // Draw calls one of these four by state. Each one falls back to the normal picture and then to
  // the painted face, and draws nothing when there is neither a picture nor text.
  virtual void DrawNormal(const ZVGRect& clip);
  virtual void DrawPressed(const ZVGRect& clip);
  virtual void DrawHover(const ZVGRect& clip);
  virtual void DrawDisabled(const ZVGRect& clip);

  void SetImage(const char* file);
  void SetPressedImage(const char* file);
  void SetHoverImage(const char* file);
  void SetDisabledImage(const char* file);
  // Red in the low byte.
  void SetFaceColor(uint32_t rgb);
  void SetLabelColor(uint32_t rgb);
  void SetBorderWidth(int32_t width);
  void SetTextAlign(int32_t code);
  void SetText(const char* t);
  void SetFont(const GadgetFont& f);
  void SetFontByName(const char* fileName);
  // Sets the down flag and repaints; the mouse handlers call it, while Draw chooses the look by
  // pressed and hovering.
  void SetDown(bool isDown);
  // Milliseconds between auto-repeat clicks while the button is held; zero or less turns
  // auto-repeat off.
  void SetRepeatInterval(int32_t ms) { repeatInterval = ms; }
  const char* GetText() const { return text; }
  const GadgetFont& GetFont() const { return font; }
  bool IsHover() const { return hovering; }
  bool IsPressed() const { return pressed; }
  int32_t GetTextAlign() const { return textAlign; }
  HelpTag* GetHelpTag() const { return helpTag; }

  static void SetDefaultSounds(const char* release, const char* press);

  // Cached pictures owned by the button and released in its destructor; null where none was
  // loaded.
  CachedBitmap* normalImage = nullptr;
  CachedBitmap* pressedImage = nullptr;
  CachedBitmap* hoverImage = nullptr;
  CachedBitmap* disabledImage = nullptr;
  uint32_t faceColor = 0;
  uint32_t labelColor = 0;
  // Number of bevel rings that drawFace draws; AutoSize adds it on both sides.
  int32_t borderWidth = 2;
  // Owned copy made by CopyText and freed with delete[].
  char* text = nullptr;
  // Alignment code passed to PlaceByAlign, for the label and for the picture.
  int32_t textAlign = 1;
  // Owned copies of the sound names; null means that sound is not played.
  char* releaseSound = nullptr;
  char* pressSound = nullptr;
  uint8_t imageTransparent = 0;
  // Set on mouse down and cleared on mouse up.
  uint8_t pressed = 0;
  uint8_t hovering = 0;
  GadgetFont font{"helv11.fnt"};
  uint8_t down = 0;
  int32_t repeatInterval = 0;
  // Milliseconds of held time not yet turned into repeated clicks.
  int32_t repeatAccumulator = 0;
  int32_t lastClickTime = 0;
  // Milliseconds summed from Tick; double clicks are timed against it.
  int32_t clock = 0;
  std::string helpText;
  uint8_t helpTagAlways = 0;
  // The tag gadget on the root while it is shown, otherwise null.
  HelpTag* helpTag = nullptr;

 protected:
  void drawFace(uint32_t face, uint32_t light, uint32_t dark, bool disabled);
  void drawImage(CachedBitmap* image, const ZVGRect& clip);
  void showHelpTag();
  void removeHelpTag();
  void replaceImage(CachedBitmap*& slot, const char* file);
};
