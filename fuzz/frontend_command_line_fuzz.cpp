// Splits arbitrary bytes as the front end's command line, then every word
// into options, checking the limits on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/ui/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto words = GF_splitCommandLine("frontend", line);
  if (words.size() > size_t(GF_MAX_ARGS)) std::abort();
  size_t calls = 0;
  ArgumentSink sink;
  sink.option = [&](const char* name, const char*) {
    if (name[0] != '/') std::abort();
    calls++;
  };
  sink.fileName = [&](const char*) { calls++; };
  for (const std::string& w : words) ProcessArgumentText(w.c_str(), sink);
  // The words are valid C strings of the text: a word cut at a zero byte.
  ProcessArgumentText(std::string(line).c_str(), sink);
  if (calls > 2 * size + 2 * words.size() + 2) std::abort();
  return 0;
}
