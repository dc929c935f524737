// Ground meshes built from a seed: the sample city's ground (a plaza, a
// ramp, a steep slope, walls, a ceiling slab, polygons of 3, 4 and 8
// vertices) and a large random city for benchmarks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "client/sim/ground/collision_mesh.h"

// The sample city: a flat plaza at y = 0 from -24576 to 24576 in x and z,
// a ramp climbing 2048 eastward from x = 24576 to 32768, a steep slope
// north of the plaza, walls along x (z = 20480) and along z (x = -20480),
// a ceiling slab 3000 up (100 thick) over (8192..12288, 8192..12288) and an octagon
// step on the plaza.
GroundMesh MakeSampleGround(uint32_t seed);

// A seeded city of about `polygons` polygons over 160,000 units: rolling
// terrain in triangles and quads, with walls and raised blocks.
GroundMesh MakeBenchCity(uint32_t seed, int32_t polygons);
