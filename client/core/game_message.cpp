/*
 * Puts text into the HUD message window. GameMessage logs the text, plays a sound cue picked by
 * matching known phrases, invalidates the HUD and word-wraps the text at width 256 through a
 * WindowSink. That sink's emitLine hands each line to the message HUD in its colour. Widths come
 * from the measure set by SetMessageMeasure, else from TextWrap's own. AppMessageWindowLine skips
 * the wrapping and can be switched off.
 */
#include "client/core/game_message.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/core/client_services.h"
#include "client/core/message_measure.h"
#include "client/util/debug_log.h"

namespace {

constexpr int32_t kCueVolume = 127;

const char* const kDeniedTexts[] = {
    "Bad drop point (outside drop area)",
    "Request denied.  Outside drop area.",
    "Bad drop point (rough terrain)",
    "Bad drop point",
    "Bad drop point (pending drop)",
    "Bad drop point (tower spacing)",
    "Request denied.  Can't drop in enemy territory.",
};

// Matches case-sensitive substrings, so "Tower drop request acknowledged." does not match "Request
// acknowledged.". Any denial phrase wins over the repair and tower cues, and no match plays
// nothing.
void playCue(const char* text) {
  int32_t sample = 0;
  if (std::strstr(text, "Request acknowledged.")) {
    sample = 75;
  } else {
    for (const char* denied : kDeniedTexts) {
      if (std::strstr(text, denied)) sample = 80;
    }
    if (sample == 0) {
      if (std::strstr(text, "Repair process commencing.")) {
        sample = 111;
      } else if (std::strstr(text, "Tower drop request acknowledged.")) {
        sample = 79;
      }
    }
  }
  if (sample != 0) clientServices().SfxPlay2D(sample, kCueVolume);
}

bool gMessageWindowEnabled = true;
MessageMeasure gMeasure = nullptr;

// GameMessage's lines, measured as the message window draws them.
class WindowSink final : public MessageSink {
 public:
  using MessageSink::MessageSink;
  int32_t measure(const char* text) override {
    return gMeasure ? gMeasure(text) : TextWrap::measure(text);
  }
};

}  // namespace

void SetMessageMeasure(MessageMeasure measure) {
  gMeasure = measure;
}

// The line number is ignored; each wrapped line becomes its own HUD line in the sink's colour.
void MessageSink::emitLine(const char* text, int32_t) {
  clientServices().MessageHudAddLine(text, colour_);
}

void GameMessage(const char* text, bool hasColour, int32_t colour) {
  if (!text) text = "";
  if (!hasColour) colour = kDefaultMessageColour;
  DebugPrint("GameMessage: %s\n", text);
  playCue(text);
  clientServices().MessageHudInvalidate();
  WindowSink sink(colour);
  sink.SetWidth(256);
  sink.Append(text);
  // Ends the message's last line after Append has wrapped the rest.
  sink.NewLine();
}

void GameMessageColored(const char* text, int32_t colour) {
  GameMessage(text, true, colour);
}

void DebugFormat(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  GameMessage(text);
}

// Adds 4 in unsigned arithmetic, so a colour near INT32_MAX wraps instead of overflowing a signed
// int.
void AppMessageWindowLine(const char* line, int32_t colour) {
  if (gMessageWindowEnabled)
    clientServices().MessageHudAddLine(line ? line : "",
                                       static_cast<int32_t>(static_cast<uint32_t>(colour) + 4));
}

void setMessageWindowEnabled(bool enabled) {
  gMessageWindowEnabled = enabled;
}

void AppMenuLine(int32_t key, const char* text, int32_t slot, const char* title, bool labelled) {
  clientServices().MessageHudSetHotKey(key, text, slot, title, labelled);
}
