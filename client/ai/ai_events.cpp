/*
 * Passes each AI event to the one installed sink; with none set, events are dropped.
 */
#include "client/ai/ai_events.h"

namespace {
AiEventSink* gEventSink = nullptr;
}  // namespace

void setAiEventSink(AiEventSink* sink) { gEventSink = sink; }

void AiEvent(int32_t id, const char* name, int32_t a, int32_t b) {
  if (gEventSink) gEventSink->Event(id, name, a, b);
}
