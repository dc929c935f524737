// Reads arbitrary bytes as "game.cfg" lines (in pieces of at most 255
// characters, as the reader takes them) and writes the record back out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/options/game_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  GameConfig config;
  while (!text.empty()) {
    size_t n = std::min<size_t>(text.size(), kSettingLineSize - 1);
    const size_t lf = text.substr(0, n).find('\n');
    if (lf != std::string_view::npos) n = lf + 1;
    config.ApplyLine(text.substr(0, n));
    text.remove_prefix(n);
  }
  const std::string out = config.Text();
  // Whatever was read, 34 lines come out.
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  if (lines != 34) std::abort();
  return 0;
}
