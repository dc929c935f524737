// The pictures of the sample city's materials (streets, plaza, walls,
// roofs, stone) and of its two skies, drawn for this world.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/asset_writers/asset_writers.h"

namespace sample_world {

// Every material the city and sky meshes name, at 64 x 64 pixels divided
// by scale.
std::vector<asset_writers::Tx3Texture> cityTextures(int32_t scale);

}  // namespace sample_world
