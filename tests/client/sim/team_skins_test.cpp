// Team skins: one model drawn for two teams takes each team's skin on its
// skinned polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/obj3d/object3d.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/sim/render_assets.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

// Converts the writers' byte output to the string form that TempDir::write takes.
std::string text(const std::vector<uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

class TeamSkinsTest : public ::testing::Test {
 protected:
  // SetUp builds the sin/cos tables and sends drawing to a recording renderer, then writes a
  // texture file and a box model into the temporary directory.
  void SetUp() override {
    SinCosTables::Build();
    SetRendererForTest(&renderer_);
    std::vector<aw::Tx3Texture> textures;
    uint32_t seed = 1;
    // The seed grows with each texture, so every picture differs and each skin selects a different
    // texture.
    for (const char* name : {"WALL", "SKIN000", "SKIN001", "SKIN002"}) {
      aw::Tx3Texture t;
      t.name = name;
      t.picture = aw::patternPicture(16, 16, seed++);
      textures.push_back(t);
    }
    dir_.write("SKINS.TX3", text(aw::writeTx3(textures)));
    // A box whose every face is skinned (number 240: skin slot 0), walled
    // where no skin is given.
    std::vector<std::string> names(240, "");
    // Only index 239 is named, WALL.
    names[239] = "WALL";
    dir_.write("skintank.3DB",
               text(aw::write3db(aw::boxMesh(-100, -100, -100, 100, 100, 100, 240, names))));
  }
  void TearDown() override {
    // TearDown shuts the pipe down before dropping the render assets and textures, then detaches
    // the recording renderer last.
    RenderPipe::Shutdown();
    ForgetRenderAssets();
    InstallRenderAssets(false);
    TextureDb::FreeAll();
    SetRendererForTest(nullptr);
  }

  // The textures the frame selects drawing the model with the skin, at a
  // distance ahead and behind (one of them is in view).
  std::vector<std::string> texturesDrawn(Object3D* model, int32_t skin) {
    // The camera sits at the origin with no rotation; inverting it makes the view transform each
    // model placement is composed with.
    Transform camera;
    camera.SetPosition(0, 0, 0);
    camera.SetRotation(0, 0, 0);
    camera.Invert();
    renderer_.calls.clear();
    RenderPipe::BeginFrame();
    // The model is drawn 3000 ahead and 3000 behind, and only the calls the frame records are
    // inspected.
    for (int32_t z : {3000, -3000}) {
      Transform at;
      at.SetPosition(0, 0, z);
      at.SetRotation(0, 0, 0);
      at.Compose(camera);
      DrawObject(model, at, skin);
    }
    RenderPipe::EndFrame(false, RenderPipe::kKindMain);
    std::vector<std::string> selected;
    // rfind with position 0 is a prefix test, so only calls that begin with SelectTexture are
    // kept, in call order.
    for (const std::string& call : renderer_.calls)
      if (call.rfind("SelectTexture", 0) == 0) selected.push_back(call);
    return selected;
  }

  test_support::TempDir dir_;
  RecordingRenderer renderer_;
};

TEST_F(TeamSkinsTest, TwoTeamsTanksDifferByTheirSkins) {
  slb_writer::ScopedResources resources(dir_.str());
  InstallRenderAssets(true);
  TextureDb::Init();
  // The test stops here if the texture database written in SetUp cannot be loaded.
  ASSERT_TRUE(LoadTextureDatabase("skins", 1, 1));
  RenderPipe::Init();
  Object3D* tank = LoadObject("skintank");
  ASSERT_NE(tank, nullptr);
  const std::vector<std::string> plain = texturesDrawn(tank, 0);
  const std::vector<std::string> team1 = texturesDrawn(tank, 1);
  const std::vector<std::string> team2 = texturesDrawn(tank, 2);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(team1.empty());
  ASSERT_FALSE(team2.empty());
  // The two team skins select different textures, and both differ from the unskinned draw.
  EXPECT_NE(team1, team2);
  EXPECT_NE(team1, plain);
  EXPECT_NE(team2, plain);
  // A skin past the texture's frames is plain.
  EXPECT_EQ(texturesDrawn(tank, 3), plain);
}

TEST_F(TeamSkinsTest, AModelLoadedAtTwoScalesKeepsEach) {
  slb_writer::ScopedResources resources(dir_.str());
  InstallRenderAssets(true);
  TextureDb::Init();
  ASSERT_TRUE(LoadTextureDatabase("skins", 1, 1));
  // The first load at the default scale is cached; the scale applies only while it is set, so it
  // is restored to 1 right after the doubled load.
  Object3D* plain = LoadObject("skintank");
  Object3D::SetLoadScale(2.0f);
  Object3D* doubled = LoadObject("skintank");
  Object3D::SetLoadScale(1.0f);
  // A load at a different scale gives a separate object instead of the cached one.
  ASSERT_NE(plain, doubled);
  // Loading again at scale 1 returns the first object, so each scale keeps its own cached copy.
  EXPECT_EQ(LoadObject("skintank"), plain);
  // The fourth extent of the doubled model is exactly twice the plain one's.
  EXPECT_EQ(doubled->Extents()[3], 2 * plain->Extents()[3]);
}

}  // namespace
