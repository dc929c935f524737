/*
 * Holds one process-wide mode value: the setter stores it and the getter returns it, with no
 * checks.
 */
#include "client/core/env_map_mode.h"

namespace {
int32_t gConfigured = 0;
}  // namespace

void SetConfiguredEnvMapMode(int32_t mode) {
  gConfigured = mode;
}

int32_t ConfiguredEnvMapMode() {
  return gConfigured;
}
