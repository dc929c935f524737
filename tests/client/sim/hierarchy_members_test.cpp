// The world's hierarchies load their members through the mesh instances: a
// member whose mesh is missing is the mesh loader's fatal error, not a
// member quietly left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/obj3d/hierarchy.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/render_assets.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

// Each message the fatal hook receives, joined as short text, detail, source and line, so it can
// be compared with one expected string.
std::vector<std::string> gFatal;

// Turns the writer's bytes into a string for TempDir::write.
std::string text(const std::vector<uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

TEST(HierarchyMembers, AMemberWithoutItsMeshIsTheMeshLoadersFatalError) {
  SinCosTables::Build();
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  gFatal.clear();
  // The hook records the message instead of stopping, so loading carries on past the missing mesh
  // and its member count can be checked.
  SetRenderFatal([](const char* shortText, const char* detail, const char* source, int line) {
    gFatal.push_back(std::string(shortText) + " / " + detail + " / " + source + " " +
                     std::to_string(line));
  });
  test_support::TempDir dir;
  dir.write("hull.3DB", text(aw::write3db(aw::boxMesh(-100, -100, -100, 100, 100, 100, 1, {"WALL"}))));
  dir.write("leg.3DB", text(aw::write3db(aw::boxMesh(-20, 0, -20, 20, 300, 20, 1, {"WALL"}))));
  dir.write("walker.LST", aw::writeLst({{"hull", ""}, {"leg", ""}}));
  // broken.LST names a mesh, 'nothere', that no file in the directory provides, placed between two
  // meshes that exist.
  dir.write("broken.LST", aw::writeLst({{"hull", ""}, {"nothere", ""}, {"leg", ""}}));
  {
    // Resources are read from the temporary directory for as long as this block lasts.
    slb_writer::ScopedResources resources(dir.str());
    InstallRenderAssets(true);
    TextureDb::Init();
    EXPECT_EQ(LoadHierarchy("walker")->Count(), 2);
    EXPECT_TRUE(gFatal.empty());
    // The fatal routine here returns: the member is left out.
    EXPECT_EQ(LoadHierarchy("broken")->Count(), 2);
    EXPECT_EQ(gFatal, (std::vector<std::string>{
                          "Missing application data file. / Failed to load 3d mesh 'nothere'\n / "
                          "GameClient\\obj3d\\object 103"}));
  }
  // The global renderer, asset, texture and fatal-hook state is undone step by step, so the next
  // test starts without this test's state.
  ForgetRenderAssets();
  InstallRenderAssets(false);
  TextureDb::FreeAll();
  SetRenderFatal(nullptr);
  SetRendererForTest(nullptr);
}

}  // namespace
