// The ground as the flying craft see it: the height under a point and the
// highest ground over a rectangle. The city's ground hash answers unless a
// stand-in is installed (tests and benchmarks fly over flat ground).
#pragma once

#include <cstdint>


struct AircraftGround {
  int32_t (*heightAt)(int32_t x, int32_t z) = nullptr;
  int32_t (*minOverRect)(int32_t x0, int32_t x1, int32_t z0, int32_t z1) = nullptr;
};
// An empty stand-in puts the city's ground back.
void setAircraftGround(const AircraftGround& ground);
int32_t aircraftGroundHeight(int32_t x, int32_t z);
int32_t aircraftGroundMin(int32_t x0, int32_t x1, int32_t z0, int32_t z1);
// The highest ground (smallest y) over the square of the side around the point.
int32_t ClearanceAt(int32_t x, int32_t z, int32_t size);
