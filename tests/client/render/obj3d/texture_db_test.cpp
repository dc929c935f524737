/*
 * Tests the texture database. It covers loading .TX3 files into one global table, reading images
 * into device textures the first time they are selected, links, lookups, animation frame counts,
 * the pool of placeholder surfaces made by Init, device resets and binding textures to mesh
 * polygons. A host built from the globals below supplies the high-resolution choice, the city
 * number and a message sink. The fixture's recording renderer shows every create, select, release
 * and draw call, and fatal paths throw Fatal.
 */
#include "client/render/obj3d/texture_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/screen_image.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;
using obj3d_test::Fatal;
using obj3d_test::text;

namespace {

// Globals, because the host callbacks are captureless lambdas; every test's SetUp resets them.
int32_t gHires = 1;
int32_t gCity = 0;
std::vector<std::string> gMessages;

aw::Tx3Texture texture(const std::string& name, int32_t w = 8, int32_t h = 8,
                       aw::ImageFormat format = aw::ImageFormat::Pcx) {
  aw::Tx3Texture t;
  t.name = name;
  t.format = format;
  // The picture pattern is seeded with the name's length.
  t.picture = aw::patternPicture(w, h, uint32_t(name.size()));
  return t;
}

// Keeps only the texture creation calls, in order.
std::vector<std::string> creates(const RecordingRenderer& r) {
  std::vector<std::string> out;
  for (const std::string& c : r.calls)
    if (c.rfind("CreateTexture", 0) == 0) out.push_back(c);
  return out;
}

class TextureDbTest : public ::testing::Test, public obj3d_test::RenderFixture {
 protected:
  void SetUp() override {
    gHires = 1;
    gCity = 0;
    gMessages.clear();
    TextureDbHost host;
    host.hiresTextures = [] { return gHires; };
    host.cityNumber = [] { return gCity; };
    host.message = [](const char* t) { gMessages.push_back(t); };
    TextureDb::SetHost(host);
    // Freeing after installing the host starts every test with an empty table.
    TextureDb::FreeAll();
  }
  void TearDown() override {
    TextureDb::CloseUsageLog();
    TextureDb::FreeAll();
    // Closing the usage log before freeing flushes any city log a test opened.
    TextureDb::SetHost({});
  }
  void put(const std::string& file, const std::vector<aw::Tx3Texture>& textures,
           uint32_t version = 103) {
    dir.write(file, text(aw::writeTx3(textures, version)));
  }
  // Builds the pool with a renderer that refuses at once, so that tests
  // see only their own calls.
  void initQuietly() {
    renderer.failFrom = 0;
    TextureDb::Init();
    renderer.failFrom = -1;
    renderer.calls.clear();
  }
};

TEST_F(TextureDbTest, RoundTripLinksAndLazyImages) {
  std::vector<aw::Tx3Texture> t = {texture("Wall01", 16, 8), texture("detail", 8, 8, aw::ImageFormat::Gif),
                                   texture("GRASS", 4, 4, aw::ImageFormat::Lbm)};
  t[0].linked = "DETAIL";
  t[0].value = 4.5f;
  t[0].flags = 3;
  // The record width stored in the file is ignored; width and height come from the decoded image.
  t[1].recordWidth = 99;  // the decoded size wins
  put("GAME.TX3", t);
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  ASSERT_TRUE(TextureDb::Load("game", 1, 15));
  ASSERT_EQ(TextureDb::Count(), 3);
  const TextureRecord* r = TextureDb::Record(0);
  EXPECT_STREQ(r->name, "Wall01");
  EXPECT_STREQ(r->linkedName, "DETAIL");
  // File flags 3 read back as remap 3 and flip 1; creationFlags is Load's third argument, and
  // handle stays -1 until the texture is first selected.
  EXPECT_EQ(r->remap, 3);
  EXPECT_EQ(r->flip, 1);
  EXPECT_EQ(r->creationFlags, 15);
  EXPECT_EQ(r->handle, -1);
  EXPECT_EQ(r->width, 16u);
  EXPECT_EQ(r->height, 8u);

  TextureDb::Relink();
  float value = 0;
  // After Relink, a texture linked by name returns 1 and its value. An unlinked texture returns 0,
  // and so does an index past the table.
  EXPECT_EQ(TextureDb::GetInfo(0, &value), 1);
  EXPECT_EQ(value, 4.5f);
  EXPECT_EQ(TextureDb::GetInfo(2, &value), 0);
  EXPECT_EQ(TextureDb::GetInfo(3, &value), 0);

  int32_t w = 0, h = 0;
  bool found = false;
  // Lookup ignores case. found and the size outputs are optional, and a missing name returns 0
  // with found false.
  EXPECT_EQ(TextureDb::Find("grass", nullptr, &w, &h, &found), 2);
  EXPECT_TRUE(found);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(TextureDb::Find("nothing", nullptr, nullptr, nullptr, &found), 0);
  EXPECT_FALSE(found);

  // Images are read on first selection only, at their decoded size.
  EXPECT_EQ(TextureDb::SelectD3D(1), 0);
  EXPECT_EQ(TextureDb::SelectD3D(1), 0);
  EXPECT_EQ(TextureDb::SelectD3D(0), 1);
  EXPECT_EQ(creates(renderer),
            (std::vector<std::string>{"CreateTexture 8x8 15 0 0", "CreateTexture 16x8 15 0 0"}));
  EXPECT_EQ(TextureDb::Record(1)->width, 8u);
  // 768 bytes make 256 RGB entries; the last entry must be set.
  uint8_t palette[768] = {};
  TextureDb::GetPalette(palette, 1);
  EXPECT_EQ(std::memcmp(palette, TextureDb::Record(1)->palette, 768), 0);
  EXPECT_NE(palette[3 * 255], 0);

  // -1 and other indices outside the table select no texture.
  renderer.calls.clear();
  // An index outside the table returns -1 but still passes a select through to the renderer.
  EXPECT_EQ(TextureDb::SelectD3D(-1), -1);
  EXPECT_EQ(TextureDb::SelectGlide(7), -1);
  EXPECT_EQ(renderer.calls, (std::vector<std::string>{"SelectTexture -1", "SelectTexture 7"}));

  TextureDb::Report("wall", 1);
  TextureDb::Report("none", 77);
  // Each message gives the label, the index, and the texture name, or noname when the index is not
  // in the table.
  EXPECT_EQ(gMessages, (std::vector<std::string>{"wall (1)(Wall01)\n", "none (77)(noname)\n"}));

  // A device reset gives back the two images it made and reads them again;
  // a second reset gives back the pool the first one built as well.
  renderer.calls.clear();
  // A reset releases device textures newest first, then rebuilds the pool.
  TextureDb::ResetSurfaces();
  auto releases = [&] {
    std::vector<std::string> out;
    for (const std::string& c : renderer.calls)
      if (c.rfind("ReleaseTexture", 0) == 0) out.push_back(c);
    return out;
  };
  EXPECT_EQ(releases(), (std::vector<std::string>{"ReleaseTexture 1", "ReleaseTexture 0"}));
  const size_t pool = creates(renderer).size();
  ASSERT_GT(pool, 0u);
  renderer.calls.clear();
  TextureDb::SelectD3D(0);
  EXPECT_EQ(creates(renderer).size(), 1u);
  renderer.calls.clear();
  TextureDb::ResetSurfaces();
  // The second reset releases the pool built by the first reset as well as the one texture made
  // since.
  EXPECT_EQ(releases().size(), pool + 1);
}

TEST_F(TextureDbTest, LowResolutionSetAndMissingDatabases) {
  put("GAMEA.TX3", {texture("LOW")});
  put("GAME.TX3", {texture("HIGH")});
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  // With high resolution off, the set in GAMEA.TX3 is loaded in place of GAME.TX3.
  gHires = 0;
  ASSERT_TRUE(TextureDb::Load("game", 1, 1));
  EXPECT_STREQ(TextureDb::Record(0)->name, "LOW");

  gHires = 1;
  gCity = 4;
  // A missing city database returns false and sets MissingCity, whereas any other missing database
  // is fatal.
  EXPECT_FALSE(TextureDb::Load("CITY4", 1, 15));
  EXPECT_TRUE(TextureDb::MissingCity());
  try {
    TextureDb::Load("clans", 1, 1);
    FAIL() << "a missing database other than a city's ends the game";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.shortText, "Missing texture database.");
    EXPECT_EQ(f.detail, "Failed to load texture database");
  }

  // The next mesh binding logs the city's textures once.
  MeshPoly poly;
  poly.number = 1;
  poly.flags = kPolyThree;
  const char* names[] = {"LOW", "ROAD"};
  // Binding twice logs the city's texture names only once. Material 1 maps to names[0], LOW, at
  // index 0, and the log goes to CITY4.MSH with CRLF line ends.
  TextureDb::BindPolygonTexture(poly, names, 2, true);
  TextureDb::BindPolygonTexture(poly, names, 2, true);
  EXPECT_EQ(poly.texture, 0);
  EXPECT_FALSE(TextureDb::MissingCity());
  TextureDb::CloseUsageLog();
  const auto log = platform::readWholeFile("CITY4.MSH");
  ASSERT_TRUE(log);
  EXPECT_EQ(text(*log), "begin city4\r\ntexture LOW\r\ntexture ROAD\r\nend\r\n");
  platform::deleteFile("CITY4.MSH");
}

TEST_F(TextureDbTest, TheLoadingPictureIsOneWhiteQuadOfItsTexture) {
  put("LOGO.TX3", {texture("logo1"), texture("logo2")});
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  // Slot is logo2's index in the table, 1; Draw ends with one four-corner polygon.
  ScreenImage::Load("logo", "logo2");
  ASSERT_TRUE(ScreenImage::Loaded());
  EXPECT_EQ(ScreenImage::Slot(), 1);
  renderer.calls.clear();
  ScreenImage::Draw(0, 0, 639, 479);
  ASSERT_FALSE(renderer.calls.empty());
  EXPECT_EQ(renderer.calls.back().rfind("DrawPolygon 4", 0), 0u) << renderer.calls.back();
  // Past the table's end nothing is drawn.
  renderer.calls.clear();
  ScreenImage::Draw(0, 0, 639, 479, 5000);
  EXPECT_TRUE(renderer.calls.empty());

  // A database that is not there, or a texture not in it, leaves no picture
  // and the game going.
  ScreenImage::Load("nologo", "logo1");
  EXPECT_FALSE(ScreenImage::Loaded());
  ScreenImage::Load("logo", "nothing");
  EXPECT_FALSE(ScreenImage::Loaded());
  renderer.calls.clear();
  ScreenImage::Draw(0, 0, 639, 479);
  EXPECT_TRUE(renderer.calls.empty());
  ScreenImage::Reset();
}

TEST_F(TextureDbTest, VersionsAndBrokenDatabases) {
  put("OLD.TX3", {texture("A")}, 102);
  put("ODD.TX3", {texture("A")}, 99);
  dir.write("SHORT.TX3", text(aw::writeTx3({texture("A"), texture("B")}, 103, 400)));
  dir.write("TINY.TX3", "\x67");
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  // Version 99 and a one-byte file return false, version 102 is fatal, a record count larger than
  // the file holds is fatal, and the table stays empty in every case.
  EXPECT_FALSE(TextureDb::Load("odd", 1, 1));
  EXPECT_FALSE(TextureDb::Load("tiny", 1, 1));
  EXPECT_EQ(TextureDb::Count(), 0);
  try {
    TextureDb::Load("old", 1, 1);
    FAIL();
  } catch (const Fatal& f) {
    EXPECT_EQ(f.shortText, "Invalid texture database found.");
    EXPECT_EQ(f.detail, "No longer support old texture format.");
  }
  // 400 records promised, two there.
  EXPECT_THROW(TextureDb::Load("short", 1, 1), Fatal);
  EXPECT_EQ(TextureDb::Count(), 0);
}

TEST_F(TextureDbTest, TableAndFileListBounds) {
  std::vector<aw::Tx3Texture> many(700);
  for (size_t i = 0; i < many.size(); ++i) many[i] = texture("T" + std::to_string(i), 1, 1);
  put("MANY.TX3", many);
  put("ONE.TX3", {texture("ONE", 1, 1)});
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  // Each load appends its 700 records, so two loads give 1400. A third would reach 2100, past the
  // 2000 limit, and is fatal, leaving 1400.
  ASSERT_TRUE(TextureDb::Load("many", 1, 1));
  ASSERT_TRUE(TextureDb::Load("many", 1, 1));
  EXPECT_THROW(TextureDb::Load("many", 1, 1), Fatal);  // 2100 > 2000
  EXPECT_EQ(TextureDb::Count(), 1400);
  // First equal name wins.
  EXPECT_EQ(TextureDb::Find("T5"), 5);
  TextureDb::FreeAll();
  // kTextureDatabaseFiles loads are accepted and one more is fatal.
  for (int i = 0; i < kTextureDatabaseFiles; ++i) ASSERT_TRUE(TextureDb::Load("one", 1, 1));
  EXPECT_THROW(TextureDb::Load("one", 1, 1), Fatal);
}

TEST_F(TextureDbTest, MissingImagesGetNoDeviceTexture) {
  std::vector<aw::Tx3Texture> t = {texture("JPEG", 8, 8, aw::ImageFormat::Jpg), texture("CUT"),
                                   texture("LONGNAME16CHARSX"), texture("BAD")};
  std::vector<uint8_t> bytes = aw::writeTx3(t);
  // CUT's image offset points past the end; BAD's byte count passes it.
  const size_t cutOffset = 8 + 45 + 37;
  bytes[cutOffset] = 0xF0;
  bytes[cutOffset + 1] = 0xFF;
  const size_t badImage = bytes[8 + 3 * 45 + 37] | size_t(bytes[8 + 3 * 45 + 38]) << 8;
  bytes[badImage + 6] = 0x7F;
  dir.write("GAME.TX3", text(bytes));
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  ASSERT_TRUE(TextureDb::Load("game", 0, 1));
  EXPECT_EQ(TextureDb::Find("longname16charsx"), 2);
  // The JPEG record, the cut offset and the overlong byte count each return -1 with no device
  // texture, while the 16-character name still loads and is found; only one texture is created.
  EXPECT_EQ(TextureDb::SelectD3D(0), -1);
  EXPECT_EQ(TextureDb::SelectD3D(1), -1);
  EXPECT_EQ(TextureDb::SelectD3D(3), -1);
  EXPECT_EQ(TextureDb::SelectD3D(2), 0);
  EXPECT_EQ(creates(renderer).size(), 1u);
}

TEST_F(TextureDbTest, AnimationFrameCounts) {
  std::vector<aw::Tx3Texture> t;
  for (int i = 1; i <= 8; ++i) t.push_back(texture("SMOKE00" + std::to_string(i), 1, 1));
  t.push_back(texture("SPARK001", 1, 1));
  t.push_back(texture("AB", 1, 1));
  put("ANIM.TX3", t);
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  ASSERT_TRUE(TextureDb::Load("anim", 0, 1));
  int32_t frames = 0;
  // The frame count is the run of consecutively numbered names from the one found: SMOKE001 to 008
  // gives 8, and SMOKE006 gives 3.
  EXPECT_EQ(TextureDb::Find("smoke001", &frames), 0);
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(TextureDb::Find("SMOKE006", &frames), 5);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(TextureDb::Find("SPARK001", &frames), 8);
  EXPECT_EQ(frames, 1);
  frames = -5;
  // A name too short to carry a frame number leaves frames untouched.
  TextureDb::Find("AB", &frames);  // too short to number frames
  EXPECT_EQ(frames, -5);
}

// The pool's order of placeholder textures, up to the first 64 x 64 that
// cannot be made.
TEST_F(TextureDbTest, SurfacePoolOrder) {
  struct Case {
    int32_t hires, city, failFrom;
    std::vector<std::string> expected;
  };
  // Appends n creation calls of size s with zero flags.
  auto repeat = [](std::vector<std::string>& v, int n, const std::string& s) {
    for (int i = 0; i < n; ++i) v.push_back("CreateTexture " + s + " 0 0 0");
  };
  std::vector<Case> cases;
  {
    // High resolution, no city, and creation failing from the sixteenth texture on.
    Case c{1, 0, 15, {}};
    repeat(c.expected, 1, "32x32");
    repeat(c.expected, 3, "256x256");
    repeat(c.expected, 5, "128x128");
    repeat(c.expected, 4, "256x256");
    // Rounds: 128 and 64, 128, 128 and 64 (the 16th texture fails).
    repeat(c.expected, 1, "128x128");
    repeat(c.expected, 1, "64x64");
    repeat(c.expected, 1, "128x128");
    repeat(c.expected, 1, "128x128");
    repeat(c.expected, 1, "64x64");
    cases.push_back(c);
  }
  {
    // Low resolution in city 7, with failures from the thirty-third texture on.
    Case c{0, 7, 32, {}};
    repeat(c.expected, 1, "32x32");
    repeat(c.expected, 3, "256x256");
    repeat(c.expected, 5, "128x128");
    repeat(c.expected, 8, "128x128");
    repeat(c.expected, 5, "128x128");
    repeat(c.expected, 4, "128x128");
    // Half sizes: 128 becomes 64 and 64 becomes 32; the 33rd texture
    // (a 32 x 32 in place of a 64 x 64) fails and ends the rounds.
    for (const char* s : {"64x64", "32x32", "64x64", "64x64", "32x32", "64x64", "64x64", "32x32"})
      repeat(c.expected, 1, s);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    gHires = c.hires;
    gCity = c.city;
    renderer.calls.clear();
    // Handles restart from 0 in each case, so both cases see the same calls.
    renderer.nextTexture = 0;
    renderer.failFrom = c.failFrom;
    TextureDb::Init();
    EXPECT_EQ(renderer.calls, c.expected) << "hires " << c.hires << " city " << c.city;
  }
}

TEST_F(TextureDbTest, PolygonBindingShiftsCoordinates) {
  put("GAME.TX3", {texture("A"), texture("B")});
  slb_writer::ScopedResources resources(dir.str());
  initQuietly();
  ASSERT_TRUE(TextureDb::Load("game", 1, 1));
  struct Case {
    float u[3], v[3];
    float u0, v0;
  };
  // The whole shift puts the smallest coordinate in [0, 1). For u = -0.5 the raise is floor(1.5) =
  // 1, giving 0.5; for v = -2 it is floor(3) = 3, giving 1. For u = 2.5 the lowering is 2, giving
  // 0.5.
  const Case cases[] = {
      {{0.25f, 0.5f, 0.75f}, {0.0f, 0.5f, 0.9f}, 0.25f, 0.0f},  // inside [0, 1): kept
      {{-0.5f, 0.5f, 0.0f}, {-2.0f, -1.0f, 0.0f}, 0.5f, 1.0f},  // raised by whole (1 - min)
      {{2.5f, 3.0f, 4.0f}, {1.0f, 1.5f, 2.0f}, 0.5f, 0.0f},     // lowered by the whole part
  };
  for (const Case& c : cases) {
    MeshPoly poly;
    TexCoord uv[3];
    for (int i = 0; i < 3; ++i) uv[i] = {c.u[i], c.v[i]};
    poly.uv = uv;
    poly.flags = kPolyThree;
    poly.number = 2;
    TextureDb::BindPolygonTexture(poly, nullptr, 0, false);
    // Material 2 at first index 0 gives texture 2 - 1 + 0 = 1.
    EXPECT_EQ(poly.texture, 1);  // material - 1 + first index
    EXPECT_FLOAT_EQ(uv[0].u, c.u0);
    EXPECT_FLOAT_EQ(uv[0].v, c.v0);
  }
  const char* names[] = {"B"};
  // With one name, only material 1 is in range; 0, 2 and -3 all bind texture 0.
  for (int32_t material : {0, 2, -3}) {
    MeshPoly poly;
    poly.number = material;
    TextureDb::BindPolygonTexture(poly, names, 1, false);
    EXPECT_EQ(poly.texture, 0) << material;
  }
  MeshPoly poly;
  poly.number = 1;
  TextureDb::BindPolygonTexture(poly, names, 1, false);
  // Material 1 binds names[0], B, which is at index 1.
  EXPECT_EQ(poly.texture, 1);
}

}  // namespace
