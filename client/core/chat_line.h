// The chat line: the player types a line that becomes a chat message or,
// when it begins with "/", a console command.
#pragma once

#include <cstdint>

struct ChatLine {
  static constexpr int32_t kMaxLength = 70;

  bool open = false;
  int32_t team = 0;                // 1 when opened for team chat
  int32_t length = 0;              // characters typed
  char text[kMaxLength + 2] = {};  // the typed text, the cursor and the terminator
};

inline constexpr int32_t kKeyBackspace = 8;
inline constexpr int32_t kKeyEnter = 13;
inline constexpr int32_t kKeyEscape = 27;
inline constexpr int32_t kKeyChatAll = '\'';
inline constexpr int32_t kKeyChatTeam = '`';

// The client's chat line.
extern ChatLine gChatLine;

// Takes a key (a character code); returns 0 when the chat line took it, else
// the key.
int32_t ChatLineKey(ChatLine* line, int32_t key);
// Shows the text in the message panel's edit line (null clears it), with a
// typed password shown as stars; non-zero when the panel cannot show it.
int32_t AppChatEcho(const char* text);
// 1 while the chat line is open, else the open-menu flag.
int32_t AppInputBusy();
