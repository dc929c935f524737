// Scripted input files are written by hand: any bytes must parse or be
// refused with a line number, never misbehave.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/window/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto events = platform::parseInputScript(text, &error);
  if (!events && error.empty()) std::abort();
  if (events)
    for (const auto& ev : *events)
      if (!ev.atMillis && ev.at == 0) std::abort();  // pass 0 never comes
  return 0;
}
