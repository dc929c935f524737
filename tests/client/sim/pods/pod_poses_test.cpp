#include "client/sim/pods/pod_poses.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/asset_writers/asset_writers.h"

namespace {

namespace aw = asset_writers;

std::string parse(const std::string& text, PodPoseData* out) {
  return ParsePodPoses(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out);
}

std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(PodPoses, TheGeneratedWalkReadsBackWhole) {
  const aw::PodPoses plain = aw::plainWalkPoses();
  PodPoseData poses;
  ASSERT_EQ(parse(aw::writePodPoses(plain), &poses), "");
  EXPECT_EQ(poses.walk[0].frames, kWalkFramesLight);
  EXPECT_EQ(poses.walk[1].frames, kWalkFramesHeavy);
  EXPECT_EQ(poses.stance[0].frames, kStanceFramesLight);
  EXPECT_EQ(poses.stance[1].frames, kStanceFramesHeavy);
  for (int32_t g = 0; g < 2; ++g)
    for (int32_t f = 0; f < poses.walk[g].frames; ++f)
      for (int32_t i = 0; i < kPoseParts * 3; ++i)
        ASSERT_EQ(poses.walk[g].At(f, i / 3)[size_t(i % 3)], plain.walk[g][size_t(f)][size_t(i)]);
  ASSERT_EQ(poses.height.size(), size_t(kJumpFrames));
  EXPECT_FLOAT_EQ(poses.leg[1][12], plain.leg[1][12]);
  EXPECT_FLOAT_EQ(poses.height[40], plain.height[40]);
  // The walk swings the legs: not a table of zeros.
  EXPECT_NE(poses.walk[1].At(5, 2)[0], 0);
}

TEST(PodPoses, ABrokenFileIsRefusedWhole) {
  const std::string good = aw::writePodPoses(aw::plainWalkPoses());
  const std::string withoutJump = good.substr(0, good.find("Jump:"));
  std::string oneFrame = "0";
  for (int i = 1; i < kPoseParts * 3; ++i) oneFrame += " 0";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a table missing", withoutJump},
      {"a table twice", good + "Stance: 0 1\r\n" + oneFrame + "\r\n"},
      {"a short frame line", replaceFirst(good, "Stance: 1 24\r\n0 0 0 ", "Stance: 1 24\r\n0 0 ")},
      {"a word for an angle", replaceFirst(good, "Walk: 1 46\r\n0 ", "Walk: 1 46\r\nx0 ")},
      {"an angle out of range", replaceFirst(good, "Walk: 1 46\r\n0 ", "Walk: 1 46\r\n1048577 ")},
      {"frames 0", replaceFirst(good, "Walk: 0 31", "Walk: 0 0")},
      {"frames too many", replaceFirst(good, "Walk: 0 31", "Walk: 0 1001")},
      {"group 2", replaceFirst(good, "Stance: 1 24", "Stance: 2 24")},
      {"group -1", replaceFirst(good, "Stance: 1 24", "Stance: -1 24")},
      {"an unknown line", "Run: 0 3\r\n" + good},
      {"a jump value not finite", replaceFirst(good, "Jump: 60\r\n0 ", "Jump: 60\r\nnan ")},
      {"fewer frames than announced", good.substr(0, good.rfind("\r\n", good.size() - 3) + 2)},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    PodPoseData poses;
    const std::string error = parse(c.text, &poses);
    EXPECT_NE(error, "") << c.what;
    EXPECT_EQ(poses.walk[0].frames, 0) << c.what;
    EXPECT_TRUE(poses.height.empty()) << c.what;
  }
  PodPoseData poses;
  EXPECT_EQ(parse(replaceFirst(good, "Walk: 0 31", "Walk: 0 1001"), &poses), "line 3: bad frame count");
}

}  // namespace
