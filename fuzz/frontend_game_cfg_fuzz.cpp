// Reads arbitrary bytes as the front end reads "game.cfg": pieces of at
// most 255 characters, each cut into its key and value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frontend/screens/front_end_app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    size_t n = std::min<size_t>(text.size(), 255);
    const size_t lf = text.substr(0, n).find('\n');
    if (lf != std::string_view::npos) n = lf + 1;
    char line[256];
    std::memcpy(line, text.data(), n);
    line[n] = '\0';
    const GameCfgLine entry = ParseGameCfgLine(line);
    if (entry.key < GameCfgLine::None || entry.key > GameCfgLine::EffectsVolume) std::abort();
    text.remove_prefix(n);
  }
  return 0;
}
