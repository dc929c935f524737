// Parses arbitrary bytes as an Events file. A syntax error takes the fatal
// path, turned into an exception here; either way the parse must end
// without touching memory it does not own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/screens/campaign/event_script.h"
#include "platform/os/system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("VORANTIS_HEADLESS", "1", 1);
    platform::setExitThrows(true);
    return true;
  }();
  (void)ready;
  EventScript script;
  try {
    script.OpenBytes(data, size);
  } catch (const platform::ProcessExit&) {
    return 0;
  }
  uint32_t last = 0;
  for (MapEvent* event = script.FirstEvent(); event; event = script.NextEvent()) {
    if (event->start < last) std::abort();
    last = event->start;
    for (const EventCommand* c = event->FirstCommand(); c; c = event->NextCommand()) {
      if (c->kind < 1 || c->kind > 12) std::abort();
    }
  }
  for (const auto& path : script.paths) {
    try {
      script.FindPath(path->label.c_str());
    } catch (const platform::ProcessExit&) {
    }
  }
  return 0;
}
