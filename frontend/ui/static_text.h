// Text labels: a word-wrapped text in one font and colour, with an optional
// filled background, reporting mouse activity to the parent; and a label
// that holds a fixed number of pages and shows one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/ui/gadget.h"
#include "frontend/ui/gadget_font.h"

// One laid-out line: where it starts in the text and how many characters.
struct TextLine {
  int32_t start;
  int32_t length;
};

// Breaks text into lines no wider than width in the current font. A line
// always takes at least one character, so even a box narrower than one
// glyph makes progress.
std::vector<TextLine> LayoutLines(const char* text, int32_t width);

class StaticText : public Gadget {
 public:
  static const char* const kClassName;
  StaticText(const char* name, const char* text);
  ~StaticText() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void SetEnabled(bool enabled) override;
  void Draw(const ZVGRect& clip) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  void SetText(const char* text);
  const char* GetText() const { return text; }
  void SetFont(const GadgetFont& f) { font = f; }
  void SetFontByName(const char* fileName) { font.Load(fileName); }
  void SetColorRGB(int32_t r, int32_t g, int32_t b);
  // Red in the low byte.
  void SetColor(uint32_t rgb);
  void SetBackColor(uint32_t rgb);
  // Row * 3 + column; only the column (left, centre, right) is applied, and
  // codes outside 0..8 act as 0.
  void SetAlign(int32_t code) { align = code; }
  int32_t TextHeight();
  void FitHeight();

  char* text = nullptr;
  uint8_t textColor[3] = {255, 255, 255};
  uint8_t backColor[3] = {0, 0, 0};
  GadgetFont font{"helv11.fnt"};
  int32_t align = 0;

 protected:
  void drawText();
};

class PagingText : public StaticText {
 public:
  static const char* const kClassName;
  PagingText(const char* name, int32_t capacity);
  ~PagingText() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  virtual void DrawPage(const ZVGRect& clip);

  // False, changing nothing, when every page is taken.
  bool AddPage(const char* pageText);
  void ReservePages(int32_t n);
  void FirstPage();
  void NextPage();
  int32_t CurrentPage() const { return currentPage; }
  int32_t PageCount() const { return pageCount; }

  int32_t pageCapacity;
  std::vector<char*> pages;
  int32_t pageCount = 0;
  int32_t currentPage = 0;
};

// The packed colour (red in the low byte) of three bytes.
inline uint32_t PackColor(const uint8_t c[3]) {
  return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}
inline void UnpackColor(uint32_t rgb, uint8_t c[3]) {
  c[0] = uint8_t(rgb);
  c[1] = uint8_t(rgb >> 8);
  c[2] = uint8_t(rgb >> 16);
}
