/*
 * Runs the one shared A* search. Begin resets the per-search state and puts the start record in
 * the open queue. Step takes the lowest-f record and adds a record for each unblocked neighbour
 * this search has not seen yet. Run repeats Step within a budget and turns the outcome into a
 * path. Records live in one vector and point to their parents by index, and BuildPath follows
 * those indices back from the last record. Per-node stamps mark which nodes the current search has
 * seen, and EndSearch forgets them all at once by bumping the stamp.
 */
#include "client/ai/path_search.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint32_t kCostPerClass = 300;
constexpr uint32_t kJumpCost = 3000;
}  // namespace

PathSearch& PathSearch::Create() {
  static PathSearch search(NavGraph::Instance());
  return search;
}

// The parent's base and g are read before push_back, which may move the vector. In range mode h is
// negated, so F = g - distance and the queue prefers nodes far from the point.
int32_t PathSearch::MakeRecord(int32_t node, int32_t parent, bool jump) {
  Record r{};
  r.node = node;
  r.h = graph_.Distance(node, goal_);
  if (range_ > 0) r.h = -r.h;
  r.base = parent >= 0 ? records_[static_cast<size_t>(parent)].base : 0;
  r.g = kCostPerClass * static_cast<uint32_t>(graph_.CostClass(node)) + r.base;
  if (parent >= 0) r.g += records_[static_cast<size_t>(parent)].g;
  if (jump) r.g += kJumpCost;
  r.parent = parent;
  r.jump = jump;
  records_.push_back(r);
  const int32_t index = static_cast<int32_t>(records_.size() - 1);
  seenStamp_[static_cast<size_t>(node)] = stamp_;
  seenRecord_[static_cast<size_t>(node)] = index;
  return index;
}

// In range mode a node passes once its distance exceeds range: with range 1000, a node 1200 away
// has h = -1200, and 1200 > 1000.
bool PathSearch::GoalTest(const Record& r) const {
  if (range_ <= 0) return r.node == goalNode_;
  return std::abs(static_cast<int64_t>(r.h)) > range_;
}

// Picks the record a partial path ends on: the farthest one in range mode, otherwise the one
// nearest the goal point. On a tie the earlier record stays.
bool PathSearch::Better(const Record& r) const {
  if (best_ < 0) return true;
  const int64_t mine = std::abs(static_cast<int64_t>(r.h));
  const int64_t theirs = std::abs(static_cast<int64_t>(records_[static_cast<size_t>(best_)].h));
  return range_ > 0 ? mine > theirs : mine < theirs;
}

// A record's jump describes the link into it, so each entry takes the jump of the record after it.
// The walk runs goal to start and is then reversed.
void PathSearch::BuildPath(int32_t record) {
  path_.clear();
  bool nextJump = false;
  for (int32_t r = record; r >= 0; r = records_[static_cast<size_t>(r)].parent) {
    const Record& rec = records_[static_cast<size_t>(r)];
    path_.push_back({rec.node, nextJump});
    nextJump = rec.jump;
  }
  std::reverse(path_.begin(), path_.end());
}

void PathSearch::EndSearch() {
  open_ = {};
  ++stamp_;  // forgets every node's record without touching the arrays
}

bool PathSearch::Begin(int32_t start, const WorldPoint& goal, int32_t range) {
  if (start < 0 || start >= graph_.NodeCount()) return false;
  const int32_t goalNode = graph_.NearestNode(goal);
  if (goalNode == kNoNode) return false;

  generation_ = graph_.Generation();
  const size_t count = static_cast<size_t>(graph_.NodeCount());
  // The node tables are rebuilt only when the node count changes, and then stamp 0 in every slot
  // means unseen.
  if (seenStamp_.size() != count) {
    seenStamp_.assign(count, 0);
    seenRecord_.assign(count, -1);
    stamp_ = 0;
  }
  // Once the counter wraps to 0, every untouched slot would match it, so the table is cleared and
  // counting restarts at 1.
  if (++stamp_ == 0) {  // the stamps wrapped: start the table afresh
    std::fill(seenStamp_.begin(), seenStamp_.end(), 0);
    stamp_ = 1;
  }
  records_.clear();
  open_ = {};
  path_.clear();
  start_ = start;
  goalNode_ = goalNode;
  goal_ = goal;
  range_ = range;
  done_ = false;
  best_ = -1;

  const int32_t first = MakeRecord(start, -1, false);
  if (GoalTest(records_[static_cast<size_t>(first)])) {
    BuildPath(first);
    EndSearch();
    done_ = true;
  } else {
    open_.push({records_[static_cast<size_t>(first)].F(), first});
  }
  return true;
}

bool PathSearch::Step() {
  if (open_.empty()) return true;
  const int32_t taken = open_.top().record;
  open_.pop();
  const int32_t node = records_[static_cast<size_t>(taken)].node;
  const int32_t links = graph_.Node(node).linkCount;
  for (int32_t i = 0; i < links; ++i) {
    const WalkResult edge = graph_.WalkEdge(node, i);
    if (edge.blocked) continue;
    if (seenStamp_[static_cast<size_t>(edge.target)] == stamp_) continue;  // first discovery wins
    const int32_t child = MakeRecord(edge.target, taken, edge.jump);
    const Record& rec = records_[static_cast<size_t>(child)];
    if (GoalTest(rec)) {
      BuildPath(child);
      EndSearch();
      done_ = true;
      return true;
    }
    open_.push({rec.F(), child});
    if (Better(rec)) best_ = child;
  }
  return false;
}

int32_t PathSearch::Run(int32_t* length, int32_t budget, bool* complete, bool allowPartial) {
  if (graph_.Generation() != generation_) {
    // The graph these indices referred to is gone.
    records_.clear();
    open_ = {};
    path_.clear();
    best_ = -1;
    done_ = false;
    return kSearchAbort;
  }
  bool ended = done_;
  // When done_ is already set, no Step runs, so a finished search hands back its path again.
  for (int32_t n = 0; !ended && (budget <= 0 || n < budget); ++n) ended = Step();
  if (!ended) return 0;
  if (done_) {
    if (complete) *complete = true;
  } else {
    // The open queue ran empty without meeting the goal test. The best record seen stands in, but
    // only when partial paths are allowed.
    if (!allowPartial || best_ < 0) return kSearchAbort;
    BuildPath(best_);
    EndSearch();
    if (complete) *complete = false;
  }
  const int32_t n = PathLength();
  if (length) *length = n;
  return n;
}

int32_t PathSearch::GetPath(int32_t index, WorldPoint* position, bool* jump) const {
  if (index < 0 || index >= PathLength()) return kNoNode;
  const Entry& e = path_[static_cast<size_t>(index)];
  if (position) *position = graph_.NodePosition(e.node);
  if (jump) *jump = e.jump;
  return e.node;
}

bool PathSearch::Reserve(int32_t node) { return graph_.RaiseCost(node); }

void PathSearch::Release(int32_t node) { graph_.LowerCost(node); }
