// The glow file: four text lines a glow,
//   GlowBulb<n> (0,<height offset>,0) <type> <flare kind> <blink period>
//   (<x>,<y>,<z>)
//   [<red>,<green>,<blue>]
//   <scale>
// with CRLF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glo_writer {

struct Bulb {
  int32_t x = 0, y = 0, z = 0;
  float red = 128.0f, green = 128.0f, blue = 128.0f;
  float scale = 1.0f;
  int32_t type = 2;
  int32_t flare = 1;
  int32_t period = 0;
  int32_t heightOffset = 0;
};

std::string Text(const std::vector<Bulb>& bulbs);
// A dozen glows for the sample city: plain lamps, blinking beacons, a fire
// vent and a runway pair.
std::vector<Bulb> SampleCity();

}  // namespace glo_writer
