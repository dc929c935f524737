// How the client speaks to the player: lines in the HUD's message window,
// word-wrapped and coloured, each also written to the debug log.
#pragma once

#include <cstdint>

#include "client/util/text_wrap.h"

inline constexpr int32_t kDefaultMessageColour = 6;

// Shows the text in the colour given when hasColour is set, else in the
// default colour.
void GameMessage(const char* text, bool hasColour = false, int32_t colour = kDefaultMessageColour);
void GameMessageColored(const char* text, int32_t colour);
// Formats printf-style (at most 1023 characters; longer text is cut) and
// shows the result in the default colour.
void DebugFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Adds a line to the message window while the window is enabled; the colour
// is passed on plus 4.
void AppMessageWindowLine(const char* line, int32_t colour);
void setMessageWindowEnabled(bool enabled);
// Forwards a menu line to the message panel's menu.
void AppMenuLine(int32_t key, const char* text, int32_t slot, const char* title, bool labelled);

// The wrap buffer whose lines go to the message panel in one colour.
class MessageSink : public TextWrap {
 public:
  explicit MessageSink(int32_t colour) : colour_(colour) {}
  void emitLine(const char* text, int32_t lineNumber) override;

 private:
  int32_t colour_;
};
