// A writer-made scene through the whole pipe: every vertex the back end is
// handed, quantised to 1/16 pixel, goes into a CRC that must not change
// unless the pipe's output does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "client/render/matrix.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "tools/asset_writers/asset_writers.h"

namespace {

// Folds every call the pipe makes on the renderer into one running CRC-32. It works bit by bit
// with the reflected polynomial 0xEDB88320, least significant byte first, and has no final
// inversion, so the expected value is the raw register.
class CrcRenderer final : public Renderer {
 public:
  uint32_t crc = 0xFFFFFFFFu;
  int32_t polygons = 0;
  void add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      crc ^= (word >> (8 * i)) & 0xFF;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
  }
  // Rounds to the nearest integer after scaling, so x and y count in 1/16 pixel, z in 1/65536 and
  // u and v in 1/256. Drift smaller than a step leaves the CRC unchanged.
  void addFloat(float f, float scale) { add(uint32_t(int32_t(std::lround(double(f) * scale)))); }
  void BeginFrame(bool) override { add(0xB0B0B0B0u); }
  void EndFrame() override { add(0xE0E0E0E0u); }
  // Each state setter adds its own base (0x100 to 0x900) plus the argument, so that a call to one
  // setter is told apart from the same value sent to another.
  void SetTextureState(int32_t m) override { add(0x100u + uint32_t(m)); }
  void SetDepthMode(int32_t m) override { add(0x200u + uint32_t(m)); }
  void SetFilter(int32_t m) override { add(0x300u + uint32_t(m)); }
  void SetAlphaState(int32_t m) override { add(0x400u + uint32_t(m)); }
  void SetColorKey(int32_t m) override { add(0x500u + uint32_t(m)); }
  void SetFog(uint32_t c, float) override { add(c); }
  void SetFogActive(bool on) override { add(0x600u + (on ? 1u : 0u)); }
  void DrawPolygon(int32_t count, DirectVertex* v) override {
    ++polygons;
    add(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
      addFloat(v[i].x, 16.0f);
      addFloat(v[i].y, 16.0f);
      addFloat(v[i].z, 65536.0f);
      add(v[i].diffuse);
      addFloat(v[i].u, 256.0f);
      addFloat(v[i].v, 256.0f);
    }
  }
  void DrawLineStrip(int32_t count, DirectVertex*) override { add(0x700u + uint32_t(count)); }
  void DrawLine(uint32_t c, float, float, float, float) override { add(c); }
  void SetUntexturedMode(int32_t m) override { add(0x800u + uint32_t(m)); }
  // No texture is created and nothing is hashed, so texture uploads have no bearing on the CRC;
  // lock and unlock fail.
  int32_t CreateTexture(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    return -1;
  }
  void SelectTexture(int32_t t) override { add(0x900u + uint32_t(t)); }
  bool LockTexture(int32_t, uint8_t**, int32_t*) override { return false; }
  bool UnlockTexture(int32_t) override { return false; }
};

TEST(PipeFrameCrc, BlockCityFromAStreetCorner) {
  CrcRenderer crc;
  SetRendererForTest(&crc);
  SinCosTables::Build();
  DynamicLight::InitPool();
  RenderPipe::SetProgramMode(0);
  RenderPipe::Init();
  Model model;
  // The city is written by the asset writer and parsed back, and a parse failure stops the test.
  // The polygons then cycle through textures 0 to 4, so that texture sorting and selection show in
  // the output.
  ASSERT_TRUE(model.Parse3DB(asset_writers::write3db(asset_writers::blockCity(6, 3000.0f, 300))));
  std::unique_ptr<Mesh> mesh = Mesh::FromModel(model);
  for (size_t i = 0; i < mesh->polygons.size(); ++i) mesh->polygons[i].texture = int32_t(i % 5);
  // Eye in a street, turned a little so that buildings cross the screen
  // edges and the near plane.
  const float yaw = 0.3f, ex = 2400.0f, ey = 150.0f, ez = -500.0f;
  // Builds a view matrix: rows of a rotation by yaw about y, with the translation -R times the
  // eye, which puts the eye at the origin.
  Matrix34 m;
  Mat34Init(m);
  const float r[3][3] = {{std::cos(yaw), 0, -std::sin(yaw)}, {0, 1, 0}, {std::sin(yaw), 0, std::cos(yaw)}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = r[i][j];
    m.m[i * 4 + 3] = -(r[i][0] * ex + r[i][1] * ey + r[i][2] * ez);
  }
  // Three frames run, and the third files every polygon as translucent, so the alpha bucket's path
  // enters the CRC too. The test calls the renderer's BeginFrame and EndFrame itself so that frame
  // markers are hashed around the pipe's own calls.
  for (int frame = 0; frame < 3; ++frame) {
    crc.BeginFrame(false);
    RenderPipe::BeginFrame();
    RenderPipe::SetObjectSpace(m);
    RenderPipe::LoadMatrix(m);
    for (MeshPoly& p : mesh->polygons)
      RenderPipe::SubmitPoly(p, frame == 2 ? RenderPipe::kModeTranslucent : RenderPipe::kModeOpaque);
    RenderPipe::EndFrame(true, 0);
    crc.EndFrame();
  }
  EXPECT_GT(crc.polygons, 0);
  // On a mismatch it prints the CRC in hex and the polygon count.
  EXPECT_EQ(crc.crc, 0x1a1ce0c1u) << std::hex << crc.crc << std::dec << " over " << crc.polygons;
  // Teardown runs in reverse order of setup, and the renderer is cleared so that later tests never
  // see this recorder.
  RenderPipe::Shutdown();
  DynamicLight::FreePool();
  SetRendererForTest(nullptr);
}

}  // namespace
