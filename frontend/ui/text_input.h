// The one-line edit field: caret, horizontal scrolling, word moves, history,
// allowed characters, maximum length and password display.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "frontend/ui/gadget.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/key_event.h"

// Sent to the parent on Enter or Tab, carrying its own copy of the text.
class TextChangedMemo : public GadgetMemo {
 public:
  static const char* const kClassName;
  TextChangedMemo(Gadget* s, std::string t, uint8_t byTab)
      : GadgetMemo(s), text(std::move(t)), tab(byTab) {}
  bool IsA(const char* className) const override;
  const char* ClassName() const override { return kClassName; }
  std::string text;
  uint8_t tab;  // 0 for Enter, 1 for Tab
};

class TextInput : public Gadget {
 public:
  static const char* const kClassName;
  // A maxLength of this value disables the length limit.
  static constexpr uint32_t kUnlimited = 0xFFFFFFFF;
  TextInput(const char* name, const char* fontFile, uint32_t maxLength);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void OnKeyDown(const KeyEvent& key) override;
  void OnKeyRepeat(const KeyEvent& key) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void Tick(uint32_t elapsedMs) override;
  void Draw(const ZVGRect& clip) override;

  void SetText(const std::string& t);
  const std::string& GetText() const { return text; }
  // Red in the low byte.
  void SetTextColor(uint32_t rgb);
  void SetBackColor(uint32_t rgb);
  void SetMargin(int32_t pixels);

  std::deque<std::string> history;  // newest first
  // -1 while editing fresh text; otherwise the history entry last recalled with Up or Down.
  int32_t historyIndex = -1;
  // After each Enter, entries beyond this count are dropped from the back; 0 keeps none.
  uint32_t maxHistory = 0;
  // Inset of the text and caret, and thickness of the bevel; never negative.
  int32_t margin = 0;
  std::string text;
  uint32_t maxLength;
  GadgetFont font;
  // Index of the first character drawn; after Draw it is never above caret.
  int32_t scroll = 0;
  int32_t caret = 0;
  uint32_t textColor = 0xFFFFFF, backColor = 0x000000, caretColor = 0xFFFFFF;
  int32_t blinkTimer = 500;
  uint8_t caretVisible = 1;
  uint8_t password = 0;
  // Characters that may be typed; an empty string allows every printable one.
  std::string allowed;

 private:
  void wordLeft();
  void wordRight();
  void report(uint8_t byTab);
};
