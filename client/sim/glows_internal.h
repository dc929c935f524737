// State and helpers shared by the glows' runtime (glows.cpp), their file
// (glow_file.cpp) and their editor (glow_editor.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "client/sim/angle_math.h"
#include "client/sim/glows.h"
#include "client/sim/node_pool.h"

namespace glow_detail {

struct GlowState {
  NodePool<Glow> pool;
  PooledList<Glow>* list = nullptr;
  GlowProjector* projector = nullptr;
  WorldPoint camera{0, 0, 0};
  int32_t frameCount = 0;
  float sunSize = 48.0f;
  bool enabled = true;
  bool sunShown = true;
  std::string map;
  // The editor.
  Glow* selected = nullptr;
  int32_t step = 1;
  int32_t keptDistance = 2000;
  bool moveWith = false;
  int32_t keptAngle = 0;
  int32_t keptHeight = 0;
  uint32_t holdSerial = 0;
};

GlowState& state();

inline float clampChannel(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return std::min(v, 255.0f);
}

inline int32_t clampCoordinate(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

inline void repack(Glow& g) {
  g.argb = ColorFromFloats(g.alpha, g.red, g.green, g.blue);
}

inline bool alive(const Glow* g) {
  return g && g->tag == (kNodeAliveTag | static_cast<uint32_t>(kGlowListId));
}

// The world's integer distance, at its 16-unit precision.
inline int64_t distance3(const WorldPoint& a, const WorldPoint& b) {
  return IntDistance(a, b);
}

void showMessage(const char* text);

// The player's view point, or the origin without a pod.
WorldPoint viewPoint();

// The editor's share of a step: the selected glow kept where it was put
// relative to the player, while "move with" is on.
void editorFollow();
// The editor's share of a frame: the axes through the selected glow.
void editorDrawSelection(GlowProjector* projector);

}  // namespace glow_detail
