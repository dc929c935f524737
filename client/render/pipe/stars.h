// The star field: 200 points far out on the sky, placed once at start-up.
#pragma once

#include <cstdint>

namespace Stars {
inline constexpr int32_t kCount = 200;

struct Star {
  float point[3] = {};
  uint32_t colour = 0;  // grey, 0xRRGGBB
};

// Places the stars from the random sequence.
void Init();
// Direct3D only: the stars in front of the camera, as points without the
// depth test.
void Draw();
const Star& Get(int32_t i);
}  // namespace Stars
