#include "client/sim/ai_core_link.h"

namespace {
AICoreLink::Calls gCalls;
}  // namespace

namespace AICoreLink {
void Register(const Calls& calls) { gCalls = calls; }
void Destroy(AICORE* core) {
  if (core && gCalls.destroy) gCalls.destroy(core);
}
void Dump(const AICORE* core) {
  if (core && gCalls.dump) gCalls.dump(core);
}
}  // namespace AICoreLink
