// The 256 x 256 message window in the top-left corner: the running game
// messages (a ring of 24 lines), a header line, the open command menu with
// its hot keys, a full page of text, and a pop-up box with a received text.
// Lines carry colour escapes: "$" and a digit switch the colour, "$$" is one
// "$".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/hud/hud_surface.h"

class MessageHud : public HudSurface {
 public:
  static constexpr int32_t kLines = 24;
  static constexpr int32_t kLineSize = 100;  // 99 characters and the terminator
  static constexpr int32_t kSlots = 40;
  static constexpr size_t kPopupLimit = 4096;
  static constexpr int32_t kPictureWidth = 128;
  // The key cap of a menu row: columns 0..26, centred on 13.
  static constexpr int32_t kKeyCapWidth = 27;

  struct Slot {
    std::string text;
    bool hasText = false;
    uint32_t key = 0;
    bool labelled = false;
  };

  void Init(int32_t refreshInterval);
  void AddLine(const char* text, int32_t colourCode);
  // True when the text was cut to fit; null hides the header.
  bool SetHeader(const char* text);
  void SetHotKey(int32_t key, const char* text, int32_t slot, const char* title, bool labelled);
  void OpenMenu(const char* title);
  void SetPageLine(const char* text, int32_t line);
  void SetFontIndex(int32_t index) { font_ = index; }
  // The pixel width of a text in the global window's font (characters
  // without that font): what GameMessage wraps its lines by.
  static int32_t WindowTextWidth(const char* text);
  void SetHighlight(int32_t row);
  void ShowPopup(const char* text);
  void ClosePopup();
  bool IsPopupShown() const { return popupShown_; }

  void Update() override;
  void Draw() override;

  // The palette index of a colour code.
  static uint8_t ColourIndex(uint32_t code);
  // The label a hot key shows.
  static std::string KeyLabel(uint32_t key);

  const char* ringLine(int32_t i) const { return ring_[i]; }
  const char* pageLine(int32_t i) const { return page_[i]; }
  int32_t writeIndex() const { return write_; }
  const Slot& slot(int32_t i) const { return slots_[i]; }
  bool menuShown() const { return menuShown_; }
  bool pageShown() const { return pageShown_; }
  const std::string& popupText() const { return popup_; }
  const char* header() const { return header_; }

 private:
  // Draws a line with its colour escapes; the x after it.
  int32_t printEscaped(const char* text, int32_t x, int32_t y, uint8_t colour);
  int32_t drawMenu();
  // A key label centred on its key cap; the width drawn.
  int32_t printLabel(const char* label, int32_t centre, int32_t y, uint8_t colour);
  void drawPopup();
  void pictureRows(int32_t sourceRow, int32_t rows, int32_t x, int32_t y);
  void copyLine(char* target, const char* text);

  char ring_[kLines][kLineSize] = {};
  char page_[kLines][kLineSize] = {};
  char spare_[kLines][kLineSize] = {};
  char header_[kLineSize] = {};
  uint32_t colours_[kLines] = {};
  bool hasTitle_ = false;
  std::string title_;
  Slot slots_[kSlots];
  int32_t write_ = 0;
  bool headerShown_ = false;
  bool pageShown_ = false;
  uint32_t lastLineTime_ = 0;
  bool menuShown_ = false;
  int32_t font_ = 9;
  std::unique_ptr<uint8_t[]> picture_;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  int32_t highlight_ = -1;
  std::string popup_;
  bool popupShown_ = false;
};

extern MessageHud gMessageHud;
