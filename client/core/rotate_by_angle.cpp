#include "client/core/rotate_by_angle.h"

#include <array>
#include <cmath>

namespace {

// The client's angle tables: entry i is the sine or cosine of i steps of
// 2 pi / 4096 held at float precision, stored as floats.
struct AngleTables {
  std::array<float, 4096> sine;
  std::array<float, 4096> cosine;
  AngleTables() {
    constexpr float kStep = 0.0015339814126491547f;
    for (int i = 0; i < 4096; ++i) {
      double a = static_cast<double>(i) * static_cast<double>(kStep);
      sine[i] = static_cast<float>(std::sin(a));
      cosine[i] = static_cast<float>(std::cos(a));
    }
  }
};

const AngleTables& tables() {
  static const AngleTables kTables;
  return kTables;
}

int32_t offsetBy(int32_t base, float factor, int32_t length) {
  int64_t sum = int64_t{base} + std::llround(static_cast<double>(factor) * length);
  return static_cast<int32_t>(static_cast<uint32_t>(sum));
}

}  // namespace

void RotateByAngle(const int32_t* origin, int32_t* out, int32_t angle, int32_t length) {
  int32_t index = angle & 4095;
  out[0] = offsetBy(origin ? origin[0] : 0, tables().sine[index], length);
  out[2] = offsetBy(origin ? origin[2] : 0, tables().cosine[index], length);
}
