// Feeds arbitrary bytes to the core's text paths: as a data file to the line
// reader, as a text to the word wrap and the message window, and as typed
// keys to the chat line.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "client/core/chat_line.h"
#include "client/core/game_message.h"
#include "client/util/line_reader.h"
#include "client/util/text_wrap.h"

namespace {

class Sink : public TextWrap {
 public:
  void emitLine(const char* text, int32_t) override { total += std::string(text).size(); }
  size_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> bytes(data + 1, size - 1);

  LineReader reader(bytes);
  while (reader.NextLine()) {
  }

  std::string text(bytes.begin(), bytes.end());
  std::string cText(text.c_str());  // up to the first NUL, as the client sees it
  Sink sink;
  sink.SetWidth(data[0]);
  sink.Append(cText.c_str());
  sink.NewLine();
  if (sink.total > cText.size()) __builtin_trap();

  GameMessage(cText.c_str());

  ChatLine line;
  for (uint8_t key : bytes) ChatLineKey(&line, key);
  AppChatEcho(cText.c_str());
  return 0;
}
