/*
 * Tests CityEnvironment, which sets up a city's fog, sky and environment maps and loads its meshes
 * and data through a table of hooks. Each hook used here appends a line to gCalls or answers from
 * gFogSetting and gSkySetting, so the tests compare the hook calls and the resulting State with
 * expected ones. Meshes and textures are written as files into the fixture's directory and exposed
 * through ScopedResources before a load. SetUp builds the sine tables and the render pipe and
 * frees any city left over, so each test starts with nothing loaded.
 */
#include "client/render/city_environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/sin_cos_tables.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

// Globals, because the hook lambdas capture nothing and still have to reach them; SetUp clears the
// list and resets both settings.
std::vector<std::string> gCalls;
int32_t gFogSetting = 1;
int32_t gSkySetting = 1;

CityEnvironment::Hooks recordingHooks() {
  CityEnvironment::Hooks h;
  h.setting = [](const char* name) {
    const std::string n = name;
    // Only Fog and skydome are steered by the tests; every other setting reads 2.
    return n == "Fog" ? gFogSetting : n == "skydome" ? gSkySetting : 2;
  };
  h.enableFog = [](int32_t on) { gCalls.push_back("enableFog " + std::to_string(on)); };
  h.setFog = [](uint32_t c) {
    char t[32];
    std::snprintf(t, sizeof t, "setFog %06X", c);
    gCalls.push_back(t);
  };
  h.setLightColour = [](uint32_t) {};
  // A name starting with '3' maps to 3 and any other to 1, so envMapTexture shows which kind of
  // name was asked for.
  h.findTexture = [](const char* name) { return name[0] == '3' ? 3 : 1; };
  h.worldEnvironment = [](int32_t a, int32_t, int32_t, int32_t, int32_t) {
    gCalls.push_back("world " + std::to_string(a));
  };
  h.createElevator = [](int32_t type, int32_t, int32_t, int32_t, int32_t, int32_t) {
    gCalls.push_back("elevator " + std::to_string(type));
    return 1;
  };
  h.loadGlows = [](const char* name) { gCalls.push_back(std::string("glows ") + name); };
  h.loadGround = [](int32_t city, Object3D&) { gCalls.push_back("ground " + std::to_string(city)); };
  h.loadVisibility = [](const char* name, Object3D&) {
    gCalls.push_back(std::string("visibility ") + name);
  };
  h.loadNavigation = [](const char* name) { gCalls.push_back(std::string("navigation ") + name); };
  h.loadBuildings = [](const char* name) { gCalls.push_back(std::string("buildings ") + name); };
  // Records from.x and to.z as whole numbers, which is what the runway test compares.
  h.makeRunwayLights = [](const CityEnvironment::Point& from, const CityEnvironment::Point& to) {
    gCalls.push_back("runway " + std::to_string(int(from.x)) + " " + std::to_string(int(to.z)));
  };
  h.updateVisibility = [](int32_t x, int32_t y, int32_t z) {
    gCalls.push_back("row " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
  };
  h.resetVisibility = [] { gCalls.push_back("reset"); };
  return h;
}

class CityEnvironmentTest : public ::testing::Test, public obj3d_test::RenderFixture {
 protected:
  void SetUp() override {
    SinCosTables::Build();
    RenderPipe::Init();
    gCalls.clear();
    gFogSetting = 1;
    gSkySetting = 1;
    CityEnvironment::Free();
  }
  void TearDown() override {
    CityEnvironment::Free();
    RenderPipe::Shutdown();
  }
  // Writes a cube from -half to half on every axis, named WALL, as the .3DB file for name.
  void writeBox(const std::string& name, float half) {
    aw::Mesh3db m = aw::boxMesh(-half, -half, -half, half, half, half, 1, {"WALL"});
    dir.write(name + ".3DB", obj3d_test::text(aw::write3db(m)));
  }
};

TEST_F(CityEnvironmentTest, HeightLimitsAndColours) {
  // City 20 accepts heights from -9600 down to -58000 inclusive; one unit past either end fails.
  EXPECT_FALSE(CityEnvironment::CityHeightInBounds(20, -9599));
  EXPECT_TRUE(CityEnvironment::CityHeightInBounds(20, -9600));
  EXPECT_TRUE(CityEnvironment::CityHeightInBounds(20, -58000));
  EXPECT_FALSE(CityEnvironment::CityHeightInBounds(20, -58001));
  // Only these points are checked: city 3 refuses -13001, city 14 accepts -20000 and city 7
  // accepts -999999.
  EXPECT_FALSE(CityEnvironment::CityHeightInBounds(3, -13001));
  EXPECT_TRUE(CityEnvironment::CityHeightInBounds(14, -20000));
  EXPECT_TRUE(CityEnvironment::CityHeightInBounds(7, -999999));
  CityEnvironment::ColourArgb c;
  // Channels are clamped to 0..255, so 300 becomes FF and -5 becomes 0; with the last argument 0
  // the packed value is 0x00FF000A, and the float channels hold the clamped values.
  c.Set(300, -5, 10, 0);
  EXPECT_EQ(c.packed, 0x00FF000Au);
  EXPECT_EQ(c.r, 255.0f);
  EXPECT_EQ(c.g, 0.0f);
}

TEST_F(CityEnvironmentTest, EnvironmentRowsThroughTheHooks) {
  // With the Fog setting on, environments 4 and 9 still call enableFog 0, and the second world
  // call with -64 appears in exactly the cases where useAltSky is set.
  const struct {
    int32_t city;
    bool fogOn;
    int32_t environment;
    bool sky;
    bool altSky;
    std::vector<std::string> calls;
  } cases[] = {
      {7, true, 8, true, true, {"world 0", "enableFog 1", "world -64", "setFog 454D5B"}},
      {7, false, 8, true, true, {"world 0", "enableFog 0", "world -64", "setFog 454D5B"}},
      {1, true, 4, true, false, {"world 0", "enableFog 0", "setFog 000000"}},
      {21, true, 3, false, false, {"world 0", "enableFog 1", "setFog 1E1C28"}},
      {14, true, 1, false, false, {"world 0", "enableFog 1", "setFog 152D15"}},
      {24, true, 1, false, false, {"world 0", "enableFog 1", "setFog 152D15"}},
      {2, true, 9, true, true, {"world 0", "enableFog 0", "world -64", "setFog 2E5671"}},
  };
  const CityEnvironment::Hooks hooks = recordingHooks();
  for (const auto& c : cases) {
    gCalls.clear();
    gFogSetting = c.fogOn ? 1 : 0;
    // State goes back to its defaults each round, so no flag from an earlier case carries over.
    CityEnvironment::State() = {};
    CityEnvironment::State().city = c.city;
    CityEnvironment::State().environment = c.environment;
    EXPECT_TRUE(CityEnvironment::SetupEnvMaps(hooks));
    EXPECT_EQ(gCalls, c.calls) << c.city;
    EXPECT_EQ(CityEnvironment::State().skyShown, c.sky) << c.city;
    EXPECT_EQ(CityEnvironment::State().useAltSky, c.altSky) << c.city;
  }
  // Environment 7 keeps its colour with fog off; the map of environment 2
  // is "3env" and sets flag B.
  gFogSetting = 0;
  // Environment 7 sets its fog colour even with fog off, and enableFog 0 is the second call.
  CityEnvironment::State().city = 30;
  CityEnvironment::State().environment = 7;
  gCalls.clear();
  CityEnvironment::SetupEnvMaps(hooks);
  EXPECT_EQ(gCalls.back(), "setFog 1E2E4A");
  EXPECT_EQ(gCalls[1], "enableFog 0");
  // The city stays 30 from the step above; only the environment changes.
  CityEnvironment::State().environment = 2;
  CityEnvironment::SetupEnvMaps(hooks);
  EXPECT_TRUE(CityEnvironment::State().flagB);
  EXPECT_EQ(CityEnvironment::State().envMapTexture, 3);
  // With empty hooks, SetupEnvMaps fails instead of calling through them.
  EXPECT_FALSE(CityEnvironment::SetupEnvMaps({}));
}

TEST_F(CityEnvironmentTest, CityLoadWithCanopiesAndTooFewPoints) {
  // city14 and the two sky meshes, three zz14 canopy meshes, and city9 for the second load.
  for (const char* name : {"city14", "skydome", "newsky", "zz14a", "zz14b", "zz14c", "city9"})
    writeBox(name, 100);
  slb_writer::ScopedResources resources(dir.str());
  const CityEnvironment::Hooks hooks = recordingHooks();
  // City 14 loads with environment 1 and selector 1, its sky hidden and all three canopies
  // present.
  EXPECT_TRUE(CityEnvironment::Load(14, hooks));
  EXPECT_EQ(CityEnvironment::State().environment, 1);
  EXPECT_EQ(CityEnvironment::State().selector, 1);
  EXPECT_FALSE(CityEnvironment::State().skyShown);
  for (int i = 0; i < 3; ++i) EXPECT_NE(CityEnvironment::Canopy(i), nullptr);
  // A box has no attachment points: city 9's platforms are not made.
  gCalls.clear();
  // Loading city 9 replaces city 14: the canopies are gone and the sky is shown.
  EXPECT_TRUE(CityEnvironment::Load(9, hooks));
  EXPECT_EQ(CityEnvironment::PointCount(), 0);
  for (const std::string& call : gCalls) EXPECT_EQ(call.find("elevator"), std::string::npos);
  EXPECT_EQ(CityEnvironment::Canopy(0), nullptr);
  EXPECT_TRUE(CityEnvironment::State().skyShown);

}

TEST_F(CityEnvironmentTest, TheLoadsFollowTheMeshesInOrderAndCity23LaysItsRunways) {
  // Only the meshes city 23 needs are written; its data loads reach the hooks by name.
  for (const char* name : {"city23", "skydome", "newsky"}) writeBox(name, 100);
  slb_writer::ScopedResources resources(dir.str());
  EXPECT_TRUE(CityEnvironment::Load(23, recordingHooks()));
  std::vector<std::string> loads, runways;
  // Keeps the runway calls and the calls naming city23 or the ground, in the order they arrived.
  for (const std::string& call : gCalls) {
    if (call.starts_with("runway")) runways.push_back(call);
    else if (call.find("city23") != std::string::npos || call.starts_with("ground")) loads.push_back(call);
  }
  EXPECT_EQ(loads, (std::vector<std::string>{"glows city23", "ground 23", "visibility city23",
                                             "navigation city23", "buildings city23"}));
  // Three runway light strips, each shown by its from.x and to.z.
  EXPECT_EQ(runways, (std::vector<std::string>{"runway -66228 71537", "runway -73988 -17266",
                                               "runway 71447 -11048"}));
  EXPECT_EQ(CityEnvironment::State().environment, 4);
}

// Every frame hands the camera to the visibility zones; a change of the
// viewed object first makes them look the camera's zone up again.
TEST_F(CityEnvironmentTest, DrawAsksForTheCamerasRowAndResetsOnAnotherView) {
  // The first Draw also begins with a reset, since no object was viewed before it.
  for (const char* name : {"city7", "skydome", "newsky"}) writeBox(name, 100);
  slb_writer::ScopedResources resources(dir.str());
  EXPECT_TRUE(CityEnvironment::Load(7, recordingHooks()));
  gCalls.clear();
  Transform camera;
  CityEnvironment::DrawOptions options;
  options.viewedObject = 5;
  RenderPipe::BeginFrame();
  // The three numbers after the camera arrive unchanged as the row call's arguments.
  CityEnvironment::Draw(camera, 10, -640, 20, options);
  CityEnvironment::Draw(camera, 11, -640, 20, options);
  options.viewedObject = 6;
  CityEnvironment::Draw(camera, 12, -640, 20, options);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"reset", "row 10 -640 20", "row 11 -640 20", "reset",
                                              "row 12 -640 20"}));
}

// The sky is drawn in its current variant: the sky texture that many places
// on in the databases, as long as that many follow it; the city after it
// keeps its own textures.
TEST_F(CityEnvironmentTest, TheSkyIsDrawnInItsVariant) {
  // Each texture its own size, so the upload names the one drawn.
  auto texture = [](const char* name, int32_t w, int32_t h) {
    aw::Tx3Texture t;
    t.name = name;
    t.format = aw::ImageFormat::Pcx;
    t.picture = aw::patternPicture(w, h, 1);
    return t;
  };
  // One database holds the base sky, its three variants and the city's wall texture.
  dir.write("CITY.TX3", obj3d_test::text(aw::writeTx3(
                            {texture("SKY", 8, 8), texture("SKYV1", 16, 8), texture("SKYV2", 8, 16),
                             texture("SKYV3", 16, 16), texture("WALL", 32, 32)})));
  // A sky box seen from inside: every face turned inwards.
  // Polygons numbered from 200 are drawn; the number names the material.
  aw::Mesh3db sky;
  sky.names.assign(200, "SKY");
  const float h = 5000;
  int32_t v[8];
  // Bits 0, 1 and 2 of i choose the sign of x, y and z, giving the eight corners of a cube of half
  // size 5000.
  for (int i = 0; i < 8; ++i) v[i] = sky.addVertex(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
  for (const auto& f : {std::initializer_list<int32_t>{v[0], v[1], v[3], v[2]},
                        {v[4], v[6], v[7], v[5]},
                        {v[0], v[4], v[5], v[1]},
                        {v[2], v[3], v[7], v[6]},
                        {v[0], v[2], v[6], v[4]},
                        {v[1], v[5], v[7], v[3]}})
    sky.addFace(200, f);
  sky.fitBounds();
  // Environment 8 draws the alternative sky.
  dir.write("newsky.3DB", obj3d_test::text(aw::write3db(sky)));
  writeBox("skydome", 100);
  // The city box lies between z 300 and 500 and its faces name WALL, so it draws the 32x32 texture
  // after the sky.
  aw::Mesh3db city =
      aw::boxMesh(-100, -100, 300, 100, 100, 500, 200, std::vector<std::string>(200, "WALL"));
  dir.write("city7.3DB", obj3d_test::text(aw::write3db(city)));
  slb_writer::ScopedResources resources(dir.str());
  // The texture database is emptied and reloaded from the directory just written before the city
  // is loaded.
  TextureDb::FreeAll();
  TextureDb::Init();
  ASSERT_TRUE(TextureDb::Load("city", 1, 1));
  ASSERT_TRUE(CityEnvironment::Load(7, recordingHooks()));  // environment 8: variant 2

  // A value outside every variant tried, meaning the draw goes ahead without calling
  // SetSkyVariant.
  constexpr int32_t kAsLoaded = INT32_MIN;
  auto drawnSizes = [&](int32_t variant) {
    if (variant != kAsLoaded) CityEnvironment::SetSkyVariant(variant);
    // Reloading the textures before every draw makes each draw upload its textures again, so the
    // CreateTexture calls show which ones it used.
    TextureDb::FreeAll();
    TextureDb::Init();
    TextureDb::Load("city", 1, 1);
    renderer.calls.clear();
    Transform camera;
    camera.Invert();
    RenderPipe::SetCameraPos(0, 0, 0);
    CityEnvironment::DrawOptions options;
    RenderPipe::BeginFrame();
    CityEnvironment::Draw(camera, 0, 0, 0, options);
    RenderPipe::EndFrame(false, 0);
    std::vector<std::string> sizes;
    for (const std::string& c : renderer.calls)
      if (c.rfind("CreateTexture", 0) == 0) sizes.push_back(c.substr(14, c.find(' ', 14) - 14));
    return sizes;
  };
  struct Case {
    int32_t variant;
    const char* sky;
  };
  // As loaded, environment 8 gives variant 2 (8x16); 0 to 3 pick SKY, SKYV1, SKYV2 and SKYV3,
  // while 5 and -7 fall back to the base SKY, and the wall's 32x32 after each shows the city
  // keeping its own texture.
  for (const Case& c : {Case{kAsLoaded, "8x16"}, Case{3, "16x16"}, Case{0, "8x8"}, Case{1, "16x8"},
                        Case{5, "8x8"}, Case{2, "8x16"}, Case{-7, "8x8"}}) {
    SCOPED_TRACE(c.variant);
    EXPECT_EQ(drawnSizes(c.variant), (std::vector<std::string>{c.sky, "32x32"}));
  }
  // Frees the textures so the next test starts without them.
  TextureDb::FreeAll();
}

}  // namespace
