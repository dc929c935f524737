/*
 * Builds, stores and queries an octree over a mesh's polygons for fast view culling of large
 * models. Build filters polygons into nodes by outcodes and splits breadth-first under a leaf cap;
 * Write and OctReader use the same depth-first layout of box, child mask and leaf polygon indices.
 * Load reads name.OCT and rebuilds and rewrites it when it is absent or refused. Query walks the
 * tree with a box test and lists each visible polygon once, using the process-wide serial stamped
 * into each polygon's mark.
 */
#include "client/render/obj3d/octree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/render/obj3d/mesh.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"

namespace {
// Raised by each query; a polygon whose mark equals it has already been listed in the current
// query.
uint32_t gQuerySerial = 0;

// Child c covers the upper half of x when bit set in kUpperX, and so on.
constexpr bool kUpperX[8] = {false, true, true, false, false, true, true, false};
constexpr bool kUpperY[8] = {false, false, true, true, false, false, true, true};
constexpr bool kUpperZ[8] = {false, false, false, false, true, true, true, true};

int32_t toInt(float v) {
  // Out-of-range or non-finite coordinates become 0 rather than overflowing an int32_t.
  return std::isfinite(v) && std::fabs(v) < 2.0e9f ? int32_t(v) : 0;
}

// Filters the parent's polygons into the node by outcodes and shrinks the
// node's box to their tight bounds; false when none belongs to it.
bool fillNode(OctreeNode& node, const std::vector<MeshPoly*>& parent) {
  float* b = node.box;
  for (int a = 0; a < 3; ++a)
    if (b[a] > b[a + 3]) std::swap(b[a], b[a + 3]);
  // Starts inverted so that the first corner sets both sides of each axis.
  float tight[6] = {1.0e9f, 1.0e9f, 1.0e9f, -1.0e9f, -1.0e9f, -1.0e9f};
  for (MeshPoly* p : parent) {
    if (p->flags & kPolyMarker) continue;
    const int32_t n = p->Corners();
    // Each axis has two outcode bits: 1 << 2a for below the box, 2 << 2a for above. A polygon is
    // dropped only when every corner shares an outside bit, so one crossing the box is kept.
    uint32_t all = 0x3F;
    for (int32_t k = 0; k < n && all; ++k) {
      const MeshVert* v = p->vertices[k];
      const float c[3] = {v->x, v->y, v->z};
      uint32_t code = 0;
      for (int a = 0; a < 3; ++a) {
        if (c[a] < b[a]) code |= 1u << (2 * a);
        if (c[a] > b[a + 3]) code |= 2u << (2 * a);
      }
      // Stops testing corners as soon as no shared outside bit remains.
      all &= code;
    }
    if (all) continue;
    node.polygons.push_back(p);
    for (int32_t k = 0; k < n; ++k) {
      const MeshVert* v = p->vertices[k];
      const float c[3] = {v->x, v->y, v->z};
      for (int a = 0; a < 3; ++a) {
        // The tight box never grows past the node's box, even for corners of a polygon that stick
        // out of it. Example: x corners at 5 and 20 in a box from 0 to 10 give a tight x range of
        // 5 to 10.
        tight[a] = std::clamp(std::min(tight[a], c[a]), b[a], b[a + 3]);
        tight[a + 3] = std::clamp(std::max(tight[a + 3], c[a]), b[a], b[a + 3]);
      }
    }
  }
  if (node.polygons.empty()) return false;
  // The node's box shrinks only when it received a polygon; an empty node is discarded by the
  // caller.
  std::memcpy(node.box, tight, sizeof tight);
  return true;
}

bool wantsSplit(const OctreeNode& node) {
  const float* b = node.box;
  float extent = 0;
  for (int a = 0; a < 3; ++a) extent = std::max(extent, b[a + 3] - b[a]);
  // Needs both enough polygons and a long enough largest side; a small dense cluster stays one
  // leaf.
  return int32_t(node.polygons.size()) >= kOctreeSplitCount &&
         extent * extent >= kOctreeSplitExtentSquared;
}

// The eight children of a node to split, in child order, over the corner
// boxes between its tight bounds and their midpoint.
void makeChildren(OctreeNode& node) {
  const float* b = node.box;
  // Children split the already tight box at its midpoint; fillNode then tightens each child again.
  const float mid[3] = {b[0] + (b[3] - b[0]) * 0.5f, b[1] + (b[4] - b[1]) * 0.5f,
                        b[2] + (b[5] - b[2]) * 0.5f};
  for (int c = 0; c < 8; ++c) {
    auto child = std::make_unique<OctreeNode>();
    float* cb = child->box;
    cb[0] = kUpperX[c] ? mid[0] : b[0];
    cb[3] = kUpperX[c] ? b[3] : mid[0];
    cb[1] = kUpperY[c] ? mid[1] : b[1];
    cb[4] = kUpperY[c] ? b[4] : mid[1];
    cb[2] = kUpperZ[c] ? mid[2] : b[2];
    cb[5] = kUpperZ[c] ? b[5] : mid[2];
    node.children[c] = std::move(child);
  }
}

// Numbers the leaves in pre-order, the order a stored tree lists them.
void collectLeaves(OctreeNode& node, std::vector<OctreeNode*>& leaves) {
  bool inner = false;
  for (auto& c : node.children) {
    if (!c) continue;
    inner = true;
    collectLeaves(*c, leaves);
  }
  if (inner) {
    // Inner nodes drop their polygon lists; only leaves keep them, and leafNumber 0 marks an inner
    // node.
    std::vector<MeshPoly*>().swap(node.polygons);
    node.leafNumber = 0;
    return;
  }
  leaves.push_back(&node);
  node.leafNumber = int32_t(leaves.size());
}

class OctReader {
 public:
  OctReader(std::span<const uint8_t> bytes, Mesh& mesh, std::vector<OctreeNode*>& leaves)
      : b_(bytes), mesh_(mesh), leaves_(leaves) {}
  std::string fault;

  bool node(OctreeNode& n, int32_t depth) {
    // Limits recursion so that a crafted file cannot nest nodes without end.
    if (depth > kOctreeMaxDepth) return fail("tree is deeper than any build makes");
    for (float& f : n.box) {
      uint32_t u;
      if (!u32(&u)) return fail("node is cut short");
      std::memcpy(&f, &u, 4);
    }
    for (int i = 0; i < 6; ++i) n.ibox[i] = toInt(n.box[i]);
    if (pos_ >= b_.size()) return fail("node is cut short");
    // Bit 0x80 >> c of the mask means child c follows; a zero mask means a leaf.
    const uint8_t mask = b_[pos_++];
    if (mask) {
      for (int c = 0; c < 8; ++c) {
        if (!(mask & (0x80 >> c))) continue;
        n.children[c] = std::make_unique<OctreeNode>();
        if (!node(*n.children[c], depth + 1)) return false;
      }
      return true;
    }
    uint32_t count;
    if (!u32(&count)) return fail("leaf is cut short");
    // After this check every index read below is present in the buffer, so those reads cannot
    // fail.
    if (uint64_t(count) * 4 > b_.size() - pos_) return fail("leaf passes the end of the file");
    if (int32_t(leaves_.size()) >= kOctreeMaxLeaves) return fail("more leaves than a tree holds");
    n.polygons.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index = 0;
      // Indices are checked against polygonCount, so a node never points beyond the mesh.
      u32(&index);
      if (index >= uint32_t(mesh_.polygonCount)) return fail("polygon index beyond the mesh");
      n.polygons.push_back(&mesh_.polygons[index]);
    }
    leaves_.push_back(&n);
    n.leafNumber = int32_t(leaves_.size());
    return true;
  }
  bool atEnd() const { return pos_ == b_.size(); }

 private:
  bool fail(const char* why) {
    fault = why;
    return false;
  }
  bool u32(uint32_t* v) {
    if (b_.size() - pos_ < 4) return false;
    const uint8_t* p = b_.data() + pos_;
    *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    pos_ += 4;
    return true;
  }
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  Mesh& mesh_;
  std::vector<OctreeNode*>& leaves_;
};

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void writeNode(const OctreeNode& n, const Mesh& mesh, std::vector<uint8_t>& out) {
  for (float f : n.box) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(out, u);
  }
  uint8_t mask = 0;
  // Same mask bit order as the reader, and children are written in child order, so Read rebuilds
  // the same shape.
  for (int c = 0; c < 8; ++c)
    if (n.children[c]) mask |= uint8_t(0x80 >> c);
  out.push_back(mask);
  if (mask) {
    for (int c = 0; c < 8; ++c)
      if (n.children[c]) writeNode(*n.children[c], mesh, out);
    return;
  }
  putU32(out, uint32_t(n.polygons.size()));
  // A polygon is stored as its index in the mesh, which must be the same mesh passed to Read
  // later.
  for (const MeshPoly* p : n.polygons) putU32(out, uint32_t(p - mesh.polygons.data()));
}
}  // namespace

void Octree::reset(Mesh& m) {
  mesh = &m;
  // One slot per polygon: with the marks, a query lists each polygon at most once and so never
  // writes past the end.
  output.assign(size_t(m.polygonCount), nullptr);
  root.reset();
  leaves.clear();
  leaves.reserve(kOctreeMaxLeaves);
  // A mark left in the file or by an earlier tree must not pass for this
  // run's next query.
  for (MeshPoly& p : m.polygons) p.mark = gQuerySerial;
}

void Octree::Build(Mesh& m) {
  reset(m);
  root = std::make_unique<OctreeNode>();
  const float world[6] = {-1.0e9f, -1.0e9f, -1.0e9f, 1.0e9f, 1.0e9f, 1.0e9f};
  std::memcpy(root->box, world, sizeof world);
  std::vector<MeshPoly*> all;
  all.reserve(m.polygons.size());
  for (MeshPoly& p : m.polygons) all.push_back(&p);
  if (!fillNode(*root, all)) {
    // An empty mesh still gets a root: one empty leaf, so the file reads back.
    leaves.push_back(root.get());
    root->leafNumber = 1;
    return;
  }
  // Level by level, so that a tree that reaches the leaf cap has split
  // evenly everywhere instead of finely in the first corner and not at all
  // in the last. Below the cap the tree is the one a depth-first build
  // makes. A node still to be looked at may become a leaf; a split needs
  // room for eight.
  std::vector<OctreeNode*> level{root.get()}, next;
  int32_t leafCount = 0;
  while (!level.empty()) {
    int32_t pending = int32_t(level.size());
    next.clear();
    for (OctreeNode* node : level) {
      --pending;
      // A split is made only if the leaves already counted, the nodes still to visit on this
      // level, the nodes queued for the next level and eight new children all stay within the cap,
      // since each of those may still become a leaf.
      if (wantsSplit(*node) &&
          leafCount + pending + int32_t(next.size()) + 8 <= kOctreeMaxLeaves) {
        makeChildren(*node);
        for (auto& c : node->children) {
          // Empty children are dropped at once, so only children with polygons reach the next
          // level.
          if (fillNode(*c, node->polygons))
            next.push_back(c.get());
          else
            c.reset();
        }
      } else {
        ++leafCount;
      }
    }
    level.swap(next);
  }
  // Leaves are numbered only after the whole tree exists, in the depth-first child order the file
  // uses.
  collectLeaves(*root, leaves);
}

bool Octree::Read(Mesh& m, std::span<const uint8_t> bytes, std::string* fault) {
  reset(m);
  root = std::make_unique<OctreeNode>();
  OctReader reader(bytes, m, leaves);
  bool ok = reader.node(*root, 0);
  // Trailing bytes are refused, so a file is accepted only when the tree uses all of it.
  if (ok && !reader.atEnd()) {
    ok = false;
    reader.fault = "bytes follow the tree";
  }
  if (!ok) {
    if (fault) *fault = reader.fault;
    // Resets again so that a partly read tree does not survive a refusal.
    reset(m);
    return false;
  }
  leaves.shrink_to_fit();
  return true;
}

std::vector<uint8_t> Octree::Write() const {
  std::vector<uint8_t> out;
  if (root) writeNode(*root, *mesh, out);
  return out;
}

void Octree::Load(Octree& octree, Mesh& mesh, const char* name) {
  const std::string file = std::string(name ? name : "") + ".OCT";
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = SLAPI::FLOAD(file, &size);
  bool loaded = false;
  if (bytes) {
    std::string fault;
    // A refused file is reported and then rebuilt and rewritten below.
    loaded = octree.Read(mesh, std::span<const uint8_t>(bytes.get(), size_t(size)), &fault);
    if (!loaded) std::printf("%s: %s; building it again.\n", file.c_str(), fault.c_str());
  }
  if (!loaded) {
    std::printf("Building new octree.\n");
    octree.Build(mesh);
    // Report also frees the polygon lists of inner nodes as it prints.
    if (octree.root) Report(*octree.root);
    const std::vector<uint8_t> out = octree.Write();
    // A failed write keeps the built tree in memory; the next run builds it again.
    if (!platform::writeFileAtomic(file, out))
      std::printf("%s could not be written; the tree serves this run only.\n", file.c_str());
  }
  octree.leaves.shrink_to_fit();
  std::printf("%d leaves\n", octree.LeafCount());
}

void Octree::Report(OctreeNode& node) {
  if (node.leafNumber) std::printf("LEAF %d polys:", int32_t(node.polygons.size()));
  std::printf("(%d,%d,%6d)-(%d,%d,%d)\n", toInt(node.box[0]), toInt(node.box[1]),
              toInt(node.box[2]), toInt(node.box[3]), toInt(node.box[4]), toInt(node.box[5]));
  // Inner nodes need no polygon list once their leaves hold the polygons.
  if (!node.leafNumber) std::vector<MeshPoly*>().swap(node.polygons);
  for (auto& c : node.children)
    if (c) Report(*c);
}

uint32_t Octree::Serial() {
  return gQuerySerial;
}

MeshPoly** Octree::Query(int32_t* count, OctreeBoxTest test, void* context) {
  // Raised before the walk so that marks left by earlier queries no longer count.
  ++gQuerySerial;
  *count = 0;
  if (root) query(*root, true, test ? test : RenderPipe::TestBox, context, count);
  return output.data();
}

void Octree::query(OctreeNode& node, bool test, OctreeBoxTest fn, void* context, int32_t* count) {
  if (test) {
    // The pipe answers 0 culled, 1 inside, 2 partly inside.
    const int32_t r = fn(node.box, context);
    if (r == 0) return;
    // A box wholly inside the view needs no tests for anything beneath it.
    if (r == 1) test = false;
  }
  // leafNumber 0 marks an inner node; leaves are numbered from 1.
  if (node.leafNumber == 0) {
    for (auto& c : node.children)
      if (c) query(*c, test, fn, context, count);
    return;
  }
  for (MeshPoly* p : node.polygons) {
    // A polygon stored in several leaves is listed only once per query.
    if (p->mark == gQuerySerial) continue;
    p->mark = gQuerySerial;
    output[size_t((*count)++)] = p;
  }
}
