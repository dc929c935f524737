// The pods' random loadouts draw from one shuffled bag per mode.
#include "client/sim/object_fx.h"
#include "client/sim/pods/pod_queries.h"

int32_t DrawFromModuleBag(int32_t mode) {
  static ModuleBag bags[3] = {ModuleBag(0), ModuleBag(1), ModuleBag(2)};
  if (mode < 0 || mode > 2) return 0;
  return bags[mode].Draw();
}
