// The wander planner of a route executor: without a searched route a unit
// steps over the navigation graph one neighbouring node at a time, picked by
// a local cost with a one-step lookahead, and remembers the last 256
// distinct nodes it has been at so that it does not circle.
#pragma once

#include <array>
#include <cstdint>

#include "client/ai/nav_graph.h"

class PhysicalObject;
struct Steering;

class RouteHistory {
 public:
  static constexpr int32_t kRingSize = 256;

  explicit RouteHistory(NavGraph& graph = NavGraph::Instance()) : graph_(graph) { Clear(); }

  void Clear();
  // Stores the node unless the ring already holds it; the oldest entry goes
  // when the ring is full.
  void Remember(int32_t node);
  bool Contains(int32_t node) const;
  // The neighbour of `node` with the lowest cost for a unit facing
  // `heading` toward `goal`; ties go to the lower link index. kNoNode for a
  // missing node or one without links.
  int32_t ChooseNext(int32_t node, int32_t heading, const WorldPoint& goal) const;
  // One step of wandering from `at`; returns the node the unit is now at, or
  // kNoNode when it got stuck on the way to the next one.
  int32_t Update(int32_t at, PhysicalObject* entity, Steering& steering, const WorldPoint& goal);

  int32_t Current() const { return current_; }
  int32_t Next() const { return next_; }

  // The cost of taking link i of `node`; with `lookahead` it includes half
  // the best cost onward from the target.
  int64_t LinkCost(int32_t node, int32_t i, int32_t heading, const WorldPoint& goal,
                   bool lookahead) const;

 private:
  NavGraph& graph_;
  uint32_t write_ = 0;
  int32_t current_ = kNoNode;
  int32_t next_ = kNoNode;
  std::array<int32_t, kRingSize> ring_{};
};
