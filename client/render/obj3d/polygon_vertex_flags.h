// The polygon flags that give a polygon's vertex count, read by the renderer
// and by the ground code alike.
#pragma once

#include <cstdint>

inline constexpr uint32_t kPolyThree = 0x80;   // three vertices (wins over the others)
inline constexpr uint32_t kPolyFour = 0x100;   // four vertices
inline constexpr uint32_t kPolyEight = 0x800;  // eight vertices
