/*
 * Implements a one-line edit field driven by keys, focus and a timer. OnKeyDown either inserts a
 * printable character at the caret or handles one navigation, history or submit key, then requests
 * a redraw. Enter and Tab report the text to the parent in a TextChangedMemo. Tick blinks the
 * caret only while the field has focus. Draw paints the text from the scroll index and advances
 * scroll until the caret fits.
 */
#include "frontend/ui/text_input.h"

#include <algorithm>
#include <cctype>

#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_bitmap.h"

const char* const TextChangedMemo::kClassName = "TextChangedMemo";
const char* const TextInput::kClassName = "TextInput";

namespace {

constexpr int32_t kBlinkMs = 500;

enum : uint32_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkDelete = 0x2E,
};

}  // namespace

bool TextChangedMemo::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || GadgetMemo::IsA(className);
}

TextInput::TextInput(const char* name, const char* fontFile, uint32_t maxLen)
    : Gadget(name), maxLength(maxLen), font(fontFile) {}

bool TextInput::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* TextInput::ClassName() const {
  return kClassName;
}

void TextInput::SetText(const std::string& t) {
  text = t;
  caret = std::min(caret, int32_t(text.size()));
  scroll = 0;
  InvalidateOnce(true);
}

void TextInput::SetTextColor(uint32_t rgb) {
  textColor = rgb & 0xFFFFFF;
  InvalidateOnce(true);
}

void TextInput::SetBackColor(uint32_t rgb) {
  backColor = rgb & 0xFFFFFF;
  InvalidateOnce(true);
}

void TextInput::SetMargin(int32_t pixels) {
  margin = std::max(pixels, 0);
  InvalidateOnce(true);
}

void TextInput::report(uint8_t byTab) {
  if (!parent) return;
  TextChangedMemo memo(this, text, byTab);
  parent->OnMemo(memo);
}

// Skips spaces left of the caret, then stops just after the next space back, or at 0. Example: in
// "ab cd" the caret goes 5 -> 3 -> 0.
void TextInput::wordLeft() {
  int32_t p = caret - 1;
  while (p > 0 && text[size_t(p)] == ' ') p--;
  while (p > 0) {
    if (text[size_t(p)] == ' ') {
      caret = p + 1;
      return;
    }
    p--;
  }
  caret = 0;
}

// Starts one past the caret, skips spaces and lands on the next space, or at the end. In "ab cd"
// the caret goes 0 -> 2 -> 5.
void TextInput::wordRight() {
  const int32_t n = int32_t(text.size());
  int32_t p = caret + 1;
  while (p < n && text[size_t(p)] == ' ') p++;
  while (p < n) {
    if (text[size_t(p)] == ' ') {
      caret = p;
      return;
    }
    p++;
  }
  caret = n;
}

void TextInput::OnKeyDown(const KeyEvent& key) {
  const int32_t n = int32_t(text.size());
  const uint32_t ch = key.character;
  // A printable character never reaches the key switch, even when it is rejected. An empty allowed
  // string accepts any character, and kUnlimited turns off the length check.
  if (ch < 256 && std::isprint(int(ch))) {
    const bool allowedChar = allowed.empty() || allowed.find(char(ch)) != std::string::npos;
    const bool room = maxLength == kUnlimited || text.size() < maxLength;
    if (allowedChar && room) {
      text.insert(size_t(caret), 1, char(ch));
      caret++;
    }
    InvalidateOnce(true);
    return;
  }
  switch (key.virtualKey) {
    case kVkReturn:
      if (!text.empty()) {
        // With the default maxHistory of 0, each entry is trimmed away at once, so no history is
        // kept. The text is reported but not cleared.
        history.push_front(text);
        while (history.size() > maxHistory) history.pop_back();
      }
      historyIndex = -1;
      report(0);
      break;
    case kVkTab:
      // Focus moves before the parent is told.
      if (groupNext && groupNext != this) groupNext->SetFocus();
      report(1);
      break;
    case kVkBack:
      if (caret > 0) {
        caret--;
        text.erase(size_t(caret), 1);
      }
      break;
    case kVkDelete:
      if (caret < n) text.erase(size_t(caret), 1);
      break;
    case kVkHome:
      caret = 0;
      break;
    case kVkEnd:
      caret = n;
      break;
    case kVkLeft:
      if (key.IsCtrl()) {
        wordLeft();
      } else {
        caret = std::max(caret - 1, 0);
      }
      break;
    case kVkRight:
      if (key.IsCtrl()) {
        wordRight();
      } else {
        caret = std::min(caret + 1, n);
      }
      break;
    case kVkUp:
      if (historyIndex + 1 < int32_t(history.size())) {
        historyIndex++;
        SetText(history[size_t(historyIndex)]);
      }
      break;
    case kVkDown:
      // Pressing Down from the newest entry, index 0, empties the field instead of staying on that
      // entry.
      if (historyIndex < 1) {
        historyIndex = -1;
        SetText("");
      } else {
        historyIndex--;
        SetText(history[size_t(historyIndex)]);
      }
      break;
    default:
      break;
  }
  InvalidateOnce(true);
}

void TextInput::OnKeyRepeat(const KeyEvent& key) {
  // Held keys repeat exactly like fresh presses, including Enter's report and history entry.
  OnKeyDown(key);
}

void TextInput::OnMouseDown(int32_t, int32_t, int32_t) {
  SetFocus();
}

void TextInput::Tick(uint32_t elapsedMs) {
  if (HasFocus()) {
    // Elapsed time is capped at 2^20 ms so the int32_t conversion stays positive. The caret
    // toggles each time the timer falls below zero.
    blinkTimer -= int32_t(std::min<uint32_t>(elapsedMs, 1u << 20));
    if (blinkTimer < 0) {
      blinkTimer = kBlinkMs;
      caretVisible = !caretVisible;
      InvalidateOnce(true);
    }
  } else if (caretVisible) {
    caretVisible = 0;
    InvalidateOnce(true);
  }
}

void TextInput::Draw(const ZVGRect& clip) {
  // A caret moved left of the view pulls the scroll back to it.
  scroll = std::min(scroll, caret);
  if (!(flags & GF_TRANSPARENT)) {
    Gfx::SetColorRGB(backColor);
    Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
  }
  font.Use();
  const std::string shown =
      password ? std::string(text.size() - size_t(scroll), '*') : text.substr(size_t(scroll));
  Gfx::SetColorRGB(textColor);
  Gfx::DrawText(margin, margin, shown.c_str());
  // Scroll until the caret fits; never past the caret itself, which a
  // margin as wide as the field would otherwise demand forever.
  const int32_t before = scroll;
  auto caretX = [&] {
    const std::string s =
        password ? std::string(text.size() - size_t(scroll), '*') : text.substr(size_t(scroll));
    return margin + Gfx::TextWidthN(s.c_str(), caret - scroll);
  };
  int32_t x = caretX();
  while (x > Width() && scroll < caret) {
    scroll++;
    x = caretX();
  }
  // The text was drawn with the old scroll, so a changed scroll asks for another draw; the caret
  // is already placed using the new one.
  if (scroll != before) InvalidateOnce(true);
  if (caretVisible) {
    Gfx::SetColorRGB(caretColor);
    Gfx::Line(x, margin, x, Height() - margin - 1);
  }
  if (margin > 0) {
    // The bevel is margin pixels thick, in lighter and darker shades of the average of the text
    // and background colours.
    const uint32_t mid = AverageColor(textColor, backColor);
    Gfx::Bevel(0, 0, Width(), Height(), ScaleColor(mid, 1.25), ScaleColor(mid, 0.75), margin);
  }
}
