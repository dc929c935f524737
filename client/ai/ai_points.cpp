/*
 * Builds the navigation graph from the collision mesh in three stages that must run in order.
 * LoadOrGenerate fills the graph's raw point list with the centres of small pieces of floor
 * triangles. Generate turns those points, in list order, into AI circles held in the file-local
 * gGen and writes them as nodes. Connect then links the graph's nodes by test-driving the tester
 * between them and saves again. gGen also holds the circle display's cached viewer, shown nodes
 * and closest node, which DrawCircles refreshes and Reset clears while keeping the tester.
 */
#include "client/ai/ai_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/ai/ai_ground.h"
#include "client/ai/nav_graph.h"
#include "client/core/game_message.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ai_point_mode.h"
#include "client/sim/ground/ground_hash.h"
#include "client/util/debug_log.h"

namespace {

// Squared distance on x and z only; height is ignored wherever this is used. Callers widen to 64
// bits first so that world coordinates cannot overflow.
int64_t HorizontalSquared(int64_t dx, int64_t dz) { return dx * dx + dz * dz; }

int32_t HorizontalDistance(int64_t dx, int64_t dz) {
  // Rounded to the nearest unit, so a step 63.8 units out reports 64.
  return static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(HorizontalSquared(dx, dz)))));
}

// The point `length` units from `from` at table angle `angle`, with the height unchanged. The mask
// keeps the angle in 0..4095, so a negative angle wraps: 110 - 2048 = -1938 becomes 2158, which is
// 110 + 2048.
WorldPoint Toward(const WorldPoint& from, int32_t angle, int32_t length) {
  return {from.x + TableSinScale(angle & 0xFFF, 0.0f, static_cast<float>(length)), from.y,
          from.z + TableCosScale(angle & 0xFFF, 0.0f, static_cast<float>(length))};
}

// The generator's state, one instance for the whole run; Reset replaces it wholesale.
struct Generator {
  std::vector<AiCircle> circles;
  // Used by Connect; SetConnectionTester swaps it and Reset keeps it.
  AiConnectionTester* tester = &PodConnectionTester();
  // The display.
  bool allLinks = false;
  // False until DrawCircles first fills `shown`, which forces the first refresh.
  bool refreshed = false;
  WorldPoint lastViewer{};
  // Node indices chosen by the last refresh, redrawn each frame until the viewer moves more than
  // 100.
  std::vector<int32_t> shown;
  // -1 when no shown node lies within 4000 of the viewer.
  int32_t closest = -1;
};
Generator gGen;

}  // namespace

// Keeps bandLow <= bandHigh as heights are added; the band starts at the candidate's height and
// only grows.
void AiCircle::Widen(int32_t height) {
  bandLow = std::min(bandLow, height);
  bandHigh = std::max(bandHigh, height);
}

bool AiCircle::Contains(const WorldPoint& p) const {
  if (p.y < bandLow || p.y > bandHigh) return false;
  // The 400 margin makes a circle claim points beyond its radius: radius 1000 covers points up to
  // 1400 away horizontally (1,960,000 squared), so AddPoint skips raw points close to an existing
  // circle.
  const int64_t reach = int64_t{radius} + 400;
  return HorizontalSquared(int64_t{p.x} - x, int64_t{p.z} - z) <= reach * reach;
}

// Walks in steps of about 64 units, following the floor. Each probe is made 30 less in y than the
// last floor height, and the walk stops at the first step whose probe code is not 1, that finds no
// floor, or that finds one 400 or more off. Returns the horizontal distance of the last good step,
// 0 when the first fails. Length 3000 gives (3000 + 32) / 64 = 47 steps of about 63.8.
int32_t AiGrid::SampleSegment(AiCircle& circle, const WorldPoint& end, int32_t length) {
  const int32_t steps = (length + 32) / 64;
  // Lengths below 32 give no steps and no distance.
  if (steps <= 0) return 0;
  AiGround& ground = CurrentAiGround();
  const double sx = (double(end.x) - circle.x) / steps, sz = (double(end.z) - circle.z) / steps;
  int32_t height = circle.y;
  int32_t reached = 0;
  for (int32_t k = 1; k <= steps; ++k) {
    const int32_t x = circle.x + static_cast<int32_t>(std::lround(sx * k));
    const int32_t z = circle.z + static_cast<int32_t>(std::lround(sz * k));
    int32_t floor = 0;
    bool found = false;
    const int32_t code = ground.Probe(x, height - 30, z, &floor, &found);
    if (code != 1) break;
    // No floor near: the walk has left the ground.
    if (!found || std::llabs(int64_t{floor} - height) >= 400) break;
    // Following the floor lets the walk climb slopes and steps, each change under 400.
    height = floor;
    circle.Widen(height);
    reached = HorizontalDistance(int64_t{x} - circle.x, int64_t{z} - circle.z);
  }
  return reached;
}

// Two passes over 19 directions (0 to 1980 in steps of 110), each walked both ways, so 38 walks
// per pass. The first pass finds the opposite pair with the smallest sum, the narrowest passage,
// and moves the centre to its middle. The second measures from that centre and takes the smallest
// walk as the free distance. The band widened by both passes stays in the result, and `out` is
// written only on success.
bool AiCircle::Build(const WorldPoint& candidate, AiCircle* out, const Sampler& sample) {
  AiCircle c;
  c.x = candidate.x;
  c.y = candidate.y;
  c.z = candidate.z;
  c.bandLow = c.bandHigh = candidate.y;
  const WorldPoint start{c.x, c.y, c.z};
  int64_t narrowest = INT64_MAX;
  int32_t midX = c.x, midZ = c.z;
  for (int32_t a = 0; a < 2048; a += 110) {
    const int32_t one = sample(c, Toward(start, a, 3000), 3000);
    // A first-side walk under 64 means not even one step succeeded, so the point is rejected at
    // once.
    if (one < 64) return false;
    const int32_t other = sample(c, Toward(start, a - 2048, 3000), 3000);
    // Strict less-than keeps the first of equally narrow directions.
    if (int64_t{one} + other < narrowest) {
      narrowest = int64_t{one} + other;
      // The middle of the passage lies (one - other) / 2 along the direction.
      const WorldPoint mid = Toward(start, a, (one - other) / 2);
      // For one 1000 and other 400, the centre moves 300 toward angle a, leaving 700 to either
      // end.
      midX = mid.x;
      midZ = mid.z;
    }
  }
  c.x = midX;
  c.z = midZ;
  const WorldPoint centre{c.x, c.y, c.z};
  int32_t smallest = INT32_MAX;
  for (int32_t a = 0; a < 2048; a += 110) {
    smallest = std::min(smallest, sample(c, Toward(centre, a, 3000), 3000));
    smallest = std::min(smallest, sample(c, Toward(centre, a - 2048, 3000), 3000));
  }
  // The 128 keeps the circle off the walls: a smallest walk of 2000 gives radius 1872, and any
  // walk under 528 fails the 400 minimum. Radii are capped at 0x0FFF (4095), the 12 bits WriteFile
  // keeps.
  const int32_t radius = smallest - 128;
  if (radius < 400) return false;
  c.radius = static_cast<int16_t>(std::min(radius, 0x0FFF));
  *out = c;
  return true;
}

bool AiCircle::Build(const WorldPoint& candidate, AiCircle* out) {
  // The game's sampler, with ground probes through CurrentAiGround; the three-argument form
  // accepts any other sampler.
  return Build(candidate, out, &AiGrid::SampleSegment);
}

// Pieces are appended depth-first. `limit` is checked on entry, so `out` never grows beyond it,
// and the rest of the triangle is dropped once it is reached. Each leaf, a triangle whose longest
// edge is at most 1800 in full 3D, adds only its centroid.
void AiGrid::SubdivideTriangle(const WorldPoint& a, const WorldPoint& b, const WorldPoint& c,
                               std::vector<WorldPoint>* out, size_t limit) {
  if (out->size() >= limit) return;
  auto edge = [](const WorldPoint& p, const WorldPoint& q) {
    const int64_t dx = int64_t{p.x} - q.x, dy = int64_t{p.y} - q.y, dz = int64_t{p.z} - q.z;
    return dx * dx + dy * dy + dz * dz;
  };
  auto mid = [](const WorldPoint& p, const WorldPoint& q) {
    return WorldPoint{static_cast<int32_t>((int64_t{p.x} + q.x) / 2),
                      static_cast<int32_t>((int64_t{p.y} + q.y) / 2),
                      static_cast<int32_t>((int64_t{p.z} + q.z) / 2)};
  };
  const int64_t ab = edge(a, b), bc = edge(b, c), ca = edge(c, a);
  // On equal edges ab is split before bc, and bc before ca.
  const int64_t longest = std::max({ab, bc, ca});
  if (longest <= kEdgeLimitSquared) {
    out->push_back({static_cast<int32_t>((int64_t{a.x} + b.x + c.x) / 3),
                    static_cast<int32_t>((int64_t{a.y} + b.y + c.y) / 3),
                    static_cast<int32_t>((int64_t{a.z} + b.z + c.z) / 3)});
    return;
  }
  // Halving the longest edge; depth is bounded since the edges shrink.
  if (longest == ab) {
    const WorldPoint m = mid(a, b);
    SubdivideTriangle(a, m, c, out, limit);
    SubdivideTriangle(m, b, c, out, limit);
  } else if (longest == bc) {
    const WorldPoint m = mid(b, c);
    SubdivideTriangle(a, b, m, out, limit);
    SubdivideTriangle(a, m, c, out, limit);
  } else {
    const WorldPoint m = mid(c, a);
    SubdivideTriangle(a, b, m, out, limit);
    SubdivideTriangle(m, b, c, out, limit);
  }
}

// True only when all three corners lie beyond the same side on one axis; a triangle crossing the
// bound is kept.
bool AiPoints::OutOfBounds(const WorldPoint& a, const WorldPoint& b, const WorldPoint& c) {
  constexpr int32_t kLimit = 110000;
  auto outside = [](int32_t p, int32_t q, int32_t r) {
    return (p > kLimit && q > kLimit && r > kLimit) || (p < -kLimit && q < -kLimit && r < -kLimit);
  };
  return outside(a.x, b.x, c.x) || outside(a.z, b.z, c.z);
}

// The point passes when the ground accepts it and one of the SurfacesAt heights, the odd entries
// of the pair array, lies within 100 of its y.
bool AiPoints::TestCandidate(const WorldPoint& p) {
  AiGround& ground = CurrentAiGround();
  if (!ground.WorldAccepts(p.x, p.y, p.z)) return false;
  int32_t spans[2 * kMaxGroundSpans];
  const int32_t n = ground.SurfacesAt(spans, p.x, p.z);
  for (int32_t i = 0; i < n; ++i)
    if (std::llabs(int64_t{spans[2 * i + 1]} - p.y) <= 100) return true;
  return false;
}

// Casts 64 traces of 30000 units, 8 headings by 8 elevations in steps of 512, and rejects the
// point as soon as 8 of them hit; the remaining directions are not traced.
bool AiPoints::DeathBlossom(const WorldPoint& from) {
  AiGround& ground = CurrentAiGround();
  int32_t hits = 0;
  for (int32_t a = 0; a < 4096; a += 512) {
    for (int32_t b = 0; b < 4096; b += 512) {
      const float flat = TableCos(b);
      const WorldPoint end{from.x + static_cast<int32_t>(std::lround(TableSin(a) * flat * 30000.0f)),
                           from.y - static_cast<int32_t>(std::lround(TableSin(b) * 30000.0f)),
                           from.z + static_cast<int32_t>(std::lround(TableCos(a) * flat * 30000.0f))};
      // The count rises only on a hit, since && stops when TraceSegment is false.
      if (ground.TraceSegment(from, end) && ++hits >= 8) {
        DebugPrint("Skipped AIPOINT because deathblossom rejectected it!\n");
        return false;
      }
    }
  }
  return true;
}

// Returns true only when the map's own graph loaded. Otherwise it fills the raw point list from
// polygons of both floor kinds that have a record, and returns false even when points were made.
// Without a raw list nothing is made.
bool NavGraph::LoadOrGenerate(std::string_view mapName) {
  if (LoadForMap(mapName)) return true;
  PooledList<AiRawPoint>* raw = RawPoints();
  if (!raw) return false;
  const CollisionMeshView& mesh = GroundHash::Mesh();
  const std::vector<GroundKeyRecord>& records = GroundHash::Records();
  std::vector<WorldPoint> pieces;
  bool full = false;
  for (size_t p = 0; p < mesh.polygons.size() && p < records.size() && !full; ++p) {
    if (records[p].kind != kKindFloor && records[p].kind != kKindFloorSteep) continue;
    const std::span<const MeshVertex> v = PolygonVertices(mesh, mesh.polygons[p]);
    if (v.size() < 3) continue;
    auto point = [](const MeshVertex& m) {
      return WorldPoint{static_cast<int32_t>(std::lround(m.x)), static_cast<int32_t>(std::lround(m.y)),
                        static_cast<int32_t>(std::lround(m.z))};
    };
    // Polygons of more than three corners go as a fan of triangles.
    for (size_t k = 1; k + 1 < v.size() && !full; ++k) {
      const WorldPoint a = point(v[0]), b = point(v[k]), c = point(v[k + 1]);
      if (AiPoints::OutOfBounds(a, b, c)) continue;
      pieces.clear();
      // The room left caps the pieces, so the list cannot pass kMaxRawPoints even before
      // TestCandidate discards any.
      const size_t room = static_cast<size_t>(AiPoints::kMaxRawPoints - raw->count());
      AiGrid::SubdivideTriangle(a, b, c, &pieces, room);
      for (const WorldPoint& q : pieces) {
        if (!AiPoints::TestCandidate(q)) continue;
        AiRawPoint* r = raw->NewNode();
        r->x = q.x;
        r->y = q.y;
        r->z = q.z;
      }
      // Checked after each triangle; once full, both loops stop.
      full = raw->count() >= AiPoints::kMaxRawPoints;
    }
  }
  if (full) DebugPrint("Raw point list full at %d points.\n", raw->count());
  return false;
}

// Clears the circles of an earlier pass, so AddPoint starts from none.
void AiPoints::AllocBuffers() {
  gGen.circles.clear();
  gGen.circles.reserve(kMaxRecords);
}

std::span<const AiCircle> AiPoints::Circles() { return gGen.circles; }

// One pass over the raw points in list order. A point already inside a circle, boxed in by the
// blossom test, or whose circle cannot be built is skipped, so earlier points claim space first.
// Stops at kMaxRecords circles and returns how many there are.
int32_t AiPoints::AddPoint() {
  NavGraph& graph = NavGraph::Instance();
  PooledList<AiRawPoint>* raw = graph.RawPoints();
  const int32_t total = raw ? raw->count() : 0;
  int32_t index = 0;
  for (const AiRawPoint* p = raw ? raw->head() : nullptr; p; p = PooledList<AiRawPoint>::after(p), ++index) {
    const WorldPoint point{p->x, p->y, p->z};
    bool inside = false;
    for (const AiCircle& c : gGen.circles)
      if (c.Contains(point)) {
        inside = true;
        break;
      }
    if (inside) continue;
    // The blossom test runs from 400 less in y than the point.
    if (!DeathBlossom({point.x, point.y - 400, point.z})) continue;
    AiCircle circle;
    if (!AiCircle::Build(point, &circle)) continue;
    // Checked after Build, so the circle that finds the table full is dropped.
    if (static_cast<int32_t>(gGen.circles.size()) >= kMaxRecords) {
      DebugFormat("Circle table full at %d circles.", kMaxRecords);
      break;
    }
    gGen.circles.push_back(circle);
    DebugPrint("Added new AIPOINT: %d (%d/%d)\n", static_cast<int32_t>(gGen.circles.size()), index,
               total);
  }
  DebugFormat("%d points produced %d circles", total, static_cast<int32_t>(gGen.circles.size()));
  return static_cast<int32_t>(gGen.circles.size());
}

// Coordinates go out divided by 16 (x 32000 becomes 2000) and the radius in the low 12 bits. The
// graph is attached with no links, so a following Connect starts from these nodes.
bool AiPoints::WriteFile() {
  std::vector<NavNode> nodes;
  nodes.reserve(gGen.circles.size());
  for (const AiCircle& c : gGen.circles) {
    NavNode n{};
    n.x = static_cast<int16_t>(c.x >> 4);
    n.y = static_cast<int16_t>(c.y >> 4);
    n.z = static_cast<int16_t>(c.z >> 4);
    n.clearanceAndCost = static_cast<uint16_t>(c.radius & 0x0FFF);
    n.jumpBits = c.second;
    n.linkCount = c.linkCount;
    n.firstLink = c.firstLink;
    nodes.push_back(n);
  }
  NavGraph& graph = NavGraph::Instance();
  graph.Attach(std::move(nodes), {});
  return graph.Save(graph.MapName());
}

// Needs a raw list, which exists only when the map did not load its graph. The order matters:
// generation mode goes on first, raw points are made on the first run, circles are rebuilt from
// them, and the file is written only when there is at least one.
bool AiPoints::Generate() {
  NavGraph& graph = NavGraph::Instance();
  PooledList<AiRawPoint>* raw = graph.RawPoints();
  // There is a raw point list only while the map has no graph of its own. A
  // map that read its graph keeps it: the file is not written over.
  if (!raw) {
    DebugFormat("%s.AI is the city's graph of %d circles; it is kept.", graph.MapName().c_str(),
                graph.NodeCount());
    return false;
  }
  // The developer drives the pod round the map from now on until the
  // connection tests take it over.
  SetAiPointGenerationMode(true);
  // The raw points are made when the first run finds the list empty.
  if (raw->count() == 0) {
    graph.LoadOrGenerate(graph.MapName());
    // Read again because LoadOrGenerate may have changed the list.
    raw = graph.RawPoints();
  }
  DebugFormat("Created %d raw points.", raw ? raw->count() : 0);
  AllocBuffers();
  // A node file without nodes would pass for the city's graph at its next
  // load, and nothing could be placed or routed on it.
  if (AddPoint() == 0) {
    DebugFormat("No circles: %s.AI is not written.", graph.MapName().c_str());
    return false;
  }
  return WriteFile();
}

// Rebuilds every node's links from nothing. For each node, candidates are the other nodes
// horizontally between its own clearance and 8000 away, at most 512 taken in index order before
// the sort. Nearest first, a candidate is skipped when it lies within its own clearance of a
// segment to a node already linked; otherwise it is tried by walking, then by jumping. A node
// stops at kMaxLinks, and a full link table ends the whole run.
bool AiPoints::Connect() {
  NavGraph& graph = NavGraph::Instance();
  const int32_t n = graph.NodeCount();
  if (n == 0) {
    DebugFormat("No circles to connect: %s.AI is not written.", graph.MapName().c_str());
    return false;
  }
  // The links as they are, put back should this run find none: a graph
  // whose every node has lost its links is no graph to route on.
  std::vector<NavNode> oldNodes(graph.Nodes().begin(), graph.Nodes().end());
  std::vector<uint32_t> oldLinks(graph.Links().begin(), graph.Links().end());
  graph.ResetLinks();
  std::vector<std::pair<int64_t, int32_t>> candidates;
  bool full = false;
  for (int32_t i = 0; i < n && !full; ++i) {
    DebugPrint("Connection being performed on %d of %d\n", i, n);
    // The AddLink calls for i follow StartLinks(i), and the redundancy check reads them from
    // node.firstLink onward.
    graph.StartLinks(i);
    const WorldPoint from = graph.NodePosition(i);
    const int64_t clearance = graph.Node(i).clearanceAndCost & 0x0FFF;
    candidates.clear();
    for (int32_t j = 0; j < n && static_cast<int32_t>(candidates.size()) < kMaxCandidates; ++j) {
      if (j == i) continue;
      const WorldPoint to = graph.NodePosition(j);
      const int64_t d2 = HorizontalSquared(int64_t{to.x} - from.x, int64_t{to.z} - from.z);
      if (d2 >= clearance * clearance && d2 < int64_t{8000} * 8000) candidates.push_back({d2, j});
    }
    // Nearest first, so that the nearer circle makes the farther redundant.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [d2, j] : candidates) {
      const WorldPoint to = graph.NodePosition(j);
      const int64_t own = graph.Node(j).clearanceAndCost & 0x0FFF;
      bool redundant = false;
      const NavNode& node = graph.Node(i);
      for (int32_t k = 0; k < node.linkCount && !redundant; ++k) {
        const WorldPoint t = graph.NodePosition(static_cast<int32_t>(graph.Links()[node.firstLink + k]));
        // Distance of `to` from the segment from-t, horizontally.
        const double ax = double(t.x) - from.x, az = double(t.z) - from.z;
        const double px = double(to.x) - from.x, pz = double(to.z) - from.z;
        const double len2 = ax * ax + az * az;
        double u = len2 > 0 ? (px * ax + pz * az) / len2 : 0.0;
        u = std::clamp(u, 0.0, 1.0);
        const double dx = px - u * ax, dz = pz - u * az;
        // Example: from (0,0), linked t at (1000,0), to at (500,300) with clearance 400. Then u =
        // 0.5 and the distance is 300, within 400, so to is redundant.
        redundant = dx * dx + dz * dz <= double(own) * double(own);
      }
      if (redundant) continue;
      const bool walk = gGen.tester->Walk(from, to);
      // Jump is tried only when walking fails; passing !walk marks the link as a jump.
      const bool jump = !walk && gGen.tester->Jump(from, to);
      if (!walk && !jump) continue;
      if (graph.LinkCount() >= NavGraph::kLinkCapacity) {
        DebugFormat("Link table full at %d links.", graph.LinkCount());
        full = true;
        break;
      }
      graph.AddLink(i, j, !walk);
      if (graph.Node(i).linkCount >= NavGraph::kMaxLinks) break;
    }
  }
  DebugFormat("Generated %d paths for %d circles.\n", graph.LinkCount(), n);
  // The old links come back only if there were some; the nodes are restored with them, link counts
  // and runs included.
  if (graph.LinkCount() == 0 && !oldLinks.empty()) {
    DebugFormat("%s.AI keeps its %d links.", graph.MapName().c_str(),
                static_cast<int32_t>(oldLinks.size()));
    graph.Attach(std::move(oldNodes), std::move(oldLinks));
    return false;
  }
  return graph.Save(graph.MapName());
}

void AiPoints::SetConnectionTester(AiConnectionTester* tester) {
  // Null restores the pod tester, so gGen.tester is never null.
  gGen.tester = tester ? tester : &PodConnectionTester();
}

void AiPoints::ToggleDisplay() { gGen.allLinks = !gGen.allLinks; }
bool AiPoints::DisplayAllLinks() { return gGen.allLinks; }
int32_t AiPoints::Closest() { return gGen.closest; }
int32_t AiPoints::DisplayedCount() { return static_cast<int32_t>(gGen.shown.size()); }

// The display list is rebuilt only on the first call or when the viewer has moved more than 100
// since the last rebuild; in between the same nodes are redrawn. Nodes with zero clearance and
// those 8000 or more away are left out, at most 600 are shown, and the closest is chosen only
// among those under 4000.
void AiPoints::DrawCircles(const WorldPoint& viewer) {
  const NavGraph& graph = NavGraph::Instance();
  if (!gGen.refreshed || IntDistance(viewer, gGen.lastViewer) > 100) {
    gGen.refreshed = true;
    gGen.lastViewer = viewer;
    gGen.shown.clear();
    int32_t closest = -1;
    int32_t best = 4000;
    for (int32_t i = 0; i < graph.NodeCount() && static_cast<int32_t>(gGen.shown.size()) < kMaxDisplayed; ++i) {
      if ((graph.Node(i).clearanceAndCost & 0x0FFF) == 0) continue;
      const int32_t d = IntDistance(viewer, graph.NodePosition(i));
      if (d >= 8000) continue;
      gGen.shown.push_back(i);
      if (d < best) {
        best = d;
        closest = i;
      }
    }
    // Logged only when a closest exists and has changed; -1 still replaces it.
    if (closest != gGen.closest && closest >= 0) DebugFormat("Closest circle is %d", closest);
    gGen.closest = closest;
  }
  for (int32_t i : gGen.shown)
    if (i < graph.NodeCount()) graph.DrawNode(i, gGen.allLinks || i == gGen.closest);
}

// Keeps the tester across the reset, since Generator{} would put back the pod tester.
void AiPoints::Reset() {
  SetAiPointGenerationMode(false);
  AiConnectionTester* tester = gGen.tester;
  gGen = Generator{};
  gGen.tester = tester;
}
