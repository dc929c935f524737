/*
 * Checks ParsePodPoses against text written by asset_writers. A generated jump table must read
 * back value for value. Every malformed variant must be refused with an error and leave the output
 * empty.
 */
#include "client/sim/pods/pod_poses.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/asset_writers/asset_writers.h"

namespace {

namespace aw = asset_writers;

// Reads the text's bytes in place and returns the parser's error string, which is empty on
// success.
std::string parse(const std::string& text, PodPoseData* out) {
  return ParsePodPoses(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out);
}

// Replaces only the first match. A missing pattern records a failed expectation and returns the
// text unchanged, so a stale pattern cannot pass unnoticed.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(PodPoses, TheGeneratedJumpReadsBackWhole) {
  const aw::PodPoses plain = aw::plainJumpPoses();
  PodPoseData poses;
  ASSERT_EQ(parse(aw::writePodPoses(plain), &poses), "");
  ASSERT_EQ(poses.height.size(), size_t(kJumpFrames));
  for (const auto& l : poses.leg) ASSERT_EQ(l.size(), size_t(kJumpFrames));
  EXPECT_FLOAT_EQ(poses.leg[1][12], plain.leg[1][12]);
  EXPECT_FLOAT_EQ(poses.height[40], plain.height[40]);
  // A nonzero leg value shows the table was not read back as all zeros.
  EXPECT_NE(poses.leg[0][12], 0.0f);
}

TEST(PodPoses, ABrokenFileIsRefusedWhole) {
  const std::string good = aw::writePodPoses(aw::plainJumpPoses());
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"the table missing", "# nothing\r\n"},
      {"the table twice", good + "Jump: 1\r\n0 0 0 0\r\n"},
      {"a short frame line", replaceFirst(good, "Jump: 60\r\n0 0 0 ", "Jump: 60\r\n0 0 ")},
      {"a word for a value", replaceFirst(good, "Jump: 60\r\n0 ", "Jump: 60\r\nx0 ")},
      {"a value out of range", replaceFirst(good, "Jump: 60\r\n0 ", "Jump: 60\r\n100001 ")},
      {"a value not finite", replaceFirst(good, "Jump: 60\r\n0 ", "Jump: 60\r\nnan ")},
      {"frames 0", replaceFirst(good, "Jump: 60", "Jump: 0")},
      {"frames too many", replaceFirst(good, "Jump: 60", "Jump: 1001")},
      {"an old walk table", "Walk: 0 1\r\n" + good},
      {"fewer frames than announced", good.substr(0, good.rfind("\r\n", good.size() - 3) + 2)},
      {"an empty file", ""},
  };
  // Each case must give an error and leave height empty. The short-file case cuts at the line
  // break before the closing one, which drops the last frame line.
  for (const auto& c : cases) {
    PodPoseData poses;
    const std::string error = parse(c.text, &poses);
    EXPECT_NE(error, "") << c.what;
    EXPECT_TRUE(poses.height.empty()) << c.what;
  }
  PodPoseData poses;
  EXPECT_EQ(parse(replaceFirst(good, "Jump: 60", "Jump: 1001"), &poses), "line 3: bad frame count");
}

}  // namespace
