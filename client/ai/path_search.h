// One route search over the navigation graph at a time: A* from a start node
// toward the node nearest a goal point (or, in range mode, toward any node
// farther than a distance from the point), advanced a bounded number of
// expansions per call. A node keeps the record of its first discovery; there
// is no re-opening. Step cost is 300 per cost class of the entered node plus
// 3000 for a jump link, and f = g + h is kept in 64 bits.
#pragma once

#include <cstdint>
#include <queue>
#include <vector>

#include "client/ai/nav_graph.h"

// Run's result for a search that ended without a path.
inline constexpr int32_t kSearchAbort = -1;

class PathSearch {
 public:
  struct Entry {
    int32_t node;
    bool jump;  // the step from this entry to the next is a jump link
  };

  explicit PathSearch(NavGraph& graph) : graph_(graph) {}

  // The search every route executor shares, made on first use.
  static PathSearch& Create();

  // False when the start is not a node of the graph or no goal node exists.
  bool Begin(int32_t start, const WorldPoint& goal, int32_t range);
  // Up to `budget` expansions (budget <= 0: until the search ends). Returns
  // 0 while the search goes on, the path length when it ended with a path
  // (`complete` tells whether the goal test was met), or kSearchAbort when it
  // ended with no path to give: partial paths refused, no best record, or a
  // new graph attached since Begin.
  int32_t Run(int32_t* length, int32_t budget, bool* complete, bool allowPartial);
  // One expansion; true when the search has ended.
  bool Step();

  int32_t PathLength() const { return static_cast<int32_t>(path_.size()); }
  // Entry `index` of the path: its node, world position and jump flag.
  int32_t GetPath(int32_t index, WorldPoint* position, bool* jump) const;
  const std::vector<Entry>& Path() const { return path_; }
  int32_t GoalNode() const { return goalNode_; }
  bool Done() const { return done_; }

  // Reservation of a node by a planned route; Reserve returns whether the
  // cost really rose, which is what Release must be given back.
  bool Reserve(int32_t node);
  void Release(int32_t node);

 private:
  struct Record {
    int32_t node;
    uint32_t base;
    int32_t h;
    uint32_t g;
    int32_t parent;  // record index, -1 for the start
    bool jump;
    int64_t F() const { return static_cast<int64_t>(g) + h; }
  };
  struct OpenItem {
    int64_t f;
    int32_t record;
    bool operator>(const OpenItem& o) const { return f != o.f ? f > o.f : record > o.record; }
  };

  int32_t MakeRecord(int32_t node, int32_t parent, bool jump);
  bool GoalTest(const Record& r) const;
  bool Better(const Record& r) const;
  void BuildPath(int32_t record);
  void EndSearch();

  NavGraph& graph_;
  uint32_t generation_ = 0;
  int32_t start_ = kNoNode;
  int32_t goalNode_ = kNoNode;
  WorldPoint goal_{};
  int32_t range_ = 0;
  bool done_ = false;
  int32_t best_ = -1;
  std::vector<Record> records_;
  // Per node: the stamp of the search that gave it a record, and which.
  std::vector<uint32_t> seenStamp_;
  std::vector<int32_t> seenRecord_;
  uint32_t stamp_ = 0;
  std::priority_queue<OpenItem, std::vector<OpenItem>, std::greater<>> open_;
  std::vector<Entry> path_;
};
