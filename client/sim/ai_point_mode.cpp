/*
 * Holds the process-wide navigation-point generation flag; it starts off.
 */
#include "client/sim/ai_point_mode.h"

namespace {
bool gGenerationMode = false;
}  // namespace

bool AiPointGenerationMode() {
  return gGenerationMode;
}

void SetAiPointGenerationMode(bool on) {
  gGenerationMode = on;
}
