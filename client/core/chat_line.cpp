/*
 * Turns queued keys into an edit line: a closed line only watches for the two opener keys, while
 * an open one takes printable characters, Backspace, Escape and Enter and hands everything else
 * back. Each change is echoed to the message panel through AppChatEcho, and Enter submits the text
 * as a console command, a chat message or a local debug line.
 */
#include "client/core/chat_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/system_services.h"

ChatLine gChatLine;

namespace {

constexpr int32_t kErrorSample = 38;
constexpr int32_t kCueVolume = 127;

// Shows what has been typed with the cursor behind it.
int32_t echoTyped(ChatLine* line) {
  // There is room for the cursor and the terminator because length never exceeds kMaxLength and
  // text holds kMaxLength + 2 characters.
  line->text[line->length] = '_';
  line->text[line->length + 1] = '\0';
  return AppChatEcho(line->text);
}

void openLine(ChatLine* line, int32_t team, const char* prompt) {
  line->open = true;
  line->team = team;
  line->length = 0;
  line->text[0] = '\0';
  AppChatEcho(prompt);
}

void closeLine(ChatLine* line) {
  line->open = false;
  AppChatEcho(nullptr);
}

void submit(ChatLine* line) {
  std::string typed(line->text, static_cast<size_t>(line->length));
  ClientServices& services = clientServices();
  // submit only runs with at least one character typed, so typed[0] exists.
  if (typed[0] == '/') {
    services.ConsoleCommand(typed.c_str() + 1, false);
    if (services.Multiplayer()) services.SendChat(0, line->team, typed.c_str());
  } else if (services.Multiplayer()) {
    // Team messages are sent wrapped in parentheses.
    std::string sent = line->team ? "(" + typed + ")" : typed;
    services.SendChat(0, line->team, sent.c_str());
  } else {
    DebugFormat("%s: %s", services.PlayerName(), typed.c_str());
  }
}

}  // namespace

int32_t ChatLineKey(ChatLine* line, int32_t key) {
  if (!line->open) {
    if (key == kKeyChatAll) {
      openLine(line, 0, "Begin typing chat message:");
      return 0;
    }
    if (key == kKeyChatTeam) {
      openLine(line, 1, "Begin typing team chat message:");
      return 0;
    }
    return key;
  }

  // Queued characters carry the modifiers held when they were typed: Shift
  // gives capitals and punctuation, Ctrl with Alt is how AltGr characters
  // arrive. Ctrl or Alt alone makes a command key, which the menus take.
  const uint32_t modifiers = static_cast<uint32_t>(key) & (kKeyCtrl | kKeyAlt);
  const bool command = modifiers == kKeyCtrl || modifiers == kKeyAlt;
  // Keys with any bit set in the second byte are not characters and are handed back.
  const bool character = (static_cast<uint32_t>(key) & 0xFF00u) == 0;
  if (command || !character) return key;
  const int32_t typed = key & 0xFF;

  switch (typed) {
    case kKeyBackspace:
      if (line->length > 0) {
        --line->length;
        echoTyped(line);
      }
      return 0;
    case kKeyEscape:
      closeLine(line);
      GameMessage("Chat message cancelled.");
      clientServices().SfxPlay2D(kErrorSample, kCueVolume);
      return 0;
    case kKeyEnter:
      closeLine(line);
      if (line->length > 0) submit(line);
      line->length = 0;
      return 0;
    default:
      break;
  }

  if (typed >= 32 && typed < 127) {
    if (line->length >= ChatLine::kMaxLength) return 0;
    line->text[line->length++] = static_cast<char>(typed);
    // If the panel refuses the longer line, the character is taken back and the error cue sounds.
    if (echoTyped(line) != 0) {
      --line->length;
      clientServices().SfxPlay2D(kErrorSample, kCueVolume);
    }
    return 0;
  }
  return key;
}

int32_t AppChatEcho(const char* text) {
  if (!text) return clientServices().MessageHudSetEditLine(nullptr);
  char shown[256];
  std::snprintf(shown, sizeof shown, "%s", text);
  size_t length = std::strlen(shown);
  if (std::strncmp(shown, "/pwd ", 5) == 0) {
    // The first character of the password stays visible; the cursor too.
    for (size_t i = 6; i + 1 < length; ++i) shown[i] = '*';
  }
  return clientServices().MessageHudSetEditLine(shown);
}

int32_t AppInputBusy() {
  return gChatLine.open ? 1 : (clientServices().MenuOpen() ? 1 : 0);
}
