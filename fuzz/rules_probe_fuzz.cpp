// Feeds arbitrary bytes to the rules probe, one line at a time, from the
// default game values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/rules_probe/rules_probe_eval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rules_probe::Reset();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    rules_probe::Evaluate(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
