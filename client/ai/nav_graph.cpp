/*
 * Holds the single navigation graph and its file form. A node stores its position in world units
 * divided by 16, a clearance in the low 12 bits and a cost class in the high 4 bits of
 * clearanceAndCost, jump bits, and a run of targets in one shared link array. ParseNodeFile
 * validates file bytes before Attach installs them. Attach clears the per-node blocked marks and
 * bumps the generation, so holders of node indices can tell theirs are stale. Editing rebuilds
 * links through ResetLinks, StartLinks and AddLink, in that order.
 */
#include "client/ai/nav_graph.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "client/render/sin_cos_tables.h"
#include "client/render/pipe/render_pipe.h"
#include "client/util/debug_log.h"
#include "client/util/random.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"

namespace {

// File records are read at the struct's size, so the block copy and the field decode step through
// the bytes alike.
constexpr size_t kNodeBytes = sizeof(NavNode);

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Big-endian hosts only: little-endian ones copy the records as they are.
[[maybe_unused]] NavNode DecodeNode(const uint8_t* p) {
  // Layout: x, y, z, clearanceAndCost and jumpBits as little-endian 16-bit values, the link count
  // byte, then the first link index.
  NavNode n{};
  n.x = static_cast<int16_t>(p[0] | p[1] << 8);
  n.y = static_cast<int16_t>(p[2] | p[3] << 8);
  n.z = static_cast<int16_t>(p[4] | p[5] << 8);
  n.clearanceAndCost = static_cast<uint16_t>(p[6] | p[7] << 8);
  n.jumpBits = static_cast<uint16_t>(p[8] | p[9] << 8);
  n.linkCount = p[10];
  n.firstLink = ReadU32(p + 11);
  return n;
}

// Empty tables plus the reason; callers test fault.
NodeFileContents Refused(std::string fault) {
  NodeFileContents out;
  out.fault = std::move(fault);
  return out;
}

// Packed coordinates are sixteenths of world units. Packed 6 gives 96, and SetPosition's shift
// turns 100 into 6, so the low four bits are lost.
int32_t World(int16_t packed) { return static_cast<int32_t>(packed) * 16; }

}  // namespace

// Layout: a 32-bit node count, the node records, a 32-bit link count, then one 32-bit target per
// link. Sizes are computed in 64 bits, so no count read from the file can overflow a check.
NodeFileContents ParseNodeFile(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size < 4) return Refused("node file too short for its node count");
  const uint64_t n = ReadU32(bytes.data());
  // The node count is checked against what the file can hold before any
  // allocation: N records plus the link count must fit.
  if (n * kNodeBytes + 8 > size) return Refused("node count exceeds the file");
  const uint8_t* p = bytes.data() + 4;
  const uint8_t* linkCountAt = p + n * kNodeBytes;
  const uint64_t l = ReadU32(linkCountAt);
  if (8 + n * kNodeBytes + l * 4 > size) return Refused("link count exceeds the file");
  // Whatever follows the link table is not read, as the game's own reader
  // never reads past it.

  NodeFileContents out;
  out.nodes.resize(n);
  if constexpr (std::endian::native == std::endian::little) {
    // The records are stored as they sit in memory: one block copy, then
    // the checks.
    if (n > 0) std::memcpy(out.nodes.data(), p, n * kNodeBytes);
  } else {
    for (uint64_t i = 0; i < n; ++i) out.nodes[i] = DecodeNode(p + i * kNodeBytes);
  }
  for (uint64_t i = 0; i < n; ++i) {
    const NavNode& node = out.nodes[i];
    // Each node's blocked marks have one bit per link, so a node with more links than bits is
    // refused.
    if (node.linkCount > kMaxMarkableLinks) {
      return Refused("node " + std::to_string(i) + " has more than 16 links");
    }
    // Each node's run must lie inside the link table; the sum is taken in 64 bits.
    if (static_cast<uint64_t>(node.firstLink) + node.linkCount > l) {
      return Refused("node " + std::to_string(i) + " links run past the link table");
    }
  }
  out.links.resize(l);
  const uint8_t* q = linkCountAt + 4;
  // The largest target is found in one pass; the offending link is looked up only when it is out
  // of range.
  uint32_t highest = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (l > 0) std::memcpy(out.links.data(), q, l * 4);
    for (uint32_t target : out.links) highest = std::max(highest, target);
  } else {
    for (uint64_t i = 0; i < l; ++i) {
      out.links[i] = ReadU32(q + i * 4);
      highest = std::max(highest, out.links[i]);
    }
  }
  if (l > 0 && highest >= n) {
    const auto bad = std::find_if(out.links.begin(), out.links.end(),
                                  [n](uint32_t target) { return target >= n; });
    return Refused("link " + std::to_string(bad - out.links.begin()) + " names a node past the end");
  }
  return out;
}

// Writes the layout ParseNodeFile reads, field by field in little-endian order on any host.
std::vector<uint8_t> EncodeNodeFile(std::span<const NavNode> nodes,
                                    std::span<const uint32_t> links) {
  std::vector<uint8_t> out;
  out.reserve(8 + nodes.size() * kNodeBytes + links.size() * 4);
  PutU32(out, static_cast<uint32_t>(nodes.size()));
  for (const NavNode& n : nodes) {
    PutU16(out, static_cast<uint16_t>(n.x));
    PutU16(out, static_cast<uint16_t>(n.y));
    PutU16(out, static_cast<uint16_t>(n.z));
    PutU16(out, n.clearanceAndCost);
    PutU16(out, n.jumpBits);
    out.push_back(n.linkCount);
    PutU32(out, n.firstLink);
  }
  PutU32(out, static_cast<uint32_t>(links.size()));
  for (uint32_t target : links) PutU32(out, target);
  return out;
}

// The one graph shared by every executor and entry point, built on first use.
NavGraph& NavGraph::Instance() {
  static NavGraph graph;
  return graph;
}

// Clears every blocked mark and bumps the generation, which IMotion compares to drop routes
// holding indices of the previous graph.
void NavGraph::Attach(std::vector<NavNode> nodes, std::vector<uint32_t> links) {
  nodes_ = std::move(nodes);
  links_ = std::move(links);
  marks_.assign(nodes_.size(), 0);
  ++generation_;
}

void NavGraph::Clear() { Attach({}, {}); }

// Reads mapName.AI. A missing or refused file leaves an empty graph and a fresh raw point list. A
// loaded graph with nodes has no raw point list, since the list is reset first.
bool NavGraph::LoadForMap(std::string_view mapName) {
  mapName_ = std::string(mapName);
  rawPoints_.reset();
  const std::string fileName = mapName_ + ".AI";
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = SLAPI::FLOAD(fileName, &size);
  if (!bytes || size < 0) {
    Clear();
    rawPoints_ = std::make_unique<PooledList<AiRawPoint>>(kAiRawPointListId);
    return false;
  }
  NodeFileContents contents = ParseNodeFile({bytes.get(), static_cast<size_t>(size)});
  if (!contents.fault.empty()) {
    DebugPrint("%s refused: %s.\n", fileName.c_str(), contents.fault.c_str());
    Clear();
    rawPoints_ = std::make_unique<PooledList<AiRawPoint>>(kAiRawPointListId);
    return false;
  }
  Attach(std::move(contents.nodes), std::move(contents.links));
  // A node file without nodes is no graph: /aipoint may still make one.
  if (NodeCount() == 0) rawPoints_ = std::make_unique<PooledList<AiRawPoint>>(kAiRawPointListId);
  return true;
}

// Writes the same .AI name LoadForMap reads, through an atomic file write.
bool NavGraph::Save(std::string_view name) const {
  const std::vector<uint8_t> bytes = EncodeNodeFile(nodes_, links_);
  return platform::writeFileAtomic(std::string(name) + ".AI", bytes);
}

WorldPoint NavGraph::NodePosition(int32_t node) const {
  const NavNode& n = Node(node);
  return {World(n.x), World(n.y), World(n.z)};
}

void NavGraph::SetPosition(int32_t node, int32_t x, int32_t y, int32_t z) {
  NavNode& n = nodes_[static_cast<size_t>(node)];
  n.x = static_cast<int16_t>(x >> 4);
  n.y = static_cast<int16_t>(y >> 4);
  n.z = static_cast<int16_t>(z >> 4);
}

// Scores in packed units, which keeps the order of world distances. Nodes without links are
// skipped, so nodes cut by ClipByHeight are never returned. A later node must be strictly nearer,
// so ties go to the lower index.
int32_t NavGraph::NearestNode(const WorldPoint& point, std::span<const int32_t> exclusions) const {
  int32_t best = kNoNode;
  // Squares are 64-bit, so the first candidate always beats the start.
  int64_t bestScore = INT64_MAX;
  const int64_t px = point.x >> 4, py = point.y >> 4, pz = point.z >> 4;
  const NavNode* nodes = nodes_.data();
  const int32_t count = NodeCount();
  for (int32_t i = 0; i < count; ++i) {
    const NavNode& n = nodes[i];
    const int64_t dx = n.x - px, dy = n.y - py, dz = n.z - pz;
    const int64_t score = dx * dx + dy * dy + dz * dz;
    if (score >= bestScore || n.linkCount == 0) continue;
    if (!exclusions.empty() &&
        std::find(exclusions.begin(), exclusions.end(), i) != exclusions.end())
      continue;
    best = i;
    bestScore = score;
  }
  return best;
}

// Link i of the node counts as blocked when marked, or when its target has no links left. Only the
// first 16 links can carry a jump bit.
WalkResult NavGraph::WalkEdge(int32_t node, int32_t i) const {
  const NavNode& n = Node(node);
  WalkResult r;
  r.target = static_cast<int32_t>(links_[n.firstLink + static_cast<uint32_t>(i)]);
  r.blocked = i < kMaxMarkableLinks && (marks_[static_cast<size_t>(node)] >> i & 1) != 0;
  r.jump = i < 16 && (n.jumpBits >> i & 1) != 0;
  if (Node(r.target).linkCount == 0) r.blocked = true;
  return r;
}

// Marks the first link from node to target among the markable ones. Nothing happens for an unknown
// node, an empty graph or no such link.
void NavGraph::MarkBlocked(int32_t node, int32_t target) {
  if (marks_.empty() || node < 0 || node >= NodeCount()) return;
  const NavNode& n = Node(node);
  for (int32_t i = 0; i < n.linkCount && i < kMaxMarkableLinks; ++i) {
    if (links_[n.firstLink + static_cast<uint32_t>(i)] == static_cast<uint32_t>(target)) {
      marks_[static_cast<size_t>(node)] |= static_cast<uint16_t>(1u << i);
      return;
    }
  }
}

// A reservation raises the cost class in the top four bits by one, so 0x2320 becomes 0x3320. At
// class 15 it is refused, and the caller must not release it later.
bool NavGraph::RaiseCost(int32_t node) {
  NavNode& n = nodes_[static_cast<size_t>(node)];
  if ((n.clearanceAndCost >> 12) == 15) return false;
  n.clearanceAndCost = static_cast<uint16_t>(n.clearanceAndCost + 0x1000);
  return true;
}

void NavGraph::LowerCost(int32_t node) {
  NavNode& n = nodes_[static_cast<size_t>(node)];
  // Any class above 0 comes down, so that a reservation of a node with
  // clearance 0 is given back too.
  if (n.clearanceAndCost >= 0x1000) n.clearanceAndCost = static_cast<uint16_t>(n.clearanceAndCost - 0x1000);
}

int32_t NavGraph::Distance(int32_t node, const WorldPoint& point) const {
  return IntDistance(NodePosition(node), point);
}

// The result is in packed units, so it is the squared world distance scaled down by about 256;
// that is enough for comparisons.
int64_t NavGraph::DistanceSquared(int32_t node, const WorldPoint& point) const {
  const NavNode& n = Node(node);
  const int64_t dx = static_cast<int64_t>(n.x) - (point.x >> 4);
  const int64_t dy = static_cast<int64_t>(n.y) - (point.y >> 4);
  const int64_t dz = static_cast<int64_t>(n.z) - (point.z >> 4);
  return dx * dx + dy * dy + dz * dz;
}

int32_t NavGraph::HeadingFromPoint(int32_t node, const WorldPoint& point) const {
  return HeadingTo(point, NodePosition(node));
}

int32_t NavGraph::HeadingBetween(int32_t from, int32_t to) const {
  return HeadingTo(NodePosition(from), NodePosition(to));
}

// Mode 1 cuts nodes at or above the height, any other mode those at or below. Cutting only zeroes
// the link count; the link array stays as it was.
void NavGraph::ClipByHeight(int32_t height, int32_t mode) {
  for (NavNode& n : nodes_) {
    const int32_t y = World(n.y);
    if (mode == 1 ? y >= height : y <= height) n.linkCount = 0;
  }
}

// A node qualifies with at least two links, clearance of 800 or more, and x and z within 0x40000
// of the origin. Distances are flat, ignoring y. Without a point, the first qualifying node from a
// random start is taken. With one, each round gathers up to 512 unchosen qualifying nodes whose
// distance lies in min..max. The pick is appended to chosen.
int32_t NavGraph::PickRandomNode(const WorldPoint* point, int32_t min, int32_t max,
                                 std::vector<int32_t>* chosen, int32_t round) const {
  const int32_t count = NodeCount();
  if (count < 1) return kNoNode;
  auto qualifies = [&](int32_t i) {
    const NavNode& n = Node(i);
    const int32_t x = World(n.x);
    const int32_t z = World(n.z);
    return n.linkCount >= 2 && (n.clearanceAndCost & 0x0FFF) >= 800 && std::abs(x) < 0x40000 &&
           std::abs(z) < 0x40000;
  };
  auto flat = [&](int32_t i) {
    const WorldPoint p = NodePosition(i);
    return IntDistance({p.x, 0, p.z}, {point->x, 0, point->z});
  };
  // The farthest qualifying node bounds the widening.
  int32_t farthest = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (qualifies(i)) farthest = std::max(farthest, point ? flat(i) : 0);
  }
  if (farthest < 0) return kNoNode;

  // The scan starts at a random node and wraps, so the 512-candidate cap does not always favour
  // low indices.
  const int32_t first = randomNext() % count;
  std::vector<int32_t> candidates;
  for (;; ++round) {
    candidates.clear();
    for (int32_t k = 0; k < count && candidates.size() < 512; ++k) {
      const int32_t i = (first + k) % count;
      if (!qualifies(i)) continue;
      if (!point) {
        candidates.push_back(i);
        break;
      }
      const int32_t d = flat(i);
      if (d < min || d > max) continue;
      if (chosen && std::find(chosen->begin(), chosen->end(), i) != chosen->end()) continue;
      candidates.push_back(i);
    }
    if (!candidates.empty()) break;
    // Gives up once max covers the farthest node and min is at most 4000. Otherwise max widens by
    // 4000, saturating, and from round 8 min becomes the larger of min minus 2000 and 4000. For
    // example, min 9000 drops to 7000, 5000 and 4000 after empty rounds 8, 9 and 10.
    if (max >= farthest && min <= 4000) return kNoNode;
    max = max > INT32_MAX - 4000 ? INT32_MAX : max + 4000;
    if (round >= 8) min = std::max(min - 2000, 4000);
  }
  const int32_t pick = candidates.size() == 1
                           ? candidates[0]
                           : candidates[static_cast<size_t>(randomNext()) % candidates.size()];
  if (chosen) chosen->push_back(pick);
  return pick;
}

namespace {

// The render pipe's world shapes, in the frame's current matrix; nothing
// before the pipe runs.
class PipeDrawSink : public NavDrawSink {
 public:
  // Refused before the pipe is up, for a missing list, or for a count outside 1..8, the size of
  // the corner buffer.
  bool Polygon(const WorldPoint* points, int32_t count, uint32_t colour) override {
    if (!RenderPipe::Initialised() || !points || count <= 0 || count > 8) return false;
    RenderPipe::WorldPoint shape[8];
    for (int32_t i = 0; i < count; ++i) shape[i] = corner(points[i]);
    return RenderPipe::DrawWorldPoly(count, shape, colour);
  }
  // A link is a sliver standing on the line, so it shows from the side.
  void Line(const WorldPoint& from, const WorldPoint& to, uint32_t colour) override {
    if (!RenderPipe::Initialised()) return;
    RenderPipe::WorldPoint shape[3] = {corner(from), corner(to), corner(to)};
    // The third corner is offset on y by kSliverHeight, giving the triangle its height.
    shape[2].y -= kSliverHeight;
    RenderPipe::DrawWorldPoly(3, shape, colour);
  }

 private:
  static constexpr float kSliverHeight = 10.0f;
  // The pipe's point carries two more floats, set to 0.
  static RenderPipe::WorldPoint corner(const WorldPoint& p) {
    return RenderPipe::WorldPoint{static_cast<float>(p.x), static_cast<float>(p.y),
                                  static_cast<float>(p.z), 0.0f, 0.0f};
  }
};

PipeDrawSink gPipeDrawSink;
NavDrawSink* gDrawSink = &gPipeDrawSink;

// Colours for node outlines, walkable links, jump links and blocked links.
constexpr uint32_t kNodeColour = 0xFFFF00;
constexpr uint32_t kLinkColour = 0x00FF00;
constexpr uint32_t kJumpColour = 0xFF0000;
constexpr uint32_t kBlockedColour = 0xFFFFFF;
// Node outlines are drawn this far below the node on y; links are drawn at its height.
constexpr int32_t kOctagonDrop = 100;
constexpr float kLinkOffset = 20.0f;

}  // namespace

// Null restores the render pipe sink.
void NavGraph::SetDrawSink(NavDrawSink* sink) { gDrawSink = sink ? sink : &gPipeDrawSink; }
NavDrawSink* NavGraph::DrawSinkInUse() { return gDrawSink; }

// Draws an octagon whose radius is the node's clearance, with corners every 512 steps of the
// 4096-step circle. If the sink refuses the octagon, the links are not drawn and false is
// returned.
bool NavGraph::DrawNode(int32_t node, bool withLinks, NavDrawSink* sink) const {
  if (node < 0 || node >= NodeCount()) return false;
  if (!sink) sink = gDrawSink;
  const WorldPoint centre = NodePosition(node);
  const float radius = static_cast<float>(Node(node).clearanceAndCost & 0x0FFF);
  WorldPoint octagon[8];
  for (int32_t k = 0; k < 8; ++k) {
    octagon[k] = {centre.x + TableSinScale(k * 512, 0.0f, radius), centre.y - kOctagonDrop,
                  centre.z + TableCosScale(k * 512, 0.0f, radius)};
  }
  if (!sink->Polygon(octagon, 8, kNodeColour)) return false;
  if (!withLinks) return true;
  for (int32_t i = 0; i < Node(node).linkCount; ++i) {
    const WalkResult edge = WalkEdge(node, i);
    const WorldPoint to = NodePosition(edge.target);
    // Each line starts a little to the right of its direction, so the two
    // directions of a link show as two lines.
    const int32_t right = (HeadingTo(centre, to) + 1024) & 0xFFF;
    const WorldPoint from{centre.x + TableSinScale(right, 0.0f, kLinkOffset), centre.y,
                          centre.z + TableCosScale(right, 0.0f, kLinkOffset)};
    sink->Line(from, to, edge.blocked ? kBlockedColour : edge.jump ? kJumpColour : kLinkColour);
  }
  return true;
}

// Keeps the nodes but leaves no links and no marks; the generation is not bumped. Rebuild with
// StartLinks, then AddLink, one node at a time.
void NavGraph::ResetLinks() {
  links_.clear();
  links_.reserve(kLinkCapacity);
  for (NavNode& n : nodes_) n.linkCount = 0;
  marks_.assign(nodes_.size(), 0);
}

// A node's run begins at the current end of the link array, so each node must receive all its
// links before the next starts.
void NavGraph::StartLinks(int32_t node) {
  NavNode& n = nodes_[static_cast<size_t>(node)];
  n.linkCount = 0;
  n.jumpBits = 0;
  n.firstLink = static_cast<uint32_t>(links_.size());
}

bool NavGraph::AddLink(int32_t node, int32_t target, bool jump) {
  NavNode& n = nodes_[static_cast<size_t>(node)];
  // Only the node whose run is last in the array can grow it.
  if (n.firstLink + n.linkCount != links_.size()) return false;
  // Jump links may go up to kMaxLinks; walking links only up to kMaxWalkingLinks.
  if (n.linkCount >= kMaxLinks || (!jump && n.linkCount >= kMaxWalkingLinks)) return false;
  // Refused at the reserved capacity or for a target outside the graph.
  if (LinkCount() >= kLinkCapacity || target < 0 || target >= NodeCount()) return false;
  if (jump) n.jumpBits = static_cast<uint16_t>(n.jumpBits | 1u << n.linkCount);
  links_.push_back(static_cast<uint32_t>(target));
  ++n.linkCount;
  return true;
}
