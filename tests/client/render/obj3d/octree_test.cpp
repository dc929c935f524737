/*
 * Tests the octree that sorts a mesh's polygons into boxed leaves. Each mesh is built by writing a
 * generated asset to 3DB bytes, parsing them into a Model and converting that to a Mesh, so the
 * tree sees the same data a loaded file would give. Queries take a box test callback: 0 returns
 * nothing, 1 at the root returns every polygon after one call, and 2 makes the query go down to
 * the leaves. Trees also go through Write and Read as bytes, and through Load, which reads or
 * rebuilds a NAME.OCT file in the current directory.
 */
#include "client/render/obj3d/octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "platform/os/file.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

// Box test that calls every box partly inside, so a query goes down to each leaf and collects
// polygons leaf by leaf.
int32_t partly(const float*, void*) {
  return 2;
}

// A parse failure fails the test and prints model.fault(), but the Mesh is still built from
// whatever the Model holds, so the test keeps running.
std::unique_ptr<Mesh> buildOctreeMesh(const aw::Mesh3db& m) {
  Model model;
  EXPECT_TRUE(model.Parse3DB(aw::write3db(m))) << model.fault();
  return Mesh::FromModel(model);
}

// n small triangles spread along x from 0 to span.
aw::Mesh3db row(int32_t n, float span, uint32_t number = 300) {
  aw::Mesh3db m;
  for (int32_t i = 0; i < n; ++i) {
    // A single triangle sits at x = 0, which avoids dividing by zero; otherwise the spacing is
    // span / (n - 1), so with n = 63 and span 50000 the last triangle starts exactly at x = 50000.
    const float x = n > 1 ? span * float(i) / float(n - 1) : 0.0f;
    // The last triangle points its second vertex towards -x, so the mesh's x extent ends at span
    // rather than span + 1; SmallMeshIsOneTightLeaf checks that with box[3] == 50000.
    const float w = i == n - 1 ? -1.0f : 1.0f;
    const int32_t a = m.addVertex(x, 0, 0);
    const int32_t b = m.addVertex(x + w, 0, 0);
    const int32_t c = m.addVertex(x, 1, 1);
    m.addFace(number, {a, b, c});
  }
  m.fitBounds();
  return m;
}

// Copies the count polygons the query reports into a vector, so that results can be compared and
// counted.
std::vector<MeshPoly*> query(Octree& tree, OctreeBoxTest test = partly) {
  int32_t count = 0;
  MeshPoly** out = tree.Query(&count, test, nullptr);
  return std::vector<MeshPoly*>(out, out + count);
}

TEST(Octree, SmallMeshIsOneTightLeaf) {
  aw::Mesh3db m = row(63, 50000);
  aw::addMarker(m, 120, 900000, 5, 5);  // a marker far away stays out
  auto mesh = buildOctreeMesh(m);
  Octree tree;
  tree.Build(*mesh);
  // 63 triangles over 50000 units fit in one leaf. The box holds minima then maxima: x runs from 0
  // to 50000, and y tops out at 1 because every vertex has y of 0 or 1. The far marker adds
  // nothing to it.
  ASSERT_EQ(tree.LeafCount(), 1);
  EXPECT_EQ(tree.root->polygons.size(), 63u);
  EXPECT_EQ(tree.root->box[0], 0.0f);
  EXPECT_EQ(tree.root->box[3], 50000.0f);
  EXPECT_EQ(tree.root->box[4], 1.0f);
  EXPECT_EQ(query(tree).size(), 63u);
}

TEST(Octree, SplitsAtSixThousandUnits) {
  // 5999 units keep a single leaf and 6000 split it, so the split threshold is on the extent
  // itself.
  for (float span : {5999.0f, 6000.0f}) {
    auto mesh = buildOctreeMesh(row(100, span));
    Octree tree;
    tree.Build(*mesh);
    EXPECT_EQ(tree.LeafCount() > 1, span >= 6000.0f) << span;
    // Inner nodes keep no polygons.
    if (tree.LeafCount() > 1) {
      EXPECT_TRUE(tree.root->polygons.empty());
    }
  }
}

// A city that would need more leaves than a tree holds: the build stops
// splitting at the cap level by level, so no corner keeps a leaf of
// thousands while another is split finely.
TEST(Octree, CappedBuildStaysEven) {
  auto mesh = buildOctreeMesh(aw::blockCity(93, 3000.0f, 300));
  Octree tree;
  tree.Build(*mesh);
  EXPECT_LE(tree.LeafCount(), kOctreeMaxLeaves);
  EXPECT_GT(tree.LeafCount(), kOctreeMaxLeaves / 4);
  size_t largest = 0;
  std::set<const MeshPoly*> seen;
  for (int32_t i = 0; i < tree.LeafCount(); ++i) {
    const OctreeNode* leaf = tree.leaves[size_t(i)];
    // Leaves are numbered from 1 in the order of the leaves vector.
    EXPECT_EQ(leaf->leafNumber, i + 1);
    largest = std::max(largest, leaf->polygons.size());
    seen.insert(leaf->polygons.begin(), leaf->polygons.end());
  }
  // Counting distinct polygons across all leaves proves that the cap drops none of them.
  EXPECT_EQ(seen.size(), mesh->polygons.size());
  EXPECT_LT(largest, 400u);
  // The stored tree lists the leaves in the same order.
  Octree again;
  std::string fault;
  // Reading back the written bytes must rebuild the same leaves in the same order, each with the
  // same polygon list.
  ASSERT_TRUE(again.Read(*mesh, tree.Write(), &fault)) << fault;
  ASSERT_EQ(again.LeafCount(), tree.LeafCount());
  for (int32_t i = 0; i < tree.LeafCount(); ++i)
    EXPECT_EQ(again.leaves[size_t(i)]->polygons, tree.leaves[size_t(i)]->polygons);
}

// row gives faces 0 to 199, so the long triangle added after them is face 200.
TEST(Octree, StraddlersOnceMarkersNeverAndCulledBoxes) {
  aw::Mesh3db m = row(200, 40000);
  // One long triangle across the split planes.
  const int32_t a = m.addVertex(100, 0, 0), b = m.addVertex(39000, 0, 0), c = m.addVertex(100, 1, 1);
  m.addFace(300, {a, b, c});
  for (int i = 0; i < 5; ++i) aw::addMarker(m, 100 + i, float(i) * 9000, 0, 0);
  auto mesh = buildOctreeMesh(m);
  Octree tree;
  tree.Build(*mesh);
  ASSERT_GT(tree.LeafCount(), 1);
  int32_t holding = 0;
  for (OctreeNode* leaf : tree.leaves) {
    for (MeshPoly* p : leaf->polygons) {
      EXPECT_FALSE(p->flags & kPolyMarker);
      if (p->faceIndex == 200) ++holding;
    }
  }
  // The long triangle crosses split planes, so more than one leaf holds it.
  EXPECT_GT(holding, 1);
  // Two passes check that a query returns the straddling triangle once each time, not just the
  // first time, and that all 201 results are distinct.
  for (int pass = 0; pass < 2; ++pass) {
    const auto out = query(tree);
    EXPECT_EQ(out.size(), 201u);
    EXPECT_EQ(std::set<MeshPoly*>(out.begin(), out.end()).size(), 201u);
  }
  EXPECT_TRUE(query(tree, [](const float*, void*) { return 0; }).empty());
  // Wholly inside at the root: one test, every polygon.
  static int32_t tests;
  tests = 0;
  const auto all = query(tree, [](const float*, void*) {
    ++tests;
    return 1;
  });
  EXPECT_EQ(tests, 1);
  EXPECT_EQ(all.size(), 201u);
}

TEST(Octree, FileRoundTripAndStoredMarks) {
  aw::Mesh3db m = row(300, 60000);
  // Every face gets the mark the next query serial would use, to show that a mark read from the
  // file never makes a query skip a polygon.
  for (aw::Face3db& f : m.faces) f.mark = Octree::Serial() + 1;
  auto mesh = buildOctreeMesh(m);
  Octree built;
  built.Build(*mesh);
  const std::vector<uint8_t> bytes = built.Write();
  Octree read;
  std::string fault;
  ASSERT_TRUE(read.Read(*mesh, bytes, &fault)) << fault;
  EXPECT_EQ(read.LeafCount(), built.LeafCount());
  EXPECT_EQ(read.Write(), bytes);
  const auto a = query(read);
  EXPECT_EQ(a.size(), 300u);  // a stored mark never hides a polygon
  EXPECT_EQ(query(built), a);
  // ibox holds the integer truncation of the float box.
  EXPECT_EQ(read.leaves[0]->ibox[3], int32_t(read.leaves[0]->box[3]));
}

// Builds a stored node: 24 zero bytes followed by a one-byte child mask.
std::vector<uint8_t> node(uint8_t mask) {
  std::vector<uint8_t> out(24, 0);
  out.push_back(mask);
  return out;
}
// A leaf is a node with mask 0, then a little-endian 32-bit count, then each polygon index as a
// little-endian 32-bit value.
void leaf(std::vector<uint8_t>& out, std::vector<uint32_t> polys) {
  auto n = node(0);
  out.insert(out.end(), n.begin(), n.end());
  for (uint32_t v : std::vector<uint32_t>{uint32_t(polys.size())}) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  for (uint32_t v : polys)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Every inner node has mask 0xFF and so eight children; depth 5 gives 8^5 = 32768 leaves, each
// holding polygon 0.
void full(std::vector<uint8_t>& out, int depth) {
  if (depth == 0) return leaf(out, {0});
  auto n = node(0xFF);
  out.insert(out.end(), n.begin(), n.end());
  for (int c = 0; c < 8; ++c) full(out, depth - 1);
}

TEST(Octree, RefusesBrokenFiles) {
  auto mesh = buildOctreeMesh(row(10, 100));
  struct Case {
    const char* why;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // No bytes at all.
  cases.push_back({"cut short", {}});
  {
    std::vector<uint8_t> b;
    // The mesh has 10 polygons, numbered 0 to 9, so index 10 is out of range.
    leaf(b, {0, 10});
    cases.push_back({"beyond the mesh", b});
  }
  {
    std::vector<uint8_t> b;
    leaf(b, {0, 1});
    // Dropping two bytes cuts the last index short.
    b.resize(b.size() - 2);
    cases.push_back({"passes the end", b});
  }
  {
    std::vector<uint8_t> b;
    leaf(b, {1});
    b.push_back(0);
    cases.push_back({"bytes follow", b});
  }
  {
    std::vector<uint8_t> b;
    // 70 nested nodes with mask 0x80 each have a single child, which makes a chain deeper than the
    // reader accepts.
    for (int i = 0; i < 70; ++i) {
      auto n = node(0x80);
      b.insert(b.end(), n.begin(), n.end());
    }
    leaf(b, {1});
    cases.push_back({"deeper", b});
  }
  {
    std::vector<uint8_t> b;
    full(b, 5);  // 32768 leaves
    cases.push_back({"more leaves", b});
  }
  for (const Case& c : cases) {
    Octree tree;
    std::string fault;
    EXPECT_FALSE(tree.Read(*mesh, c.bytes, &fault)) << c.why;
    // The fault text must name the reason the case was built for, and a refused read leaves the
    // tree with no leaves.
    EXPECT_NE(fault.find(c.why), std::string::npos) << fault;
    EXPECT_EQ(tree.LeafCount(), 0);
  }
}

TEST(Octree, LoadRebuildsAndRewritesABadFile) {
  obj3d_test::RenderFixture fixture;
  const auto old = platform::currentDirectory();
  // Load reads and writes the .OCT file relative to the current directory, so the test moves into
  // the temporary directory and moves back at the end.
  ASSERT_TRUE(platform::setCurrentDirectory(fixture.dir.str()));
  {
    slb_writer::ScopedResources resources(fixture.dir.str());
    auto mesh = buildOctreeMesh(row(120, 30000));
    Octree first;
    // With no file present, Load builds the tree and writes CITY.OCT.
    Octree::Load(first, *mesh, "CITY");
    const auto written = platform::readWholeFile("CITY.OCT");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, first.Write());
    Octree second;
    // Loading under a lowercase name finds the same file and gives the same query result.
    Octree::Load(second, *mesh, "city");
    EXPECT_EQ(query(second), query(first));

    // An unreadable file is rebuilt and written out again, matching the first tree byte for byte.
    ASSERT_TRUE(platform::writeFileAtomic("CITY.OCT", std::string_view("garbage")));
    Octree third;
    Octree::Load(third, *mesh, "CITY");
    EXPECT_EQ(third.LeafCount(), first.LeafCount());
    EXPECT_EQ(*platform::readWholeFile("CITY.OCT"), first.Write());
  }
  platform::setCurrentDirectory(*old);
}

}  // namespace
