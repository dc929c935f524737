/*
 * Walks a unit over the navigation graph one neighbouring node at a time, with no searched route.
 * Update drives each step: on reaching a new node it clears `stuck`, remembers the node and drops
 * the planned next node, then asks ChooseNext for another. ChooseNext scores every link with
 * LinkCost, and that cost adds half the cheapest onward link from the target. The ring of
 * remembered nodes makes any target it already holds cost 10000 more, which steers the unit away
 * from places it has just been.
 */
#include "client/ai/route_history.h"

#include <algorithm>
#include <cstdlib>

#include "client/ai/steering.h"
#include "client/sim/physical_object.h"

namespace {
constexpr int64_t kBlockedCost = 1000000;
constexpr int64_t kJumpCost = 2000;
constexpr int64_t kVisitedCost = 10000;
constexpr int64_t kTurnCost = 1000;
constexpr int32_t kTurnAllowance = 341;  // a sixth of a turn
constexpr int64_t kNoCost = 0x7FFFFFFF;
constexpr int32_t kReach = 300;
}  // namespace

void RouteHistory::Clear() {
  write_ = 0;
  current_ = kNoNode;
  next_ = kNoNode;
  ring_.fill(kNoNode);
}

void RouteHistory::Remember(int32_t node) {
  if (node == kNoNode || Contains(node)) return;
  ring_[write_] = node;
  // The write index wraps at kRingSize, so the 257th distinct node overwrites the first one
  // stored.
  write_ = (write_ + 1) % kRingSize;
}

bool RouteHistory::Contains(int32_t node) const {
  return std::find(ring_.begin(), ring_.end(), node) != ring_.end();
}

int64_t RouteHistory::LinkCost(int32_t node, int32_t i, int32_t heading, const WorldPoint& goal,
                               bool lookahead) const {
  const WalkResult edge = graph_.WalkEdge(node, i);
  int64_t cost = edge.blocked ? kBlockedCost : 0;
  if (edge.jump) cost += kJumpCost;
  if (Contains(edge.target)) cost += kVisitedCost;
  // Progress term, negative when the target is nearer the goal than the node: going from 900 away
  // to 600 away subtracts 300, which only partly offsets a 1000 turn penalty.
  cost += int64_t{graph_.Distance(edge.target, goal)} - graph_.Distance(node, goal);
  const int32_t toTarget = graph_.HeadingFromPoint(edge.target, graph_.NodePosition(node));
  if (std::abs(AngleDelta(toTarget, heading)) > kTurnAllowance) cost += kTurnCost;
  if (lookahead) {
    // A target without links adds nothing here; its link is blocked anyway.
    const int32_t links = graph_.Node(edge.target).linkCount;
    int64_t onward = links > 0 ? kNoCost : 0;
    for (int32_t k = 0; k < links; ++k)
      onward = std::min(onward, LinkCost(edge.target, k, toTarget, goal, false));
    // The onward step weighs half as much as the link itself; the inner calls run without
    // lookahead, so the search never looks more than two links ahead.
    cost += onward / 2;
  }
  return cost;
}

int32_t RouteHistory::ChooseNext(int32_t node, int32_t heading, const WorldPoint& goal) const {
  if (node < 0 || node >= graph_.NodeCount()) return kNoNode;
  const int32_t links = graph_.Node(node).linkCount;
  int32_t best = kNoNode;
  int64_t bestCost = kNoCost;
  for (int32_t i = 0; i < links; ++i) {
    const int64_t cost = LinkCost(node, i, heading, goal, true);
    if (cost < bestCost) {
      bestCost = cost;
      best = graph_.WalkEdge(node, i).target;
    }
  }
  return best;
}

int32_t RouteHistory::Update(int32_t at, PhysicalObject* entity, Steering& steering,
                             const WorldPoint& goal) {
  if (at != current_) {
    steering.stuck = 0;
    current_ = at;
    Remember(at);
    next_ = kNoNode;
  }
  // A next node is chosen only when none is pending, so the plan holds across calls until the unit
  // arrives or reports another node.
  if (next_ == kNoNode) next_ = ChooseNext(current_, entity->heading, goal);
  if (next_ != kNoNode) {
    if (steering.MoveToward(entity, graph_.NodePosition(next_), 0, nullptr, kReach, false, false)) {
      Remember(next_);
      current_ = next_;
      next_ = ChooseNext(current_, entity->heading, goal);
    }
    // The flag is cleared before returning so that the next try starts counting from zero.
    if (steering.stuck) {
      steering.stuck = 0;
      return kNoNode;
    }
  } else {
    // A dead end: the unit notes where it is stuck and stops.
    entity->NoteBlockedNode(graph_.NearestNode(entity->position));
    entity->SetSpeed(0);
  }
  return current_;
}
