/*
 * Keeps one global platform layer pointer, starting at a built-in instance; ZVG_platform returns
 * whichever layer is installed.
 */
#include "frontend/gfx/platform_layer.h"

#include "platform/os/system.h"

namespace {
ZVGPlatformLayer gBuiltIn;
ZVGPlatformLayer* gLayer = &gBuiltIn;
}  // namespace

void ZVGPlatformLayer::sleep(uint32_t ms) {
  platform::sleepMs(ms);
}

void ZVG_setPlatformLayer(ZVGPlatformLayer* layer) {
  // Null restores the built-in layer, so gLayer is never null and ZVG_platform can always
  // dereference it.
  gLayer = layer ? layer : &gBuiltIn;
}
ZVGPlatformLayer& ZVG_platform() {
  return *gLayer;
}
