// Registration of the compiled-in display drivers.
#pragma once
#include <cstdint>
#include <vector>

struct ZVGDriverHeader;

struct ZVGHardwareFlags {
  int32_t useFullDirect;
  int32_t useDirectDraw;
  int32_t useVGA;
  int32_t useVGAX;
  int32_t useVBE;
  int32_t useLinear;
  int32_t useAccel;
  int32_t useDIB;
};

// The hardware drivers the flags allow, in the order they are registered.
std::vector<const char*> ZVG_hardwareDriverNames(const ZVGHardwareFlags& flags);

void ZVG_registerHardwareDrivers(int32_t useFullDirect, int32_t useDirectDraw, int32_t useVGA,
                                 int32_t useVGAX, int32_t useVBE, int32_t useLinear,
                                 int32_t useAccel, int32_t useDIB);
int32_t ZVG_registerOpenGLDrivers();
int32_t ZVG_registerPackedDrivers();

// The header compiled in under a driver file name, or null when this build
// carries no such driver.
const ZVGDriverHeader* ZVG_builtInDriverHeader(const char* name);
