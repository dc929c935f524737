// The sample world's 3D assets: texture databases (each in its
// low-resolution "A" form and its full form), placeholder meshes for every
// model the world loads, the hierarchies with their member meshes and the
// pods' keyframe part files.
#pragma once

#include <vector>

#include "tools/slb/slb_writer.h"

namespace sample_world {

// The databases, for LORES.SLB.
std::vector<slb_writer::Member> textureDatabases();
// Meshes, hierarchy lists and part files, for GAME.SLB.
std::vector<slb_writer::Member> modelFiles();

}  // namespace sample_world
