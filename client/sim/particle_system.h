// Tumbling pieces of a blown-apart mesh part: a polygon is cut into small
// triangles and each flies off, spins and falls for a second or so. The
// records come from a pool of 100; a full pool throws nothing more.
#pragma once

#include <cstdint>

#include "client/sim/lightning_bolt.h"
#include "client/util/pooled_list.h"

struct CityPolygon;
struct Matrix34;

inline constexpr int32_t kParticleCapacity = 100;
inline constexpr int32_t kParticleListId = 21;

struct Particle : ListNode {
  int32_t life = 0;
  int32_t spinAngle = 0;
  int32_t spinRate = 0;
  int32_t frame = 0;
  float position[3] = {};
  float velocity[3] = {};
  float drag[2] = {};  // x and z
  // The piece as drawn (shape and texture coordinates), its material and
  // the texture it was cut from (-1 for none).
  Triangle piece;
  int32_t material = 0;
  int32_t texture = -1;
};

// One polygon of a mesh: three or four corners (flags 0x80 three, 0x100
// four) with their texture coordinates, and its material.
struct ShatterPolygon {
  float corners[4][3] = {};
  float u[4] = {};
  float v[4] = {};
  uint32_t flags = 0x80;
  int32_t material = 0;
  int32_t texture = -1;
};

// Draws a particle; false when it cannot be drawn (the particle goes).
using ParticleDrawer = bool (*)(const Particle& particle);

// The core calls ParticleLink::Init, Update and Draw (client/core/seams/
// sim_seam.h); these are what the simulation exports for them, with the
// weather's calls (Weather::Exports).
namespace ParticleSystem {
// The pool, the list and the random tables.
void InitPool();
// A tick: every particle steps; one whose life ran out goes.
void Tick();
// Every particle through the drawer.
void DrawAll();
bool Spawn(const Triangle& piece, int32_t material, int32_t texture = -1);
// Breaks the polygon (placed by the 3x4 matrix when given) into particles;
// false once the pool ran out.
bool Shatter(const Matrix34* matrix, const ShatterPolygon& polygon);
bool Shatter(const Matrix34* matrix, const CityPolygon& polygon);
void Shutdown();
int32_t Count();
PooledList<Particle>* List();
void setDrawer(ParticleDrawer drawer);
// Draws the piece through the render pipe where it has flown and turned to,
// in the particles' grey (client/sim/particle_drawer.cpp).
bool PipeDrawer(const Particle& particle);
}  // namespace ParticleSystem
