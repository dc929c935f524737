/*
 * Each Glide call only reports itself through leastLayerCall, except the clear colour, which is
 * stored here and returned as set. GlideInit succeeds only on a non-zero result from that call.
 */
#include "client/core/glide_least.h"

#include "client/core/least_layer.h"

namespace {
uint32_t gGlideClearColor = 0;
}

void GlideSetResolution(int32_t, int32_t, int32_t) {
  leastLayerCall("GlideSetResolution");
}
void GlideUseVersion2(int32_t) {
  leastLayerCall("GlideUseVersion2");
}
bool GlideInit(int32_t, int32_t, int32_t) {
  return leastLayerCall("GlideInit", 0) != 0;
}
void GlideSetClearColor(uint32_t rgb) {
  gGlideClearColor = rgb;
}
void GlideClear(uint32_t) {
  leastLayerCall("GlideClear");
}
void GlideSwap() {
  leastLayerCall("GlideSwap");
}
uint32_t GlideClearColor() {
  return gGlideClearColor;
}
