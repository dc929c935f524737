// The coarse 512 x 512 map of ground heights (768 units a cell) that drop
// points are judged on; rasterised once from the ground mesh.
#pragma once

#include <cstdint>

struct CollisionMeshView;

namespace HeightGrid {
inline constexpr int32_t kSize = 512;
inline constexpr int32_t kCellUnits = 768;

void Build(const CollisionMeshView& mesh);
void Reset();
void Free();
// The cell's height (value x 4); 1 when the grid is absent or the point
// lies outside it.
int32_t At(int32_t x, int32_t z);
bool IsDropPointFlat(int32_t x, int32_t z);
// The cell of a world coordinate; may lie outside 0..511.
int32_t CellOf(int32_t c);
// Raw cell access for tests and tools; 0 outside or when absent.
int16_t CellValue(int32_t cx, int32_t cz);
void SetCellValue(int32_t cx, int32_t cz, int16_t value);
bool Present();
int32_t MinValue();
int32_t MaxValue();
// Set when an extra mesh of the ground goes away; nothing rebuilds on it.
extern uint8_t gGroundChanged;
}  // namespace HeightGrid
