// A watcher of the AI's decisions (notices, phantom volleys, shots, hits,
// misses, dropped targets, focus changes, damage, manoeuvres and resets),
// for the arena tool and tests. None is installed by default.
#pragma once

#include <cstdint>

class AiEventSink {
 public:
  virtual ~AiEventSink() = default;
  // `id`: the deciding entity's object id; `name`: the event; two values.
  virtual void Event(int32_t id, const char* name, int32_t a, int32_t b) = 0;
};

// Null removes the watcher. The caller keeps it alive.
void setAiEventSink(AiEventSink* sink);
void AiEvent(int32_t id, const char* name, int32_t a = 0, int32_t b = 0);
