/*
 * Builds asset files in memory with the asset_writers helpers, writes them to a temporary
 * directory and runs tx3tool and meshtool on them. It checks exit codes, printed text and the
 * files produced. The octree test also parses the same mesh bytes in-process with Model, Mesh and
 * Octree. This checks the tool's CITY.OCT against the library's own reading and writing of the
 * tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "client/render/obj3d/octree.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"

namespace aw = asset_writers;

namespace {

std::string text(const std::vector<uint8_t>& b) {
  // Turns bytes into a std::string for TempDir::write.
  return std::string(b.begin(), b.end());
}

// Runs a tool with its standard output in out.txt.
test_support::RunResult tool(const test_support::TempDir& dir, const std::string& command) {
  // The command is joined to binDir() as one path string, and sh then splits the program from its
  // arguments at the blanks.
  return test_support::runProgram("/bin/sh", {"-c", (test_support::binDir() / command).string() + " > out.txt"},
                                  dir.path(), {});
}

TEST(AssetToolsE2e, ListsAndRefusesTextureDatabases) {
  test_support::TempDir dir;
  std::vector<aw::Tx3Texture> t(2);
  t[0].name = "WALL";
  t[0].linked = "DETAIL";
  t[0].picture = aw::patternPicture(16, 8, 1);
  t[1].name = "SIXTEENCHARSLONG";
  t[1].format = aw::ImageFormat::Gif;
  t[1].picture = aw::patternPicture(4, 4, 2);
  dir.write("GOOD.TX3", text(aw::writeTx3(t)));
  dir.write("OLD.TX3", text(aw::writeTx3(t, 102)));
  // OLD.TX3 and CUT.TX3 are written with different extra arguments to writeTx3, and both must be
  // refused.
  dir.write("CUT.TX3", text(aw::writeTx3(t, 103, 90)));
  const auto ok = tool(dir, "tx3tool list GOOD.TX3");
  ASSERT_EQ(ok.exitCode, 0) << ok.stderrText;
  // Each row gives the index, the name, the linked name (or - when none), the width, the height
  // and the format; the first texture's format is left unset and lists as PCX.
  EXPECT_EQ(test_support::readText(dir / "out.txt"),
            "0 WALL DETAIL 16 8 PCX\n1 SIXTEENCHARSLONG - 4 4 GIF\n");
  for (const char* bad : {"OLD.TX3", "CUT.TX3", "NONE.TX3"}) {
    const auto run = tool(dir, std::string("tx3tool list ") + bad);
    EXPECT_EQ(run.exitCode, 1) << bad;
    // Each refusal, the missing NONE.TX3 included, prints exactly one line of error.
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
  }
}

TEST(AssetToolsE2e, MeshInfoAndOctreeFiles) {
  test_support::TempDir dir;
  aw::Mesh3db box = aw::boxMesh(0, 0, 0, 10, 10, 10, 300, {"A"});
  aw::addMarker(box, 105, 0, 0, 0);
  dir.write("BOX.3DB", text(aw::write3db(box)));
  // Vertex index 99 lies beyond the 11 vertices the info line reports, so BAD.3DB must be
  // rejected.
  box.faces[0].vertex[2] = 99;
  dir.write("BAD.3DB", text(aw::write3db(box)));
  const auto info = tool(dir, "meshtool info BOX.3DB");
  ASSERT_EQ(info.exitCode, 0) << info.stderrText;
  const std::string out = test_support::readText(dir / "out.txt");
  EXPECT_EQ(out.substr(0, out.find('\n')), "faces 7 vertices 11 polygons 7");
  // The seven faces split by flag: one carries 0x1 and six carry 0x100.
  EXPECT_NE(out.find("flag 0x1 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("flag 0x100 6\n"), std::string::npos) << out;
  const auto bad = tool(dir, "meshtool info BAD.3DB");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(std::count(bad.stderrText.begin(), bad.stderrText.end(), '\n'), 1);

  // A city big enough to split: the tool writes CITY.OCT, which reads back
  // to the same tree.
  aw::Mesh3db city;
  // Builds 400 triangles on a 20 by 20 grid spaced 1000 units apart, enough for the tree to split
  // into more than one leaf.
  for (int32_t i = 0; i < 400; ++i) {
    const float x = float(i % 20) * 1000, z = float(i / 20) * 1000;
    const int32_t a = city.addVertex(x, 0, z), b = city.addVertex(x + 500, 0, z),
                  c = city.addVertex(x, 300, z + 500);
    city.addFace(300, {a, b, c});
  }
  city.fitBounds();
  const std::vector<uint8_t> cityBytes = aw::write3db(city);
  dir.write("CITY.3DB", text(cityBytes));
  // The lower-case name city still yields CITY.OCT beside CITY.3DB.
  const auto oct = tool(dir, "meshtool oct city");
  ASSERT_EQ(oct.exitCode, 0) << oct.stderrText;
  const auto stored = platform::readWholeFile((dir / "CITY.OCT").string());
  ASSERT_TRUE(stored);
  Model model;
  ASSERT_TRUE(model.Parse3DB(cityBytes));
  auto mesh = Mesh::FromModel(model);
  Octree tree;
  std::string fault;
  ASSERT_TRUE(tree.Read(*mesh, *stored, &fault)) << fault;
  EXPECT_GT(tree.LeafCount(), 1);
  // Writing the tree read back from CITY.OCT must reproduce the file byte for byte.
  EXPECT_EQ(tree.Write(), *stored);
  const std::string printed = test_support::readText(dir / "out.txt");
  EXPECT_NE(printed.find("Building new octree.\n"), std::string::npos);
  EXPECT_NE(printed.find(std::to_string(tree.LeafCount()) + " leaves\n"), std::string::npos);
  // The second run reads the file.
  ASSERT_EQ(tool(dir, "meshtool oct CITY").exitCode, 0);
  // The second run finds CITY.OCT and prints only the leaf count, without the building message.
  EXPECT_EQ(test_support::readText(dir / "out.txt"), std::to_string(tree.LeafCount()) + " leaves\n");
}

}  // namespace
