/*
 * Implements a text gadget that owns a copy of its string and wraps it into lines with LayoutLines
 * each time it draws or measures. It passes its mouse events on to its parent as memos. PagingText
 * adds a list of owned page strings shown one at a time through SetText. Widths come from the font
 * in use, so font.Use() comes before every layout.
 */
#include "frontend/ui/static_text.h"

#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_bitmap.h"

const char* const StaticText::kClassName = "StaticText";
const char* const PagingText::kClassName = "PagingText";

namespace {

// The line feed is not a blank: it ends a line instead of separating words.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::vector<TextLine> LayoutLines(const char* text, int32_t width) {
  std::vector<TextLine> lines;
  if (!text) return lines;
  int32_t pos = 0;
  while (text[pos]) {
    const int32_t start = pos;
    int32_t sum = 0;
    int32_t lastBlank = -1;
    int32_t end = -1;
    int32_t i = start;
    for (; text[i] && text[i] != '\n'; i++) {
      if (blank(text[i])) lastBlank = i;
      sum += Gfx::CharWidth(text[i]);
      // A line breaks once the running width reaches the gadget width, at the last blank seen.
      // With width 50 and 10-pixel characters, "abc defgh" breaks at the blank after "abc".
      if (sum >= width) {
        if (lastBlank >= 0) {
          end = lastBlank;
        } else {
          // A word wider than the line is cut before the character that
          // reached the width, but a line always takes one character.
          end = i > start ? i : i + 1;
        }
        break;
      }
    }
    // No break was needed: the line runs to the line feed or to the end of the text.
    if (end < 0) {
      end = i;
      // A CR of a CR LF pair ends the line with the LF; it is not drawn.
      if (text[i] == '\n' && end > start && text[end - 1] == '\r') {
        lines.push_back({start, end - 1 - start});
        pos = end;
        if (text[pos] == '\n') pos++;
        continue;
      }
    }
    lines.push_back({start, end - start});
    pos = end;
    while (text[pos] && blank(text[pos])) pos++;
    if (text[pos] == '\n') pos++;
  }
  return lines;
}

// ---- StaticText ----

StaticText::StaticText(const char* name, const char* t) : Gadget(name), text(CopyText(t)) {
  // The text draws with no background until SetBackColor makes the gadget opaque.
  flags |= GF_TRANSPARENT;
}

StaticText::~StaticText() {
  delete[] text;
}

bool StaticText::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* StaticText::ClassName() const {
  return kClassName;
}

void StaticText::SetEnabled(bool enabled) {
  EnableAndRepaint(*this, enabled);
}

void StaticText::SetText(const char* t) {
  // The copy is made before the old text is freed, so t may point into the current text.
  char* copy = CopyText(t);
  delete[] text;
  text = copy;
  InvalidateOnce(true);
}

void StaticText::SetColorRGB(int32_t r, int32_t g, int32_t b) {
  textColor[0] = uint8_t(r);
  textColor[1] = uint8_t(g);
  textColor[2] = uint8_t(b);
  InvalidateOnce(true);
}

void StaticText::SetColor(uint32_t rgb) {
  UnpackColor(rgb, textColor);
  InvalidateOnce(true);
}

void StaticText::SetBackColor(uint32_t rgb) {
  UnpackColor(rgb, backColor);
  // Draw fills backColor only while GF_TRANSPARENT is clear.
  SetTransparent(false);
  InvalidateOnce(true);
}

int32_t StaticText::TextHeight() {
  if (!text) return 0;
  font.Use();
  // Line height times the number of wrapped lines at the current width; empty text gives 0.
  return Gfx::TextHeight() * int32_t(LayoutLines(text, Width()).size());
}

void StaticText::FitHeight() {
  SetSize(Width(), TextHeight());
}

void StaticText::Draw(const ZVGRect& clip) {
  if (!(flags & GF_TRANSPARENT)) {
    Gfx::SetColorRGB(PackColor(backColor));
    Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
  }
  drawText();
}

void StaticText::drawText() {
  if (!text) return;
  Gfx::SetColorRGB(PackColor(textColor));
  font.Use();
  const int32_t lineHeight = Gfx::TextHeight();
  const int32_t w = Width();
  // Only the column of the alignment code is used, and codes outside 0..8 align left. Lines always
  // start at y 0, whatever the row.
  const int32_t column = (align >= 0 && align <= 8) ? align % 3 : 0;
  int32_t y = 0;
  for (const TextLine& line : LayoutLines(text, w)) {
    char* at = text + line.start;
    // The text is our own copy: each line is ended in place while it draws.
    const char kept = at[line.length];
    at[line.length] = 0;
    int32_t x = 0;
    if (column == 1) {
      x = (w - Gfx::TextWidth(at)) / 2;
    } else if (column == 2) {
      // Right-aligned text ends one pixel inside the edge.
      x = w - Gfx::TextWidth(at) - 1;
    }
    Gfx::DrawText(x, y, at);
    at[line.length] = kept;
    y += lineHeight;
  }
}

void StaticText::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseDown(x, y, buttons);
  if (parent) {
    MouseDownMemo memo(this, buttons, x, y);
    parent->OnMemo(memo);
  }
}

void StaticText::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  Gadget::OnMouseUp(x, y, buttons);
  if (parent) {
    MouseUpMemo memo(this, buttons, x, y);
    parent->OnMemo(memo);
  }
}

void StaticText::OnMouseMove(int32_t x, int32_t y) {
  Gadget::OnMouseMove(x, y);
  if (parent) {
    // Moves are reported with buttons 1, whatever is held.
    MouseMoveMemo memo(this, 1, x, y);
    parent->OnMemo(memo);
  }
}

void StaticText::OnMouseEnter() {
  Gadget::OnMouseEnter();
  if (parent) {
    MouseEnterMemo memo(this);
    parent->OnMemo(memo);
  }
}

void StaticText::OnMouseLeave() {
  Gadget::OnMouseLeave();
  if (parent) {
    MouseLeaveMemo memo(this);
    parent->OnMemo(memo);
  }
}

// ---- PagingText ----

PagingText::PagingText(const char* name, int32_t capacity)
    : StaticText(name, nullptr), pageCapacity(capacity < 0 ? 0 : capacity) {
  // Every slot starts null; AddPage fills them in order up to pageCapacity.
  pages.assign(size_t(pageCapacity), nullptr);
}

PagingText::~PagingText() {
  for (char* p : pages) delete[] p;
}

bool PagingText::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticText::IsA(className);
}

const char* PagingText::ClassName() const {
  return kClassName;
}

void PagingText::DrawPage(const ZVGRect& clip) {
  StaticText::Draw(clip);
}

bool PagingText::AddPage(const char* pageText) {
  if (pageCount >= pageCapacity) return false;
  pages[size_t(pageCount)] = CopyText(pageText);
  pageCount++;
  // The first page added is shown at once; later pages wait for NextPage.
  if (pageCount == 1) SetText(pages[0]);
  return true;
}

void PagingText::ReservePages(int32_t n) {
  if (n <= 0) return;
  pageCapacity += n;
  // New slots are null, and existing pages keep their places.
  pages.resize(size_t(pageCapacity), nullptr);
}

void PagingText::FirstPage() {
  currentPage = 0;
  // currentPage is reset even with no pages, and the text then stays as it was.
  if (pageCount > 0) SetText(pages[0]);
}

void PagingText::NextPage() {
  // Stays on the last page instead of wrapping around.
  if (currentPage + 1 >= pageCount) return;
  currentPage++;
  SetText(pages[size_t(currentPage)]);
}
