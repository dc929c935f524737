// The navigation graph: the precomputed network of ground points over which
// computer-controlled units plan routes. Nodes are packed 15-byte records,
// identical in memory and in the map's ".AI" node file; each node owns a
// contiguous run of the link array, whose entries are node indices.
//
// Node file (little-endian, no header): u32 N, N node records, u32 L, L u32
// link targets. The file is untrusted: counts are checked against its size
// before anything is allocated, and every link index and run is checked; a
// file that fails any check is treated as absent.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

#pragma pack(push, 1)
struct NavNode {
  int16_t x;                    // world coordinates shifted right by 4
  int16_t y;
  int16_t z;
  uint16_t clearanceAndCost;    // bits 0-11 clearance, 12-15 cost class
  uint16_t jumpBits;            // bit i: link i is a jump connection
  uint8_t linkCount;            // 0: disabled
  uint32_t firstLink;
};
#pragma pack(pop)
static_assert(sizeof(NavNode) == 15);

// A node is named by its index; kNoNode is "none".
inline constexpr int32_t kNoNode = -1;

// Marks are one u16 per node, so a node's links beyond the sixteenth could
// never be blocked; the loader refuses such nodes.
inline constexpr int32_t kMaxMarkableLinks = 16;

struct WalkResult {
  int32_t target = kNoNode;
  bool jump = false;
  bool blocked = false;
};

// The outcome of reading node-file bytes: the arrays, or the fault.
struct NodeFileContents {
  std::vector<NavNode> nodes;
  std::vector<uint32_t> links;
  std::string fault;  // empty when the bytes are a valid node file
};

// Parses a whole node file held in memory. Never allocates more than the
// bytes can hold.
NodeFileContents ParseNodeFile(std::span<const uint8_t> bytes);

// The node file's bytes for the given arrays.
std::vector<uint8_t> EncodeNodeFile(std::span<const NavNode> nodes,
                                    std::span<const uint32_t> links);

// A raw candidate point of the AI point generator, kept while a map without
// a node file is being generated.
struct AiRawPoint : ListNode {
  int32_t x = 0, y = 0, z = 0;
};
inline constexpr int32_t kAiRawPointListId = 10;

// Where the graph's debug drawing goes: 3D shapes in world coordinates.
class NavDrawSink {
 public:
  virtual ~NavDrawSink() = default;
  // Returns whether any of the polygon was visible.
  virtual bool Polygon(const WorldPoint* points, int32_t count, uint32_t colour) = 0;
  virtual void Line(const WorldPoint& from, const WorldPoint& to, uint32_t colour) = 0;
};

class NavGraph {
 public:
  // The graph every AI query reads.
  static NavGraph& Instance();

  // Makes the given arrays the graph (taking them over) with fresh, zeroed
  // marks. Every attach advances the generation, so holders of node indices
  // can tell that their indices no longer refer to this graph.
  void Attach(std::vector<NavNode> nodes, std::vector<uint32_t> links);
  // An empty graph (also a new generation).
  void Clear();
  uint32_t Generation() const { return generation_; }

  // Reads MAP.AI through the resource manager; a missing or refused file
  // leaves an empty graph and returns false (a refused one writes one debug
  // line naming the fault). The generator's raw point list is dropped, and
  // made afresh (empty) when there is no file to read.
  bool LoadForMap(std::string_view mapName);
  // LoadForMap; when there is no node file, fills the raw point list from
  // the walkable polygons of the ground hash (the generator's first step).
  bool LoadOrGenerate(std::string_view mapName);
  const std::string& MapName() const { return mapName_; }
  // The generator's raw points; null while a node file is in use.
  PooledList<AiRawPoint>* RawPoints() { return rawPoints_.get(); }
  // Writes the graph to NAME.AI, whole or not at all. False when it cannot.
  bool Save(std::string_view name) const;

  int32_t NodeCount() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t LinkCount() const { return static_cast<int32_t>(links_.size()); }
  const NavNode& Node(int32_t node) const { return nodes_[static_cast<size_t>(node)]; }
  std::span<const NavNode> Nodes() const { return nodes_; }
  std::span<const uint32_t> Links() const { return links_; }
  uint16_t Marks(int32_t node) const { return marks_[static_cast<size_t>(node)]; }

  WorldPoint NodePosition(int32_t node) const;
  void SetPosition(int32_t node, int32_t x, int32_t y, int32_t z);

  // The enabled node nearest the point (squared distance on coordinates
  // shifted right by 4; ties go to the lower index), skipping any node in
  // `exclusions`. kNoNode when there is none.
  int32_t NearestNode(const WorldPoint& point, std::span<const int32_t> exclusions = {}) const;

  // Link i of the node: its target, whether it is a jump, and whether it is
  // blocked (marked, or into a disabled node).
  WalkResult WalkEdge(int32_t node, int32_t i) const;
  // Blocks the node's first link to `target`.
  void MarkBlocked(int32_t node, int32_t target);

  int32_t CostClass(int32_t node) const { return Node(node).clearanceAndCost >> 12; }
  // Reservation by a planned route. Raise returns whether the cost class
  // really rose (class 15 stays), so the holder lowers only what it raised;
  // Lower takes any class above 0 down by one.
  bool RaiseCost(int32_t node);
  void LowerCost(int32_t node);

  int32_t Distance(int32_t node, const WorldPoint& point) const;
  // Sum of squares of the differences shifted right by 4, in 64 bits.
  int64_t DistanceSquared(int32_t node, const WorldPoint& point) const;
  int32_t HeadingFromPoint(int32_t node, const WorldPoint& point) const;
  int32_t HeadingBetween(int32_t from, int32_t to) const;

  // Disables the nodes on one side of a height: mode 1 those with world
  // y >= height, any other mode those with y <= height.
  void ClipByHeight(int32_t height, int32_t mode);

  // A random node with at least 2 links, clearance 800 or more and |x|, |z|
  // below 0x40000. With a point, one whose horizontal distance to it lies in
  // [min, max] and that is not yet in `chosen`; the band widens each round
  // (max by 4000; from round 8 on min drops by 2000, to no less than 4000).
  // kNoNode when no node qualifies, or once the band covers every
  // qualifying node and still none is a candidate. The pick is appended to
  // `chosen`.
  int32_t PickRandomNode(const WorldPoint* point, int32_t min, int32_t max,
                         std::vector<int32_t>* chosen, int32_t round) const;

  // Debug drawing: an octagon of the node's clearance 100 below it in
  // yellow and, when it was visible and links are asked for, a line from
  // beside the node to each target (green, red for a jump, white when
  // blocked). Returns whether the octagon was visible. Without a sink the
  // installed one draws (see SetDrawSink).
  bool DrawNode(int32_t node, bool withLinks, NavDrawSink* sink = nullptr) const;
  // Null puts back the sink that draws nothing.
  static void SetDrawSink(NavDrawSink* sink);
  static NavDrawSink* DrawSinkInUse();

  // Building, for the point generator: every link dropped (a fresh link
  // array of kLinkCapacity), a node's run started at the end of the array,
  // and a link added to the node whose run was started last. AddLink refuses
  // a walking link once the node has 7 links, any link at 10, and any link
  // once the array is full.
  static constexpr int32_t kLinkCapacity = 200000;
  static constexpr int32_t kMaxWalkingLinks = 7;
  static constexpr int32_t kMaxLinks = 10;
  void ResetLinks();
  void StartLinks(int32_t node);
  bool AddLink(int32_t node, int32_t target, bool jump);

 private:
  std::vector<NavNode> nodes_;
  std::vector<uint32_t> links_;
  std::vector<uint16_t> marks_;
  std::string mapName_;
  uint32_t generation_ = 0;
  std::unique_ptr<PooledList<AiRawPoint>> rawPoints_;
};
