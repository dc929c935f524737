/*
 * Tests the path editor's console commands, point and path limits, circles laid on the ground, the
 * saved text format and how it loads back, the file names it refuses, nearest-path selection and
 * the value ramp. Each test runs with a fixture that installs a message recorder for the editor's
 * replies and a sloping ground for heights. The fixture also moves the working directory into a
 * temporary one, so relative path files land there. TearDown undoes these steps in reverse order,
 * resetting the editor before its services are removed.
 */
#include "client/ai/path_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "client/ai/ai_ground.h"
#include "client/core/client_services.h"
#include "client/render/sin_cos_tables.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"

namespace {

// Compares all three coordinates exactly.
bool Same(const WorldPoint& a, const WorldPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Records each line the editor prints to the HUD, so tests can check its replies; Last gives an
// empty string when nothing has been printed.
class Messages : public ClientServices {
 public:
  void MessageHudAddLine(const char* text, int32_t) override { lines.push_back(text); }
  std::vector<std::string> lines;
  std::string Last() const { return lines.empty() ? "" : lines.back(); }
};

// Ground that falls one unit for every ten along +x, whatever z is; for example, at x = 5000 the
// height is -500, which is where the circle's first point lands below.
class SlopeGround : public AiGround {
 public:
  int32_t SurfacesAt(int32_t* out, int32_t x, int32_t) override {
    out[0] = -999999;
    out[1] = -x / 10;
    return 1;
  }
  int32_t HeightAt(int32_t x, int32_t) override { return -x / 10; }
  // Every probe reports a surface at height 0.
  int32_t Probe(int32_t, int32_t, int32_t, int32_t* h, bool* found) override {
    *h = 0;
    *found = true;
    return 1;
  }
  // Neither a traced segment nor a world position is ever blocked, so geometry never refuses a
  // point.
  bool TraceSegment(const WorldPoint&, const WorldPoint&) override { return false; }
  bool WorldAccepts(int32_t, int32_t, int32_t) override { return true; }
};

class PathEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SinCosTables::Build();
    setClientServices(&messages);
    SetAiGround(&ground);
    PathEditor::Reset();
    // Relative names given to psave and pload then resolve inside the temporary directory.
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old);
    PathEditor::Reset();
    SetAiGround(nullptr);
    setClientServices(nullptr);
  }
  // Counts zero when no path list exists yet.
  int32_t PathCount() { return PathEditor::Paths() ? PathEditor::Paths()->count() : 0; }
  Messages messages;
  SlopeGround ground;
  test_support::TempDir dir;
  std::filesystem::path old;
};

// Names are folded to upper case, and naming an existing path selects it instead of creating
// another.
TEST_F(PathEditorTest, NamesAreUpperCaseAndSelectOnePath) {
  EXPECT_FALSE(PathEditor::Command(""));
  EXPECT_FALSE(PathEditor::Command("wobbin"));
  EXPECT_FALSE(PathEditor::IsActive());
  EXPECT_TRUE(PathEditor::Command("path alpha"));
  EXPECT_EQ(messages.Last(), "New path ALPHA created.");
  EXPECT_TRUE(PathEditor::IsActive());
  EXPECT_TRUE(PathEditor::Command("PATH ALPHA"));
  EXPECT_EQ(messages.Last(), "ALPHA selected as current path.");
  EXPECT_EQ(PathCount(), 1);
  EXPECT_TRUE(PathEditor::Command("path"));
  EXPECT_EQ(messages.Last(), "Usage: path <pathname>");
  PathEditor::Command("path beta");
  PathEditor::Command("plist");
  // plist prints one line per path in creation order, numbered from 1.
  EXPECT_EQ(messages.lines[messages.lines.size() - 2], "PATH1: ALPHA");
  EXPECT_EQ(messages.Last(), "PATH2: BETA");
  PathEditor::Command("pdelete Beta");
  EXPECT_EQ(messages.Last(), "Path BETA deleted.");
  // BETA was the selected path, so deleting it leaves nothing selected.
  EXPECT_EQ(PathEditor::Selected(), nullptr);
  PathEditor::Command("pdelete beta");
  EXPECT_EQ(messages.Last(), "Path BETA not found.");
  PathEditor::Command("ptoggle");
  EXPECT_EQ(messages.Last(), "drawing only selected path");
  PathEditor::Command("ptoggle");
  EXPECT_EQ(messages.Last(), "Drawing all paths.");
  EXPECT_FALSE(PathEditor::DrawOnlySelected());
}

TEST_F(PathEditorTest, PointsStopAt600AndEditKeysNeedAPath) {
  PathEditor::AddPoint(1, 2, 3);
  EXPECT_EQ(messages.Last(), "no path currently selected.");
  PathEditor::AdjustNearestPoint(0, 0, 0);
  EXPECT_EQ(messages.Last(), "No current path selected.");
  PathEditor::Command("path alpha");
  // The 601st point is refused; the last reply is for the 600th point, at x = 599 * 100 = 59900.
  for (int i = 0; i < 601; ++i) PathEditor::AddPoint(i * 100, 0, 0);
  EXPECT_EQ(PathEditor::Selected()->Count(), 600);
  EXPECT_EQ(messages.Last(), "Point: 600 (59900,0,0) added to ALPHA");
  // The point at index 10 is moved onto the given coordinates.
  PathEditor::AdjustNearestPoint(1000, 0, 7);  // nearest: x = 1000
  EXPECT_TRUE(Same(PathEditor::Selected()->points[10], {1000, 0, 7}));
  PathEditor::RemoveLastPoint();
  EXPECT_EQ(PathEditor::Selected()->Count(), 599);
  EXPECT_EQ(messages.Last(), "Last point removed from ALPHA");
}

// The radius must exceed 1000; a refused circle creates no path.
TEST_F(PathEditorTest, CircleNeedsARadiusAbove1000) {
  PathEditor::SetViewer({5000, 0, -3000});
  PathEditor::Command("pcircle alpha 1000");
  EXPECT_EQ(messages.Last(), "Invalid radius.");
  EXPECT_EQ(PathCount(), 0);
  PathEditor::Command("pcircle alpha");
  EXPECT_EQ(messages.Last(), "Usage: pcircle <pathname> <radius>");
  PathEditor::Command("pcircle alpha 1001");
  ASSERT_NE(PathEditor::Selected(), nullptr);
  const EditorPath& p = *PathEditor::Selected();
  // The first point sits radius ahead of the viewer in z, and its height comes from the ground: x
  // = 5000 gives y = -500.
  ASSERT_EQ(p.Count(), 13);
  EXPECT_TRUE(Same(p.points[0], {5000, -500, -3000 + 1001}));
  for (const WorldPoint& q : p.points) {
    EXPECT_EQ(q.y, -q.x / 10);
    // The 1.5 tolerance allows for whole-number coordinates.
    EXPECT_NEAR(std::hypot(q.x - 5000.0, q.z + 3000.0), 1001.0, 1.5);
  }
  // The points already lie on the ground, so padjust leaves heights as they were.
  PathEditor::Command("padjust");  // the first point is on the ground: no change
  EXPECT_EQ(PathEditor::Selected()->points[3].y, p.points[3].y);
}

// Lines from a mission script can make paths in a loop: the list stops
// growing at its limit, and a refused path takes no points from the
// selected one.
TEST_F(PathEditorTest, TheListStopsAtItsLimit) {
  // Fills the list to kMaxPaths, which the reply below reports as 1024.
  for (int32_t i = 0; i < PathEditor::kMaxPaths; ++i)
    ASSERT_TRUE(PathEditor::Command(("path p" + std::to_string(i)).c_str()));
  const EditorPath* last = PathEditor::Selected();
  PathEditor::Command("path extra");
  EXPECT_EQ(messages.Last(), "Path list full (1024 paths).");
  PathEditor::Command("pcircle extra 2000");
  EXPECT_EQ(PathCount(), PathEditor::kMaxPaths);
  EXPECT_EQ(PathEditor::Selected(), last);
  EXPECT_EQ(last->Count(), 0);
  // LoadText returns the number of paths it added, here none.
  EXPECT_EQ(PathEditor::LoadText("path PATH_MORE = // 1\n    (1,2,3)\n"), 0);
  EXPECT_EQ(PathCount(), PathEditor::kMaxPaths);
  // An existing path is still selected by name.
  PathEditor::Command("path p0");
  EXPECT_EQ(messages.Last(), "P0 selected as current path.");
}

// Each path is saved as a POINT_ line holding its first point, or (0,0,0) when it is empty,
// followed by a PATH_ header with the point count after // and one indented line per point.
TEST_F(PathEditorTest, SaveAndLoadRoundTrip) {
  PathEditor::Command("path alpha");
  PathEditor::AddPoint(1, -2, 3);
  PathEditor::AddPoint(-400000, 5, 60);
  PathEditor::Command("path empty");
  ASSERT_TRUE(PathEditor::Command("psave route1"));
  EXPECT_EQ(messages.Last(), "Path file route1.PTH saved.");
  const auto text = platform::readWholeFile("route1.PTH");
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()),
            "point POINT_ALPHA = (1,-2,3)\npath PATH_ALPHA = // 2\n    (1,-2,3)\n    (-400000,5,60)\n"
            "point POINT_EMPTY = (0,0,0)\npath PATH_EMPTY = // 0\n");
  PathEditor::Command("preset");
  EXPECT_EQ(PathCount(), 0);
  PathEditor::Command("pload route1");
  EXPECT_EQ(messages.Last(), "Path file route1.PTH loaded.");
  // The file is found again despite the different case; loading it twice adds both paths twice, 2
  // + 2 = 4, with the prefixes stripped from their names.
  PathEditor::Command("pload ROUTE1");
  ASSERT_EQ(PathCount(), 4);
  const EditorPath* a = PathEditor::Paths()->head();
  EXPECT_EQ(a->name, "ALPHA");
  ASSERT_EQ(a->Count(), 2);
  EXPECT_TRUE(Same(a->points[0], {1, -2, 3}));
  EXPECT_TRUE(Same(a->points[1], {-400000, 5, 60}));
  PathEditor::Command("pload nothing");
  EXPECT_EQ(messages.Last(), "Path file nothing.PTH not found.");
}

// The x in PATH_B's second point drops block B and stops the load before PATH_C, so only A is
// added and the result is 1.
TEST_F(PathEditorTest, ABadPointEndsTheLoadAndDropsOnlyItsBlock) {
  EXPECT_EQ(PathEditor::LoadText("path PATH_A = // 1\n (1,2,3)\npath PATH_B = // 3\n (4,5,6)\n (7,x,9)\n"
                                 "path PATH_C = // 1\n (1,1,1)\n"),
            1);
  ASSERT_EQ(PathCount(), 1);
  EXPECT_EQ(PathEditor::Paths()->head()->name, "A");
  // A count far beyond what follows sizes nothing; 700 points keep 600.
  std::string many = "path PATH_M = // 700\n";
  for (int i = 0; i < 700; ++i) many += "(" + std::to_string(i) + ",0,0)\n";
  EXPECT_EQ(PathEditor::LoadText(many), 1);
  EXPECT_EQ(PathEditor::Paths()->tail()->Count(), 600);
  // A declared count of two billion, or a coordinate too large for 32 bits, loads nothing. Only A
  // and M remain.
  EXPECT_EQ(PathEditor::LoadText("path PATH_H = // 2000000000\n(1,2,3)\n"), 0);
  EXPECT_EQ(PathEditor::LoadText("path PATH_O = // 1\n(99999999999,2,3)\n"), 0);
  EXPECT_EQ(PathCount(), 2);
}

// Parent references, either separator, a drive prefix and a 64-character name are each answered
// with a usage line; the command still returns true.
TEST_F(PathEditorTest, UnsafeFileNamesWriteNothing) {
  PathEditor::Command("path alpha");
  const std::string longName(64, 'a');
  for (const std::string& name : {std::string("../route1"), std::string("sub/route1"), std::string("sub\\route1"),
                                  std::string("c:route1"), longName}) {
    messages.lines.clear();
    EXPECT_TRUE(PathEditor::Command(("psave " + name).c_str()));
    EXPECT_EQ(messages.Last(), "Usage: psave <pathname>") << name;
    EXPECT_TRUE(PathEditor::Command(("pload " + name).c_str()));
    EXPECT_EQ(messages.Last(), "Usage: pload <pathname>") << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "route1.PTH"));
  // A 63-character name is accepted and written.
  EXPECT_TRUE(PathEditor::Command(("psave " + std::string(63, 'a')).c_str()));
  EXPECT_FALSE(std::filesystem::is_empty(dir.path()));
}

// The selected path at the viewer is not a candidate, and EMPTY has no points; NEAR at 100 beats
// FAR at 9000.
TEST_F(PathEditorTest, NearestSelectsTheClosestOtherPath) {
  PathEditor::Command("path far");
  PathEditor::AddPoint(9000, 0, 0);
  PathEditor::Command("path empty");
  PathEditor::Command("path near");
  PathEditor::AddPoint(100, 0, 0);
  PathEditor::Command("path current");
  PathEditor::AddPoint(0, 0, 0);
  PathEditor::SetViewer({0, 0, 0});
  PathEditor::Command("pnear");
  EXPECT_EQ(PathEditor::Selected()->name, "NEAR");
  EXPECT_EQ(messages.Last(), "Selected path NEAR");
}

// After 15 updates the value is near 4.8, and the 16th lands exactly on 5 and stays there. Going
// back to 0 also takes 16 updates and never goes below 0.
TEST(ValueRampTest, ZeroToFiveInSixteenUpdates) {
  ValueRamp ramp;
  ramp.SetTarget(5.0f);
  for (int i = 0; i < 15; ++i) {
    ramp.Update();
    EXPECT_LT(ramp.Value(), 5.0f);
  }
  EXPECT_NEAR(ramp.Value(), 4.8f, 1e-4);
  ramp.Update();
  EXPECT_EQ(ramp.Value(), 5.0f);
  ramp.Update();
  EXPECT_EQ(ramp.Value(), 5.0f);
  ramp.SetTarget(0.0f);
  int updates = 0;
  while (ramp.Value() != 0.0f && updates < 100) {
    ramp.Update();
    EXPECT_GE(ramp.Value(), 0.0f);
    ++updates;
  }
  EXPECT_EQ(updates, 16);
}

}  // namespace
