// Short-lived textured lines in the world: the hit and miss rays of the ray
// queue when their display is on, and the segments of lightning bolts. The
// lines live in a fixed pool; each turns its broad side every tick and is
// freed when it reaches its lifetime.
#pragma once

#include <cstdint>
#include <vector>

struct RayVertex {
  float x, y, z, u, v;
};

struct RayLine {
  RayVertex quad[4];
  int32_t age = 0;       // ticks
  int32_t lifetime = 0;  // ticks
  int32_t kind = 0;      // E_RAYHIT, E_RAYMISS, E_LIGHTNING or another type
  RayLine* prev = nullptr;
  RayLine* next = nullptr;
};

// A fixed number of lines: a free list and the list of lines shown.
class RayLinePool {
 public:
  explicit RayLinePool(int32_t n);
  RayLinePool(const RayLinePool&) = delete;
  RayLinePool& operator=(const RayLinePool&) = delete;
  // A line linked into the shown list, or null when none is free.
  RayLine* Alloc();
  void Free(RayLine* line);
  RayLine* First() const { return shown_; }
  int32_t ShownCount() const { return shownCount_; }

 private:
  std::vector<RayLine> lines_;
  RayLine* free_ = nullptr;
  RayLine* shown_ = nullptr;
  int32_t shownCount_ = 0;
};

// The renderer's side: a textured quad in one of three colour sets; false
// when it refuses the line.
class RayCanvas {
 public:
  enum ColourSet : int32_t { kDefault = 0, kHit = 1, kMiss = 2 };
  virtual ~RayCanvas() = default;
  virtual bool DrawQuad(const RayLine& line, const char* texture, int32_t colourSet);
};

namespace RayDisplay {

inline constexpr int32_t kPoolSize = 256;

// False when the pool is empty. tick picks the broad axis (0 and 3: x,
// 1: y, 2: z).
bool AddLine(int32_t kind, int32_t lifetime, const float from[3], const float to[3],
             float startWidth, float endWidth, uint32_t tick);
bool AddLine(int32_t kind, int32_t lifetime, const float from[3], const float to[3],
             float startWidth, float endWidth);
void Expire();
void Draw();

RayLinePool& Pool();
// Frees every line.
void Reset();
// Null puts the renderer back.
void SetCanvas(RayCanvas* canvas);

}  // namespace RayDisplay
