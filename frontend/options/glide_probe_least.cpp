// No Glide binders are linked into the front end yet: no Glide library is
// ever found, so the device list never gains a Glide device.
#include "frontend/options/glide_probe.h"

int LoadGlide3() {
  return 0;
}

int LoadGlide2() {
  return 0;
}
