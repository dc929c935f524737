/*
 * Tests the keyframe parser and ArticulatedBody. parse() passes text to ParseKeyframes as raw
 * bytes. A table of texts checks which lines count as frames, and a written two-frame file checks
 * how rotation and position are derived. The body test loads a three-member hierarchy, attaches a
 * keyframe track and a follower to it, and checks the pose each member takes at a given frame and
 * weight.
 */
#include "client/render/obj3d/articulated_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/obj3d/hierarchy.h"
#include "tests/client/render/obj3d/member_objects.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

KeyframeTrack parse(const std::string& text) {
  return ParseKeyframes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                 text.size()));
}

TEST(Keyframes, ParserTable) {
  struct Case {
    const char* why;
    std::string text;
    int32_t frames;
  };
  // A frame is a line of exactly six numbers that comes after a "Frames:" line, in any case, and
  // only up to the declared count. A second count line does not raise the count, so the last case
  // keeps 1.
  const Case cases[] = {
      {"any case", "FRAMES: 2\n1 2 3 4 5 6\n1 2 3 4 5 6\n", 2},
      {"short and long lines skipped", "frames: 3\n1 2 3 4 5\n1 2 3 4 5 6\n1 2 3 4 5 6 7\n", 1},
      {"stops at the count", "Frames: 1\n1 2 3 4 5 6\n7 8 9 1 2 3\n", 1},
      {"frame lines before the count", "1 2 3 4 5 6\nFrames: 1\n", 0},
      {"zero count", "Frames: 0\n1 2 3 4 5 6\n", 0},
      {"negative count", "Frames: -4\n1 2 3 4 5 6\n", 0},
      {"other two-token lines", "Count: 3\n1 2 3 4 5 6\n", 0},
      {"empty", "", 0},
      {"a second count", "Frames: 1\nFrames: 5\n1 2 3 4 5 6\n", 1},
  };
  for (const Case& c : cases) {
    const KeyframeTrack t = parse(c.text);
    EXPECT_EQ(t.frameCount, c.frames) << c.why;
    // Each frame holds three rotation values, so a zero or refused count leaves the rotation
    // empty.
    EXPECT_EQ(t.rotation.size(), size_t(c.frames) * 3) << c.why;
  }
  const KeyframeTrack t = parse(aw::writeDat({{{10, 20, 30, 1, 2, 3}}, {{11, 22, 33, 4, 5, 6}}}));
  ASSERT_EQ(t.frameCount, 2);
  // Frame 0 has no earlier frame, so its position deltas are 0.
  EXPECT_EQ(t.position[0], 0.0f);
  EXPECT_EQ(t.position[2], 0.0f);
  // rotation (4 t3, 4 t5, 4 t4); position (8 dt0, -12 dt2, 8 dt1).
  EXPECT_EQ(t.rotation[3], 16.0f);
  EXPECT_EQ(t.rotation[4], 24.0f);
  EXPECT_EQ(t.rotation[5], 20.0f);
  EXPECT_EQ(t.position[3], 8.0f);
  EXPECT_EQ(t.position[4], -36.0f);
  EXPECT_EQ(t.position[5], 16.0f);
}

class BodyTest : public ::testing::Test, public obj3d_test::RenderFixture {
 protected:
  void SetUp() override {
    obj3d_test::installMemberObjects();
    aw::Mesh3db m = aw::boxMesh(0, 0, 0, 10, 10, 10, 300, {});
    dir.write("PART.3DB", obj3d_test::text(aw::write3db(m)));
    dir.write("POD.LST", aw::writeLst({{"part", ""}, {"part", ""}, {"part", ""}}));
    dir.write("body.dat", aw::writeDat({{{0, 0, 0, 1, 2, 3}}, {{1, 2, 3, 10, 20, 30}}}));
    dir.write("junk.dat", "no frames here\n");
  }
  void TearDown() override { SetMemberObjectOps({}); }
};

TEST_F(BodyTest, TracksPoseTheirMembers) {
  slb_writer::ScopedResources resources(dir.str());
  Hierarchy h;
  ASSERT_EQ(h.Load("pod"), 3);
  ArticulatedBody body;
  // Loading fails for a file with no frames and for an absent file, and AddPart fails while no
  // part track is loaded.
  EXPECT_FALSE(body.LoadPart("junk.dat", 0, false));
  EXPECT_FALSE(body.LoadPart("absent.dat", 0, false));
  EXPECT_FALSE(body.AddPart(0, 2));
  ASSERT_TRUE(body.LoadPart("BODY.DAT", 0, true));
  ASSERT_TRUE(body.AddPart(0, 2));
  body.AddMember(1);
  // The loaded part, the follower added to it and the lone member make three tracks. Index 14 is
  // past them, so SetPartPose refuses it.
  EXPECT_EQ(body.TrackCount(), 3);
  EXPECT_FALSE(body.SetPartPose(14, 1, 2, 3));
  EXPECT_TRUE(body.SetPartPose(2, 100, 0, 0));
  EXPECT_TRUE(body.SetPartPose(1, 0, 7, 0));

  // At frame 1 with weight 0.5 the member takes half of frame 1's values. Rotation (40, 120, 80)
  // gives heading 20, pitch 60 and roll 40, and deltas (1, 2, 3) give offsets 4 and −18.
  body.Pose(h, 1, 0.5f);
  EXPECT_EQ(h.Member(0).heading, 20);
  EXPECT_EQ(h.Member(0).pitch, 60);
  EXPECT_EQ(h.Member(0).roll, 40);
  EXPECT_EQ(h.Member(0).offset[0], 4.0f);
  EXPECT_EQ(h.Member(0).offset[1], -18.0f);
  // The follower adds its own offset to member 0's rotation.
  EXPECT_EQ(h.Member(2).heading, 120);
  EXPECT_EQ(h.Member(2).pitch, 60);
  // Member 1 has no frames of its own, so its pitch is exactly the 7 set on it.
  EXPECT_EQ(h.Member(1).pitch, 7);
  // Outside the frames the member keeps its pose.
  body.Pose(h, 2, 1.0f);
  body.Pose(h, -1, 1.0f);
  EXPECT_EQ(h.Member(0).heading, 20);
}

}  // namespace
