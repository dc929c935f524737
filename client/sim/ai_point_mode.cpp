#include "client/sim/ai_point_mode.h"

namespace AiPoints {
namespace {
bool gGenerationMode = false;
}  // namespace

bool GenerationMode() {
  return gGenerationMode;
}

void SetGenerationMode(bool on) {
  gGenerationMode = on;
}

}  // namespace AiPoints
