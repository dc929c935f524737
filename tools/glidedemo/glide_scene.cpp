#include "tools/glidedemo/glide_scene.h"

#include <cmath>
#include <vector>

#include "client/render/direct.h"
#include "client/render/glide/glide.h"
#include "client/render/glide/glide_textures.h"

namespace glide_scene {

namespace {

constexpr uint32_t kFogColour = 0x7090B0;
constexpr float kFocal = 320.0f;
constexpr int kPanels = 5;

int32_t gFloor = -1;
int32_t gPanel[kPanels] = {};
int32_t gGlow = -1;

struct Point3 {
  float x, y, z;
};

GlideVertex project(Point3 p, uint32_t rgb, float alpha, float s, float t) {
  GlideVertex v{};
  const float q = 1.0f / p.z;
  v.x = kWidth / 2 + kFocal * p.x * q;
  v.y = kHeight / 2 - kFocal * p.y * q;
  v.r = float((rgb >> 16) & 0xFF);
  v.g = float((rgb >> 8) & 0xFF);
  v.b = float(rgb & 0xFF);
  v.a = alpha;
  v.oow = q;
  v.ooz = 65535.0f * q;
  v.sow = s * q;
  v.tow = t * q;
  return v;
}

// A 64x64 picture of palette indices and its palette.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 64);
  std::vector<uint8_t> palette = std::vector<uint8_t>(768);
};

Picture checker() {
  Picture p;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      p.pixels[size_t(y * 64 + x)] = uint8_t(1 + (((x / 16) ^ (y / 16)) & 1));
  const uint8_t colours[] = {0, 0, 0, 200, 190, 150, 90, 110, 70};
  std::copy(std::begin(colours), std::end(colours), p.palette.begin());
  return p;
}

// A ring with a hole (index 0, black: keyed away) in one of five colours.
Picture panel(int which) {
  Picture p;
  const uint8_t hues[kPanels][3] = {
      {230, 60, 50}, {60, 200, 80}, {70, 110, 240}, {240, 200, 40}, {200, 80, 220}};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      uint8_t index = 0;
      if (r < 31) index = r < 12 ? 0 : uint8_t(1 + (x + y) / 16 % 2);
      p.pixels[size_t(y * 64 + x)] = index;
    }
  for (int c = 0; c < 3; ++c) {
    p.palette[size_t(3 + c)] = hues[which][c];
    p.palette[size_t(6 + c)] = uint8_t(hues[which][c] / 2);
  }
  return p;
}

Picture glow() {
  Picture p;
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      p.palette[size_t(3 * i + c)] = uint8_t(i * (c == 2 ? 1 : c == 1 ? 0.8 : 0.5));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
      const float r = std::sqrt(dx * dx + dy * dy) / 32.0f;
      p.pixels[size_t(y * 64 + x)] = uint8_t(r >= 1 ? 0 : 255 * (1 - r) * (1 - r));
    }
  return p;
}

int32_t create(const Picture& p) {
  return GlideCreateTexture(p.pixels.data(), 64, 64, p.palette.data(), false);
}

void quad(const Point3 (&corners)[4], uint32_t rgb, float alpha, float span) {
  const float st[4][2] = {{0, 0}, {span, 0}, {span, span}, {0, span}};
  GlideVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = project(corners[i], rgb, alpha, st[i][0], st[i][1]);
  GlideDrawStrip(4, v);
}

}  // namespace

bool Setup() {
  gFloor = create(checker());
  for (int i = 0; i < kPanels; ++i) gPanel[i] = create(panel(i));
  gGlow = create(glow());
  DirectEnableFog(1);
  GlideSetFog(kFogColour, 4.0f);
  return gFloor >= 0 && gGlow >= 0;
}

void DrawFrame(int frame) {
  GlideClear(GlideClearColor());
  GlideBeginFrame();
  GlideSetCombine(1);
  GlideSetDepthMode(1);
  const float turn = float(frame) * 0.25f;

  // The floor: tiles from near to far, fogged with distance.
  GlideSetBlendState(0);
  GlideSetChromaKey(0);
  GlideSetFilter(1);
  GlideSelectTexture(gFloor);
  for (int row = 0; row < 12; ++row)
    for (int col = -4; col < 4; ++col) {
      const float z0 = 1.5f + float(row) * 4, z1 = z0 + 4;
      const float x0 = float(col) * 4 + float(frame % 4) * 0.5f, x1 = x0 + 4;
      const Point3 c[4] = {{x0, -2, z1}, {x1, -2, z1}, {x1, -2, z0}, {x0, -2, z0}};
      quad(c, 0xFFFFFF, 255, 256);
    }

  // Panels: chroma-keyed, each with its own texture, turning.
  GlideSetChromaKey(1);
  std::vector<std::vector<GlideVertex>> outlines;
  for (int i = 0; i < kPanels; ++i) {
    const float cx = float(i - 2) * 3.0f, cz = 9.0f + float(i % 2) * 3;
    const float a = turn + float(i), w = 1.3f * std::cos(a), d = 1.3f * std::sin(a);
    const Point3 c[4] = {{cx - w, 1.5f, cz - d},
                         {cx + w, 1.5f, cz + d},
                         {cx + w, -1.0f, cz + d},
                         {cx - w, -1.0f, cz - d}};
    GlideSelectTexture(gPanel[i]);
    quad(c, 0xFFFFFF, 255, 256);
    std::vector<GlideVertex> outline;
    for (const Point3& p : c) outline.push_back(project({p.x, p.y, p.z - 0.01f}, 0, 255, 0, 0));
    outlines.push_back(outline);
  }
  // Closed outlines, untextured.
  GlideSetChromaKey(0);
  GlideSetTransparency(1);
  for (auto& outline : outlines) GlideDrawLine(int32_t(outline.size()), outline.data());

  // Coloured lines across the screen.
  GlideSetDepthMode(0);
  for (int i = 0; i < 8; ++i) {
    const float a = turn * 0.5f + float(i) * 0.785f;
    GlideDrawLine3D(0xFF000000u | (0x40u << (8 * (i % 3))) | 0x202020u, 320, 120,
                    320 + 300 * std::cos(a), 120 + 100 * std::sin(a));
  }

  // Additive glows in front.
  GlideSetBlendState(1);
  GlideSelectTexture(gGlow);
  for (int i = 0; i < 3; ++i) {
    const float x = float(i - 1) * 4 + std::sin(turn + float(i)), z = 6.0f;
    const Point3 c[4] = {{x - 1, 1.2f, z}, {x + 1, 1.2f, z}, {x + 1, -0.8f, z}, {x - 1, -0.8f, z}};
    quad(c, 0xFFC080, 200, 256);
  }
  GlideSetBlendState(0);
  GlideEndFrame();
}

}  // namespace glide_scene
