// The multi-player score panel: the player's bounty and last bonus, a
// link-quality bar, the time left as a seven-segment clock, and either the
// standing values or, 15 seconds each, the bonus lines the server sends.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "client/hud/hud_surface.h"

struct ScoreLine {
  int32_t bonus = 0;
  int32_t multiplier = 10;    // tenths
  int32_t creditFactor = 10;  // tenths
  uint8_t flag = 0;
  std::string text;
  // bonus x multiplier x credit factor / 100, held to 64 bits.
  int64_t Total() const;
};

class ScoreHud : public HudSurface {
 public:
  static constexpr size_t kMaxLines = 64;
  static constexpr int32_t kLineSeconds = 15;

  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;

  void Activate();
  void SetFontIndex(int32_t index) { font_ = index; }
  void SetLinkQuality(int32_t value);
  // -1 clears the end time.
  void SetTimeLeft(int32_t seconds);
  void QueueLine(ScoreLine line);
  void DrawDigit(int32_t digit, int32_t x, int32_t y, uint8_t colour);
  // The segment mask of a digit 0..9 (0 for others).
  static uint8_t DigitMask(int32_t digit);
  // The link bar's segment count and colour for a quality.
  static int32_t LinkSegments(int32_t quality, uint8_t* colour);

  // The picture (tests).
  void SetPicture(const uint8_t* pixels, int32_t width, int32_t height);
  int32_t linkQuality() const { return linkQuality_; }
  size_t queued() const { return lines_.size(); }
  int64_t lastBonus() const { return lastBonus_; }
  int32_t lineTimer() const { return lineTimer_; }

 protected:
  void copyRows(int32_t firstRow, int32_t rows, int32_t y);
  void drawClock(uint32_t now);
  void label(const char* text, int32_t y, uint8_t colour);
  void number(const char* text, int32_t y, uint8_t colour);

  bool active_ = false;
  int32_t font_ = 9;
  std::unique_ptr<uint8_t[]> picture_;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  std::unique_ptr<uint8_t[]> loaded_;
  int32_t loadedWidth_ = 0, loadedHeight_ = 0;
  int32_t linkQuality_ = 0;
  std::deque<ScoreLine> lines_;
  int32_t lineTimer_ = -1;
  uint32_t lastClock_ = 0;
  int64_t lastBonus_ = -1;
  int64_t endTime_ = 0;  // wall-clock seconds; 0: none
};

extern ScoreHud gScoreHud;
