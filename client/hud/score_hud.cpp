/*
 * Fills the multi-player score panel on each update and counts down a queue of bonus lines. Init
 * loads the background picture and palette and keeps the pixels aside. The first Update after the
 * drop-in calls Activate, which copies those pixels into picture_ unless observing, so observers
 * get no background bands. Update then redraws everything into the locked surface: bounty and last
 * bonus, the link bar, the clock, and either the front queued line or the standing values, each
 * row a right-aligned number beside a label. After drawing, it advances the line timer; when a
 * line's 15 seconds run out, its total becomes the last bonus and the next line starts.
 */
#include "client/hud/score_hud.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <cstdint>

#include "client/hud/panel_draw.h"
#include "client/hud/panel_world.h"

ScoreHud gScoreHud;

namespace {

// Segment masks indexed by digit, read bit by bit by DrawDigit.
constexpr uint8_t kMasks[10] = {119, 36, 93, 109, 46, 107, 123, 37, 127, 111};
// Numbers end at x 55 and labels start at x 66, so each row's number sits left of its label; both
// are cut to their widths.
constexpr int32_t kLabelX = 66, kLabelWidth = 62, kNumberX = 55, kNumberWidth = 55;

// "12.5" for 125 tenths.
std::string tenths(int64_t value) {
  char text[48];
  // The sign is printed apart from the magnitude, so -7 gives "-0.7" rather than the "0.-7" that
  // dividing the negative value would give.
  const int64_t a = value < 0 ? -value : value;
  std::snprintf(text, sizeof text, "%s%" PRId64 ".%0*" PRId64, value < 0 ? "-" : "", a / 10, 1,
                a % 10);
  return text;
}

std::string cutTo(const HudSurface& s, std::string text, int32_t width) {
  while (!text.empty() && s.TextWidth(text.c_str()) >= width) text.pop_back();
  return text;
}

}  // namespace

int64_t ScoreLine::Total() const {
  // Taken in 128 bits so the product cannot overflow before the clamp; bonus 200, multiplier 15
  // and factor 20 give 200 × 15 × 20 / 100 = 600, that is 200 × 1.5 × 2.0.
  const __int128 total = __int128(bonus) * multiplier * creditFactor / 100;
  return int64_t(std::clamp<__int128>(total, INT64_MIN, INT64_MAX));
}

uint8_t ScoreHud::DigitMask(int32_t digit) {
  return digit >= 0 && digit <= 9 ? kMasks[digit] : 0;
}

int32_t ScoreHud::LinkSegments(int32_t quality, uint8_t* colour) {
  const int32_t q = std::clamp(quality, 0, 100);
  // Quality 0..100 maps to 0..19 segments: 100 gives 2000 / 101 = 19, 50 gives 9, 10 gives 1. The
  // colour falls from 36 by one per two segments past the first, at most 4 steps: 1 segment gives
  // 36, 5 give 34, 9 or more give 32.
  const int32_t n = std::min(q * 20 / 101, 19);
  if (colour) *colour = uint8_t(36 - std::min(std::max((n - 1) / 2, 0), 4));
  return n;
}

void ScoreHud::SetPicture(const uint8_t* pixels, int32_t width, int32_t height) {
  picture_.reset();
  pictureWidth_ = pictureHeight_ = 0;
  // The old picture is dropped first, so invalid input leaves no picture and copyRows then draws
  // nothing.
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  picture_ = std::make_unique<uint8_t[]>(n);
  std::memcpy(picture_.get(), pixels, n);
  pictureWidth_ = width;
  pictureHeight_ = height;
}

void ScoreHud::Init(int32_t refreshInterval) {
  uint8_t palette[768];
  // A palette used only when the picture does not load; a loaded picture's palette replaces all
  // 256 entries.
  for (int32_t k = 0; k < 256; ++k) PaletteSetEntry(0, uint8_t(k), 0, palette, k);
  PaletteSetEntry(255, 255, 255, palette, 18);
  PaletteSetEntry(90, 90, 90, palette, 249);
  PaletteSetEntry(255, 255, 0, palette, 250);
  panel_draw::Picture picture = panel_draw::LoadPicture("mpscore2.pcx");
  if (picture) std::memcpy(palette, picture.palette, sizeof palette);
  // The pixels wait until the panel is activated.
  loaded_ = std::move(picture.pixels);
  loadedWidth_ = picture.width;
  loadedHeight_ = picture.height;
  CreateFromImage(128, 128, 128, 128, 512, 223, palette, refreshInterval);
  font_ = 9;
  lines_.clear();
  lineTimer_ = -1;
  lastBonus_ = -1;
  linkQuality_ = 0;
  endTime_ = 0;
}

void ScoreHud::Activate() {
  // Runs once; later calls keep the picture already copied.
  if (active_) return;
  active_ = true;
  if (!panelWorld().Observing() && loaded_) SetPicture(loaded_.get(), loadedWidth_, loadedHeight_);
}

void ScoreHud::SetLinkQuality(int32_t value) {
  // Observers get quality 0, which LinkSegments turns into no segments.
  linkQuality_ = panelWorld().Observing() ? 0 : value;
}

void ScoreHud::SetTimeLeft(int32_t seconds) {
  if (seconds == -1) {
    endTime_ = 0;
    return;
  }
  endTime_ = int64_t(panelWorld().WallSeconds()) + seconds;
  // 0 means no end time, so a computed end time of 0 is moved to -1 to stay distinct.
  if (endTime_ == 0) endTime_ = -1;
}

void ScoreHud::QueueLine(ScoreLine line) {
  // Only a line queued into an empty queue starts the timer; later lines wait. Trimming the front
  // drops the line being shown without restarting the timer, so the next line inherits its time
  // left.
  const bool idle = lines_.empty();
  lines_.push_back(std::move(line));
  // The server may send faster than the lines show: the oldest go.
  while (lines_.size() > kMaxLines) lines_.pop_front();
  if (idle) {
    lineTimer_ = kLineSeconds;
    lastClock_ = panelWorld().WallSeconds();
  }
}

void ScoreHud::DrawDigit(int32_t digit, int32_t x, int32_t y, uint8_t colour) {
  // Bits 1, 8 and 64 are the top, middle and bottom bars, 2 and 16 the upper and lower left
  // columns, 4 and 32 the right ones; each segment is two pixels thick with a shorter inner line.
  // A digit outside 0..9 draws nothing.
  const uint8_t mask = DigitMask(digit);
  auto row = [&](int32_t yy, int32_t x0, int32_t x1) { FillRect(x + x0, y + yy, x + x1, y + yy, colour); };
  auto column = [&](int32_t xx, int32_t y0, int32_t y1) { FillRect(x + xx, y + y0, x + xx, y + y1, colour); };
  if (mask & 1) {
    row(0, 2, 7);
    row(1, 3, 6);
  }
  if (mask & 2) {
    column(0, 1, 5);
    column(1, 2, 4);
  }
  if (mask & 4) {
    column(9, 1, 5);
    column(8, 2, 4);
  }
  if (mask & 8) {
    row(6, 2, 7);
    row(7, 2, 7);
  }
  if (mask & 16) {
    column(0, 8, 12);
    column(1, 9, 11);
  }
  if (mask & 32) {
    column(9, 8, 12);
    column(8, 9, 11);
  }
  if (mask & 64) {
    row(14, 2, 7);
    row(13, 3, 6);
  }
}

void ScoreHud::copyRows(int32_t firstRow, int32_t rows, int32_t y) {
  if (!picture_ || firstRow >= pictureHeight_) return;
  // The band is clipped to the picture's height; with no picture or a start row past the bottom,
  // nothing is drawn.
  const int32_t last = std::min(firstRow + rows, pictureHeight_);
  BlitImage(picture_.get(), pictureWidth_, last, pictureWidth_, 0, firstRow, 0, y);
}

void ScoreHud::label(const char* text, int32_t y, uint8_t colour) {
  Print(cutTo(*this, text, kLabelWidth).c_str(), kLabelX, y, colour);
}

void ScoreHud::number(const char* text, int32_t y, uint8_t colour) {
  const std::string cut = cutTo(*this, text, kNumberWidth);
  PrintRight(cut.c_str(), kNumberX, y, colour);
}

void ScoreHud::drawClock(uint32_t now) {
  // With no end time, no clock is drawn.
  if (endTime_ == 0) return;
  const int64_t remaining = endTime_ - int64_t(now);
  const bool odd = (now & 1) != 0;
  int32_t digits[4] = {8, 8, 8, 8};
  uint8_t colour = 14;
  if (remaining < 0) {
    // Past the end, the clock shows 88:88 on even seconds only, so it blinks.
    if (odd) return;
    colour = 32;
  } else {
    // In the last minute the colour alternates each second.
    if (remaining < 60) colour = odd ? 16 : 32;
    // Above 5999 seconds the digits show hours and minutes instead, capped at 99:59: 7200 seconds
    // gives shown 120, drawn as 02:00.
    const int64_t shown = remaining > 5999 ? std::min<int64_t>(remaining / 60, 5999) : remaining;
    const int32_t minutes = int32_t(shown / 60), seconds = int32_t(shown % 60);
    digits[0] = minutes / 10;
    digits[1] = minutes % 10;
    digits[2] = seconds / 10;
    digits[3] = seconds % 10;
  }
  const int32_t xs[4] = {72, 84, 100, 112};
  for (int32_t i = 0; i < 4; ++i) DrawDigit(digits[i], xs[i], 41, colour);
  // The colon's two dots, each two pixels tall.
  for (int32_t r : {45, 46, 49, 50}) FillRect(97, r, 97, r, colour);
}

void ScoreHud::Update() {
  PanelWorld& world = panelWorld();
  // Nothing is drawn or counted down before the drop-in.
  if (!world.DroppedIn()) return;
  // The first update after the drop-in activates the panel.
  Activate();
  const uint32_t now = world.WallSeconds();
  SetFont(font_);
  if (Lock()) {
    Clear(0);
    const bool mp = world.Multiplayer(), observing = world.Observing();
    PanelPod pod;
    const bool havePod = world.Pod(-1, &pod);
    char text[64];
    if (mp && !observing) {
      // Each row copies its own strip of the background picture behind its text.
      copyRows(141, 13, 13);
      std::snprintf(text, sizeof text, "%ld", long(pod.bounty));
      number(text, 14, 18);
      label("Bounty", 14, 18);
      // -1 means no line has finished yet, so the last-bonus row stays hidden.
      if (lastBonus_ != -1) {
        copyRows(154, 13, 26);
        std::snprintf(text, sizeof text, "%" PRId64, lastBonus_);
        number(text, 27, 18);
        label("Last Bonus", 27, 18);
      }
    }
    if (mp) {
      uint8_t colour = 36;
      const int32_t n = LinkSegments(linkQuality_, &colour);
      for (int32_t i = 0; i < n; ++i) FillRect(10 + 3 * i, 51, 11 + 3 * i, 55, colour);
    }
    drawClock(now);
    // A queued line takes the lower half in place of the standing values.
    if (mp && !lines_.empty()) {
      const ScoreLine& line = lines_.front();
      copyRows(64, 64, 64);
      std::snprintf(text, sizeof text, "%ld", long(line.bonus));
      number(text, 64 + 15, 16);
      label("Bonus", 64 + 15, 16);
      number(tenths(line.multiplier).c_str(), 64 + 27, 16);
      label(line.text.c_str(), 64 + 27, 16);
      number(tenths(line.creditFactor).c_str(), 64 + 39, 16);
      label("Credits", 64 + 39, 16);
      std::snprintf(text, sizeof text, "%" PRId64, line.Total());
      number(text, 64 + 53, 18);
      label("Total", 64 + 53, 18);
    } else if (mp && !observing) {
      copyRows(0, 64, 64);
      const int64_t credits = havePod ? pod.credits : 0;
      number("0", 64 + 1, 16);
      label("Territory", 64 + 1, 16);
      number("0.0", 64 + 13, 16);
      label("Threat", 64 + 13, 16);
      std::snprintf(text, sizeof text, "%0.1f", double(credits) * 0.1);
      number(text, 64 + 25, 16);
      label("Credits", 64 + 25, 16);
      // Computed in 128 bits and clamped to 64, as in ScoreLine::Total.
      const __int128 rate = __int128(credits) * pod.rates[0] * pod.rates[1] * 6 / 100;
      const int64_t perMinute = int64_t(std::clamp<__int128>(rate, INT64_MIN, INT64_MAX));
      std::snprintf(text, sizeof text, "%" PRId64, perMinute);
      number(text, 64 + 39, 18);
      label("Points/Min", 64 + 39, 18);
      std::snprintf(text, sizeof text, "%ld", long(pod.score));
      number(text, 64 + 51, 18);
      label("Score", 64 + 51, 18);
    }
    Unlock();
  }
  // The line timer runs on wall-clock seconds.
  if (lineTimer_ != -1) {
    // now - lastClock_ is unsigned, so a clock that stepped back wraps to a huge value; the cap
    // keeps the int32 cast in range and ends the line at once. A line queued at second 100 ends at
    // the update at 116, when the timer first drops below 0.
    lineTimer_ -= int32_t(std::min<uint32_t>(now - lastClock_, 1000000));
    if (lineTimer_ < 0) {
      if (!lines_.empty()) {
        lastBonus_ = lines_.front().Total();
        lines_.pop_front();
      }
      lineTimer_ = lines_.empty() ? -1 : kLineSeconds;
    }
  }
  // Kept current even while idle, so the next decrement counts only the time since this update.
  lastClock_ = now;
}

void ScoreHud::Draw() {
  // The panel sits 256 rows above the screen's bottom.
  setScreenY(ScreenHeight - 256);
  Blit(panel_draw::glideOpaque());
}
