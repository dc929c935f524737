/*
 * Turns a list of glow bulbs into the glow file's text, one four-line record per bulb in list
 * order, numbering the GlowBulb names from 0. SampleCity builds the twelve-bulb list that gloseeds
 * writes out.
 */
#include "tools/glo_writer/glo_writer.h"

#include <cstdio>

namespace glo_writer {

std::string Text(const std::vector<Bulb>& bulbs) {
  std::string out;
  int n = 0;
  for (const Bulb& b : bulbs) {
    char buf[400];
    // The floats are passed as double for the varargs and print with six decimals, so a scale of
    // 1.5 reads 1.500000.
    std::snprintf(buf, sizeof buf,
                  "GlowBulb%d (0,%d,0) %d %d %d\r\n(%d,%d,%d)\r\n[%f,%f,%f]\r\n%f\r\n", n++,
                  b.heightOffset, b.type, b.flare, b.period, b.x, b.y, b.z,
                  static_cast<double>(b.red), static_cast<double>(b.green),
                  static_cast<double>(b.blue), static_cast<double>(b.scale));
    out += buf;
  }
  return out;
}

std::vector<Bulb> SampleCity() {
  std::vector<Bulb> bulbs;
  // Street lamps along the main road: warm, steady.
  for (int i = 0; i < 6; ++i) {
    Bulb b;
    // Lamps sit 2048 apart along x, from 2048 to 12288.
    b.x = 2048 + i * 2048;
    b.y = -1200;
    b.z = 4096;
    b.red = 255.0f;
    b.green = 220.0f;
    b.blue = 150.0f;
    b.scale = 1.5f;
    b.heightOffset = 200;
    bulbs.push_back(b);
  }
  // Red beacons on the towers, blinking.
  for (int i = 0; i < 3; ++i) {
    Bulb b;
    b.x = 3000 + i * 4000;
    b.y = -6000;
    b.z = 10000;
    b.red = 255.0f;
    b.green = 30.0f;
    b.blue = 30.0f;
    b.scale = 2.0f;
    b.flare = 2;
    b.period = 3;
    bulbs.push_back(b);
  }
  // A fire vent.
  Bulb fire;
  // The fire vent keeps the default grey colour, scale 1 and y of 0; only its position, type and
  // flare are set.
  fire.x = 8000;
  fire.z = 8000;
  fire.type = 4;
  fire.flare = 0;
  bulbs.push_back(fire);
  // A runway pair, white.
  for (int i = 0; i < 2; ++i) {
    Bulb b;
    b.x = 14000;
    b.y = -50;
    b.z = 2000 + i * 3000;
    b.red = b.green = b.blue = 240.0f;
    b.flare = 3;
    bulbs.push_back(b);
  }
  return bulbs;
}

}  // namespace glo_writer
