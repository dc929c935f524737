// Stand-in for the HUD drawing until it is built.
#include "client/core/app_connect_least.h"

#include "client/core/least_layer.h"

void DrawHud(bool) {
  leastLayerCall("DrawHud");
}
