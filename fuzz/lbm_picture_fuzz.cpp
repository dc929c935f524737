// LBM pictures as the HUD and the texture databases load them.
#include "fuzz/render_kit_picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzPictureOfType(kImageLbm, data, size);
}
