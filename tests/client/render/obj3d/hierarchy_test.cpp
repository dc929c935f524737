/*
 * Tests Hierarchy against meshes and lists written into the fixture's directory. The fixture
 * installs the recording member ops so that loads, draws and deferrals can be checked. mesh()
 * writes a 10-unit box with markers, and list() writes a member list. The tests cover how markers
 * link members to parents and attach points, how positions, rotations and placement combine into
 * attach-point positions, copying, culled drawing, and the fatal errors for bad lists and reports.
 */
#include "client/render/obj3d/hierarchy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/render/obj3d/member_objects.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;
using obj3d_test::Fatal;
using obj3d_test::memberLog;

namespace {

class HierarchyTest : public ::testing::Test, public obj3d_test::RenderFixture {
 protected:
  void SetUp() override { obj3d_test::installMemberObjects(); }
  // The member ops are process-wide, so they are cleared after each test.
  void TearDown() override { SetMemberObjectOps({}); }
  // A 10-unit box with markers: (number, x, y, z).
  void mesh(const std::string& name, std::vector<std::vector<float>> markers) {
    aw::Mesh3db m = aw::boxMesh(0, 0, 0, 10, 10, 10, 300, {});
    for (const auto& k : markers) aw::addMarker(m, int32_t(k[0]), k[1], k[2], k[3]);
    dir.write(name + ".3DB", obj3d_test::text(aw::write3db(m)));
  }
  void list(const std::string& name, const std::vector<aw::LstMember>& members) {
    dir.write(name + ".LST", aw::writeLst(members));
  }
};

TEST_F(HierarchyTest, LinksMembersFromMarkers) {
  // A member carrying 105 becomes the parent of those carrying 125, and markers 150 and 151 become
  // attach points 0 and 1.
  mesh("torso", {{105, 5, 10, 5}, {150, 0, 0, 0}});
  mesh("arm", {{125, 0, 0, 0}, {151, 3, 3, 3}});
  mesh("leg", {{125, 1, 1, 1}, {150, 9, 9, 9}});
  mesh("tail", {{105, 0, 0, 0}});
  list("one", {{"torso", ""}, {"arm", ""}, {"missing", ""}, {"leg", "0.5"}});
  list("two", {{"torso", ""}, {"arm", "0.1"}, {"tail", ""}});
  slb_writer::ScopedResources resources(dir.str());

  Hierarchy h;
  // The absent member is still asked for, at scale 1 since the list gives none, and is then
  // dropped, so three members load. Leg takes the list's 0.5.
  ASSERT_EQ(h.Load("one"), 3);
  EXPECT_EQ(memberLog().loads,
            (std::vector<std::string>{"torso 1", "arm 1", "missing 1", "leg 0.5"}));
  // The expected parent and lastChild values read as a member's index plus one, with 0 for none:
  // arm and leg hang from torso, whose last child is leg.
  EXPECT_EQ(h.Member(0).parent, 0);
  EXPECT_EQ(h.Member(1).parent, 1);
  EXPECT_EQ(h.Member(2).parent, 1);
  EXPECT_EQ(h.Member(0).lastChild, 3);
  // Each member is re-centred on its target, so the offset is the marker.
  EXPECT_EQ(h.Member(1).offset[1], 10.0f);
  // Leg's 125 marker sits at (1, 1, 1), but after re-centring its offset is still the torso's 105
  // marker x of 5.
  EXPECT_EQ(h.Member(2).baseOffset[0], 5.0f);
  // Point 0 is in torso and leg: the lower-numbered member has it.
  ASSERT_TRUE(h.Point(0).used);
  EXPECT_EQ(h.Point(0).member, 0u);
  // Point 1 is arm's marker 151 at (3, 3, 3), and its position is the marker triangle's centroid,
  // a third past the marker in x.
  EXPECT_EQ(h.Point(1).member, 1u);
  EXPECT_FLOAT_EQ(h.Point(1).position[0], 3.0f + 1.0f / 3);
  // No member carries marker 152, so point 2 has nothing.
  EXPECT_EQ(h.GetAttachPoint(2), nullptr);
  // Extents: torso's box joined with the moved arm and leg.
  EXPECT_EQ(h.GetExtents()[0], 0);
  // The arm's box, moved up by its offset of 10, reaches 20 in y.
  EXPECT_EQ(h.GetExtents()[4], 20);
  EXPECT_EQ(h.GetExtentsF()[4], 20.0f);

  // With two members carrying 105 the later one is the parent.
  Hierarchy g;
  ASSERT_EQ(g.Load("two"), 3);
  // Arm's listed 0.1 is logged as scale 1. The tail loads last and, as the later 105 carrier,
  // becomes arm's parent (index 2 plus one), and the tail's last child is arm.
  EXPECT_EQ(memberLog().loads.back(), "tail 1");
  EXPECT_EQ(memberLog().loads[memberLog().loads.size() - 2], "arm 1");
  EXPECT_EQ(g.Member(1).parent, 3);
  EXPECT_EQ(g.Member(2).lastChild, 2);
}

TEST_F(HierarchyTest, PlacesMembersAndPoints) {
  mesh("torso", {{105, 5, 10, 5}});
  mesh("arm", {{125, 0, 0, 0}, {150, 1, 0, 0}});
  list("bot", {{"torso", ""}, {"arm", ""}});
  slb_writer::ScopedResources resources(dir.str());
  Hierarchy h;
  ASSERT_EQ(h.Load("bot"), 2);
  Transform placement;
  placement.SetPosition(1000, 0, 0);
  // The torso sits at (0, 100, 0), and the placement adds 1000 in x to every member.
  h.SetMemberPosition(0, 0, 100, 0);
  h.ApplyTransform(placement);
  float p[3];
  ASSERT_TRUE(h.AttachPointPos(0, p));
  // Arm: the torso's position (0, 100, 0) + the link offset (5, 10, 5) +
  // the point's centroid (1 + 1/3, 1/3, 0), moved by the placement.
  EXPECT_NEAR(p[0], 1000 + 5 + 4.0f / 3, 1e-3);
  EXPECT_NEAR(p[1], 110 + 1.0f / 3, 1e-3);
  const float up[3] = {0, 2, 0};
  ASSERT_TRUE(h.AttachPointPosOffset(0, up, p));
  EXPECT_NEAR(p[1], 112 + 1.0f / 3, 1e-3);
  // Only point 0, arm's marker 150, exists, so point 5 fails.
  EXPECT_FALSE(h.AttachPointPos(5, p));
  int32_t where[3];
  h.SetMemberRotation(1, 1024, 12, 0);
  h.SetMemberRotation(7, 1, 1, 1);  // ignored
  int32_t heading = 0, pitch = 0;
  // GetMemberPlacement returns the same value as Report(1) and fills heading, pitch and position;
  // x is 1000 + 0 + 5.
  EXPECT_EQ(h.GetMemberPlacement(1, &heading, &pitch, where), h.Report(1));
  EXPECT_EQ(heading, 1024);
  EXPECT_EQ(pitch, 12);
  EXPECT_EQ(where[0], 1005);

  Hierarchy copy;
  // The copy keeps the members, links and points, so attach point 0 still resolves.
  copy.CopyFrom(h);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Member(1).parent, 1);
  ASSERT_TRUE(copy.AttachPointPos(0, p));

  // Drawing: the entry is deferred only when every member was culled.
  int entry = 0;
  // The draw op reports a member as culled when its name is in culled, and one member left visible
  // is enough for no deferral.
  h.DrawMembers(placement, &entry, 0);
  EXPECT_EQ(memberLog().draws, (std::vector<std::string>{"torso", "arm"}));
  EXPECT_EQ(memberLog().defers, 0);
  memberLog().culled = {"torso"};
  h.DrawMembers(placement, &entry, 0);
  EXPECT_EQ(memberLog().defers, 0);
  memberLog().culled = {"torso", "arm"};
  h.DrawMembers(placement, &entry, 0);
  EXPECT_EQ(memberLog().defers, 1);
}

TEST_F(HierarchyTest, BadListsAndReports) {
  mesh("part", {});
  list("empty", {});
  list("gone", {{"missing", ""}});
  std::vector<aw::LstMember> many(33, {"part", ""});
  list("many", many);
  many.pop_back();
  list("full", many);
  slb_writer::ScopedResources resources(dir.str());
  // An empty list, a list whose only member is missing, and no list file all fail with the same
  // fatal error.
  for (const char* name : {"empty", "gone", "nofile"}) {
    Hierarchy h;
    try {
      h.Load(name);
      FAIL() << name;
    } catch (const Fatal& f) {
      EXPECT_EQ(f.shortText, "Invalid data file encountered.");
      EXPECT_EQ(f.detail, "No members of hierchial list found.");
    }
  }
  Hierarchy h;
  // Thirty-three members are refused and thirty-two load, so 32 is the most a list may hold.
  EXPECT_THROW(h.Load("many"), Fatal);
  Hierarchy full;
  EXPECT_EQ(full.Load("full"), 32);
  // Report accepts only indexes 0 to 31. Both −1 and 32 throw, with the available count in the
  // message.
  for (int32_t i : {-1, 32}) {
    try {
      full.Report(i);
      FAIL() << i;
    } catch (const Fatal& f) {
      EXPECT_EQ(f.detail, "Requested hierachy report " + std::to_string(i) +
                              " and couldn't find it out of 32 available.");
    }
  }
}

}  // namespace
