/*
 * Draws the 256 x 256 message window into its own surface and holds the state behind it. The
 * setters only store text or flags and call Invalidate. Update then locks the surface, clears it
 * and draws either the full page or, in this order, the menu, the header and the ring of messages
 * newest first, with the pop-up box over everything; Draw blits the result. Init must run first:
 * it loads the menu picture and builds the palette whose text colours and darkened upper half the
 * drawing relies on. Stored lines are cut to 256 pixels whenever the window's font can be set.
 */
#include "client/hud/message_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/core/game.h"
#include "client/render/direct.h"
#include "client/render/kit/gfont.h"
#include "client/render/kit/image_file.h"
#include "client/render/renderer.h"
#include "client/hud/hud_world.h"
#include "client/util/text_wrap.h"

// The one window; WindowTextWidth measures through it.
MessageHud gMessageHud;

namespace {

// The widest stored line in pixels, the window's width.
constexpr int32_t kWidthLimit = 256;
// The y of the lowest text line; each earlier line sits kLineStep rows higher.
constexpr int32_t kPageTop = 244;
constexpr int32_t kLineStep = 12;
// The vertical distance between menu slots.
constexpr int32_t kRowStep = 11;
// The pop-up box: a 200-pixel square with its corner at (28, 28).
constexpr int32_t kPopupX = 28, kPopupY = 28, kPopupSize = 200;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Word-wraps the pop-up text to the box in the window's own font.
class PopupWrap final : public TextWrap {
 public:
  explicit PopupWrap(const HudSurface& surface) : surface_(surface) {}
  std::vector<std::string> lines;
  void emitLine(const char* text, int32_t) override { lines.emplace_back(text); }
  int32_t measure(const char* text) override { return surface_.TextWidth(text); }

 private:
  const HudSurface& surface_;
};

}  // namespace

// Maps a colour escape digit to a palette entry that Init sets: 0 to 240, 1 to 241, 2 to 242, 3 to
// 243 and 4 to 245. Every other code, 5 to 9 included, goes to 244, the entry Init sets to (255,
// 255, 255).
uint8_t MessageHud::ColourIndex(uint32_t code) {
  switch (code) {
    case 0:
      return 240;
    case 1:
      return 241;
    case 2:
      return 242;
    case 3:
      return 243;
    case 4:
      return 245;
    default:
      return 244;
  }
}

// Four keys have a written label; any other key shows its low byte as one character, so key 65
// shows "A".
std::string MessageHud::KeyLabel(uint32_t key) {
  switch (key) {
    case 13:
      return "Enter";
    case 91:
      return "[ or ]";
    case 123:
      return "{ or }";
    case 124:
      return "|";
    default:
      return std::string(1, static_cast<char>(key & 0xFF));
  }
}

// snprintf keeps at most 99 characters and the terminator; a null text becomes an empty line.
void MessageHud::copyLine(char* target, const char* text) {
  std::snprintf(target, kLineSize, "%s", text ? text : "");
}

void MessageHud::Init(int32_t refreshInterval) {
  // Stays all zero when the picture fails to load, so the entries set below then sit in an
  // otherwise black palette.
  uint8_t palette[768] = {};
  for (auto* block : {ring_, page_, spare_})
    for (int32_t i = 0; i < kLines; ++i) block[i][0] = 0;
  header_[0] = 0;
  for (Slot& s : slots_) s = Slot{};
  menuShown_ = false;
  hasTitle_ = false;
  title_.clear();
  picture_.reset();
  pictureWidth_ = pictureHeight_ = 0;
  ImageFile image;
  // Only a picture with pixels and a size is kept for the menu backgrounds, and only then does its
  // palette replace the zeros.
  if (image.Load("menu.pcx", false) && image.pixels && image.width > 0 && image.height > 0) {
    picture_ = std::move(image.pixels);
    pictureWidth_ = image.width;
    pictureHeight_ = image.height;
    image.GetPalette(palette);
  }
  // Index 0 is forced to black, the colour Update clears the window with.
  palette[0] = palette[1] = palette[2] = 0;
  // Bit 7 of a pixel darkens it to a third.
  for (int32_t i = 0; i <= 126; ++i)
    for (int32_t c = 0; c < 3; ++c) palette[(128 + i) * 3 + c] = uint8_t(palette[i * 3 + c] / 3);
  // These six entries are set after the darkening loop, so they replace its values at 240..245 and
  // the text colours stay at full strength.
  PaletteSetEntry(255, 0, 255, palette, 240);
  PaletteSetEntry(255, 0, 0, palette, 241);
  PaletteSetEntry(0, 255, 0, palette, 242);
  PaletteSetEntry(100, 100, 255, palette, 243);
  PaletteSetEntry(255, 255, 255, palette, 244);
  PaletteSetEntry(255, 255, 0, palette, 245);
  CreateFromImage(256, 256, 256, 256, 0, 0, palette, refreshInterval);
  Invalidate();
  headerShown_ = false;
  lastLineTime_ = 0;
  font_ = 9;
}

void MessageHud::AddLine(const char* text, int32_t colourCode) {
  char* line = ring_[write_];
  copyLine(line, text);
  lastLineTime_ = GetGameTicks(nullptr);
  colours_[write_] = static_cast<uint32_t>(colourCode);
  // The echo goes out before the cut below, so standard output gets the whole stored text.
  if (hudWorld().DisplayState() != 0) std::printf("%s\n", line);
  if (SetFont(font_)) GFont::TruncateToWidth(line, kWidthLimit);
  write_ = (write_ + 1) % kLines;
  Invalidate();
}

// Without the font it falls back to the character count, so "abc" measures 3.
int32_t MessageHud::WindowTextWidth(const char* text) {
  if (!text) return 0;
  if (!gMessageHud.SetFont(gMessageHud.font_)) return static_cast<int32_t>(std::strlen(text));
  return GFont::TextWidth(text);
}

bool MessageHud::SetHeader(const char* text) {
  bool cut = false;
  if (!text) {
    headerShown_ = false;
  } else {
    // Only a non-null text replaces header_; a null one hides the header but leaves its old text
    // stored.
    copyLine(header_, text);
    headerShown_ = true;
    if (SetFont(font_)) cut = GFont::TruncateToWidth(header_, kWidthLimit);
  }
  Invalidate();
  return cut;
}

void MessageHud::SetHotKey(int32_t key, const char* text, int32_t slot, const char* title,
                           bool labelled) {
  // Slots outside 0..39 are ignored, with no redraw.
  if (slot < 0 || slot >= kSlots) return;
  if (text) {
    Slot& s = slots_[slot];
    // The menu list frees its texts when it is rebuilt: keep a copy.
    s.text = text;
    s.hasText = true;
    // Key 0 gives the slot its letter: slot 2 gets 'C'.
    s.key = key != 0 ? static_cast<uint32_t>(key) : static_cast<uint32_t>('A' + slot);
    s.labelled = labelled;
    // Every call with text also replaces the menu title, so the last call decides it; drawMenu
    // runs only while a title is set.
    hasTitle_ = title != nullptr;
    title_ = title ? title : "";
  }
  Invalidate();
}

// Empties every slot, so the hot keys have to be set again after it.
void MessageHud::OpenMenu(const char* title) {
  for (Slot& s : slots_) {
    s.text.clear();
    s.hasText = false;
  }
  menuShown_ = true;
  hasTitle_ = title != nullptr;
  title_ = title ? title : "";
  Invalidate();
}

void MessageHud::SetPageLine(const char* text, int32_t line) {
  if (!text || line < 0 || line >= kLines) {
    // Hiding a shown page needs a redraw to take it off the window.
    if (pageShown_) Invalidate();
    pageShown_ = false;
    return;
  }
  copyLine(page_[line], text);
  if (SetFont(font_)) GFont::TruncateToWidth(page_[line], kWidthLimit);
  Invalidate();
  // Showing any one line turns the whole page on, and Update then draws it in place of the ring
  // and the menu.
  pageShown_ = true;
}

void MessageHud::SetHighlight(int32_t row) {
  highlight_ = row;
  Invalidate();
}

void MessageHud::ShowPopup(const char* text) {
  popupShown_ = true;
  // At most kPopupLimit characters are kept.
  popup_.assign(text ? text : "", 0, std::min(kPopupLimit, std::strlen(text ? text : "")));
  Invalidate();
}

void MessageHud::ClosePopup() {
  popupShown_ = false;
  const char* help = hudWorld().HelpText();
  // After closing, popup_ holds the help text, which popupText returns, but it is not drawn.
  popup_.assign(help ? help : "", 0, std::min(kPopupLimit, std::strlen(help ? help : "")));
  Invalidate();
}

// Each character is printed on its own, and x moves on by its width plus one pixel. "$" and a
// digit set the colour for the rest of the line and print nothing, "$$" prints one "$", and a "$"
// before any other character prints itself. For example, "$1Hi" prints "Hi" in entry 241.
int32_t MessageHud::printEscaped(const char* text, int32_t x, int32_t y, uint8_t colour) {
  char one[2] = {0, 0};
  for (const char* p = text; *p; ++p) {
    if (*p == '$') {
      if (isDigit(p[1])) {
        // A colour escape that ends the text ends the loop there.
        if (p[2] == 0) break;
        colour = ColourIndex(static_cast<uint32_t>(p[1] - '0'));
        ++p;
        continue;
      }
      if (p[1] == '$') ++p;
    }
    one[0] = *p;
    PrintAt(one, x, y, colour);
    x += TextWidth(one) + 1;
  }
  return x;
}

// Copies rows of the menu picture, from sourceRow on, to (x, y). It copies at most 128 columns and
// no rows past the picture's bottom; without a picture it draws nothing.
void MessageHud::pictureRows(int32_t sourceRow, int32_t rows, int32_t x, int32_t y) {
  if (!picture_ || sourceRow >= pictureHeight_) return;
  const int32_t w = std::min(kPictureWidth, pictureWidth_);
  const int32_t h = std::min(rows, pictureHeight_ - sourceRow);
  BlitImage(picture_.get() + size_t(sourceRow) * size_t(pictureWidth_), w, h, pictureWidth_, 0, 0,
            x, y);
}

int32_t MessageHud::printLabel(const char* label, int32_t centre, int32_t y, uint8_t colour) {
  const int32_t width = TextWidth(label);
  if (width <= kKeyCapWidth) {
    PrintAt(label, centre - width / 2, y, colour);
    return width;
  }
  // Too wide for the key cap: the letters without the gap between them.
  char one[2] = {0, 0};
  // Two passes: the first adds up the bare letter widths so that the second can start half of that
  // total left of the centre.
  int32_t condensed = 0;
  for (const char* p = label; *p; ++p) {
    one[0] = *p;
    condensed += std::max(0, TextWidth(one));
  }
  int32_t x = centre - condensed / 2;
  for (const char* p = label; *p; ++p) {
    one[0] = *p;
    PrintAt(one, x, y, colour);
    x += std::max(0, TextWidth(one));
  }
  return condensed;
}

// Returns 12 rows below the last shown slot's y; Update draws no message line above that.
int32_t MessageHud::drawMenu() {
  const bool echo = hudWorld().DisplayState() != 0;
  // The places suit a font up to 9 rows high (its letters reach from the
  // row below the top to the one above the font's height). A taller one is
  // lifted by the rows it has more, so that its letters stay on the title
  // strip (rows 0-8) and on their row's background (10 rows), the key label
  // on the text's line.
  const int32_t fontHeight = SetFont(font_) ? GFont::Height() : 0;
  const int32_t titleLift = std::max(0, fontHeight - 9);
  const int32_t labelLift = std::max(0, fontHeight - 9);
  const int32_t textLift = std::max(0, fontHeight - 10);
  // The title strip comes from rows 0-8 of the picture.
  pictureRows(0, 9, 0, 0);
  PrintAt(title_.c_str(), 30, -titleLift, 8);

  struct Row {
    int32_t slot, x, y;
  };
  Row rows[kSlots];
  int32_t count = 0;
  int32_t bottom = 9;
  int32_t y = 9;
  // A slot's place follows its index, not how many slots are shown: slot i sits at y = 9 + 11 i.
  // From y 229 on it moves to the right column at y - 220, so slot 19 (y 218) is drawn at (0, 218)
  // and slot 20 (y 229) at (128, 9).
  for (int32_t i = 0; i < kSlots && y < 449; ++i, y += kRowStep) {
    if (!slots_[i].hasText) continue;
    const int32_t x = y < 229 ? 0 : 128;
    const int32_t rowY = y < 229 ? y : y - 220;
    rows[count++] = Row{i, x, rowY};
    bottom = rowY + 12;
  }
  // Every background first, so that a letter reaching below its row is not
  // covered by the next row's background.
  for (int32_t n = 0; n < count; ++n) pictureRows(10, 10, rows[n].x, rows[n].y);
  for (int32_t n = 0; n < count; ++n) {
    const Slot& s = slots_[rows[n].slot];
    const int32_t x = rows[n].x, rowY = rows[n].y;
    // A labelled slot prints its key label centred on the cap at x + 13 and its text at x + 30, in
    // 11 when highlighted and otherwise 10. An unlabelled slot prints only its text, in 12.
    if (s.labelled) {
      const std::string label = KeyLabel(s.key);
      printLabel(label.c_str(), x + 13, rowY + 1 - labelLift, 9);
      PrintAt(s.text.c_str(), x + 30, rowY - textLift, rows[n].slot == highlight_ ? 11 : 10);
      // The echo puts the label and the text on one line of standard output.
      if (echo) std::printf("%s ", label.c_str());
    } else {
      PrintAt(s.text.c_str(), x + 30, rowY - textLift, 12);
    }
    if (echo) std::printf("%s\n", s.text.c_str());
  }
  return bottom;
}

void MessageHud::drawPopup() {
  uint8_t* pixels = this->pixels();
  // Setting bit 7 moves each pixel into entries 128..254, the copies Init darkens to a third, so
  // the box dims whatever lies under it.
  for (int32_t y = kPopupY; y < kPopupY + kPopupSize && y < height(); ++y)
    for (int32_t x = kPopupX; x < kPopupX + kPopupSize && x < width(); ++x)
      pixels[size_t(y) * size_t(pitch()) + size_t(x)] |= 0x80;
  const int32_t first = kPopupX, last = kPopupX + kPopupSize - 1;
  // Two square frames one pixel apart, colour 1 on rows and columns 27 and 229 and colour 11
  // outside it on 26 and 230; each FillRect draws one line.
  FillRect(first, 27, last, 27, 1);
  FillRect(first, 229, last, 229, 1);
  FillRect(27, first, 27, last, 1);
  FillRect(229, first, 229, last, 1);
  FillRect(first, 26, last, 26, 11);
  FillRect(first, 230, last, 230, 11);
  FillRect(26, first, 26, last, 11);
  FillRect(230, first, 230, last, 11);

  // The text wraps to the box width in font 1, and a line that would start at row 201 or lower is
  // dropped.
  if (SetFont(1)) {
    PopupWrap wrap(*this);
    wrap.SetWidth(kPopupSize);
    wrap.Append(popup_.c_str());
    wrap.NewLine();
    const int32_t step = GFont::Height() + 1;
    for (size_t n = 0; n < wrap.lines.size(); ++n) {
      const int32_t y = int32_t(n) * step + kPopupY;
      if (y >= 201) break;
      const char* line = wrap.lines[n].c_str();
      // Four copies offset diagonally in colour 1 outline the colour 11 copy drawn between them.
      PrintAt(line, 27, y - 1, 1);
      PrintAt(line, 27, y + 1, 1);
      PrintAt(line, 29, y - 1, 1);
      PrintAt(line, 29, y + 1, 1);
      PrintAt(line, 28, y, 11);
    }
  }
  if (SetFont(2)) {
    const char* hint = "press <esc> to remove message";
    // The hint is centred across the box in font 2, its letters ending at row 226.
    PrintAt(hint, (kPopupSize - TextWidth(hint)) / 2 + kPopupX, 226 - GFont::Height(), 9);
  }
}

void MessageHud::Update() {
  SetFont(font_);
  // When the lock fails the last drawing stays in place.
  if (!Lock()) return;
  Clear(0);
  if (pageShown_) {
    const bool echo = hudWorld().DisplayState() != 0;
    // Colour 10 of the picture's palette, or entry 253 when there is no picture.
    const uint8_t colour = picture_ ? 10 : 253;
    for (int32_t i = 0; i < kLines; ++i) {
      PrintAt(page_[i], 0, kPageTop - kLineStep * i, colour);
      if (echo) std::printf("%s\n", page_[i]);
    }
  } else {
    int32_t bottom = 0;
    // The menu goes first because its bottom is where the message lines stop.
    if (hasTitle_) bottom = drawMenu();
    SetFont(font_);
    int32_t y = kPageTop;
    if (headerShown_) {
      // The header starts in the player's team colour, and its escapes can change it.
      printEscaped(header_, 0, y, ColourIndex(static_cast<uint32_t>(hudWorld().PlayerTeam())));
      y -= kLineStep;
    }
    int32_t index = write_;
    // Walks back from the newest line, one line step up each time, until 24 lines are drawn or the
    // next would start above bottom.
    for (int32_t drawn = 0; drawn < kLines && y >= bottom; ++drawn, y -= kLineStep) {
      index = index == 0 ? kLines - 1 : index - 1;
      printEscaped(ring_[index], 0, y, ColourIndex(colours_[index]));
    }
  }
  if (popupShown_) {
    drawPopup();
    // While the pop-up is shown the window invalidates itself, so it is redrawn on every update.
    Invalidate();
  }
  Unlock();
}

void MessageHud::Draw() {
  Blit(!GlideRendererChosen() && DirectGetChipset() == 6 ? 0x3FFFFFFFu : 0xFFFFFFFFu);
}
