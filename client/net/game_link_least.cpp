// Stand-in for the HUD panels, rules and weather that packets reach until
// they are built.
#include "client/net/game_link_least.h"

#include "client/util/least_layer.h"

namespace ScoreHud {
void SetLinkQuality(int32_t) {
  leastLayerCall("ScoreHud::SetLinkQuality");
}
void QueueLine(const char*) {
  leastLayerCall("ScoreHud::QueueLine");
}
void SetTimeLeft(int32_t) {
  leastLayerCall("ScoreHud::SetTimeLeft");
}
}  // namespace ScoreHud

namespace PowerHud {
void UpdatePlayers(int32_t, const char*, int32_t, int32_t, int32_t, int32_t) {
  leastLayerCall("PowerHud::UpdatePlayers");
}
}  // namespace PowerHud

void AppSetPowerGridCellA(int32_t, int32_t, int32_t) {
  leastLayerCall("AppSetPowerGridCellA");
}
void AppSetPowerGridCellB(int32_t, int32_t, int32_t) {
  leastLayerCall("AppSetPowerGridCellB");
}

