/*
 * Draws a demo scene through a Renderer. Setup makes the floor, five panel and one glow textures
 * from generated 64x64 paletted pictures and turns on fog. DrawFrame draws one frame from a frame
 * counter. Texture handles live in file-scope globals set by Setup, so Setup must run before
 * DrawFrame. Each frame draws opaque floor tiles, turning colour-keyed panels with untextured
 * outlines, lines drawn in depth mode 0 and additive glows, setting render state before each
 * group.
 */
#include "tools/glidedemo/glide_scene.h"

#include <cmath>
#include <vector>

#include "client/render/direct.h"

namespace glide_scene {

namespace {

constexpr uint32_t kFogColour = 0x7090B0;
constexpr float kFocal = 320.0f;
constexpr int kPanels = 5;

// -1 until Setup creates the textures.
int32_t gFloor = -1;
int32_t gPanel[kPanels] = {};
int32_t gGlow = -1;

struct Point3 {
  float x, y, z;
};

// Screen x, y; depth 1/z (both back ends keep the nearer of two greater
// depths); texture coordinates in texture widths.
DirectVertex project(Point3 p, uint32_t rgb, uint32_t alpha, float s, float t) {
  DirectVertex v{};
  // q = 1/z, so points need z > 0; with focal length 320, a point at x 1, z 4 lands 80 pixels
  // right of centre.
  const float q = 1.0f / p.z;
  v.x = kWidth / 2 + kFocal * p.x * q;
  v.y = kHeight / 2 - kFocal * p.y * q;
  v.z = q;
  v.rhw = q;
  // Alpha goes in the top byte, over the 24-bit colour.
  v.diffuse = alpha << 24 | (rgb & 0xFFFFFF);
  v.u = s;
  v.v = t;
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
      // Inside radius 31: index 0 in the centre hole below radius 12, otherwise 1 or 2 in diagonal
      // bands 16 pixels wide.
      if (r < 31) index = r < 12 ? 0 : uint8_t(1 + (x + y) / 16 % 2);
      p.pixels[size_t(y * 64 + x)] = index;
    }
  for (int c = 0; c < 3; ++c) {
    p.palette[size_t(3 + c)] = hues[which][c];
    // Index 2 gets half of index 1's hue.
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
      // Brightness falls off with the square of distance, reaching 0 at the edge: r = 0.5 gives
      // 255 * 0.25 = 63.
      p.pixels[size_t(y * 64 + x)] = uint8_t(r >= 1 ? 0 : 255 * (1 - r) * (1 - r));
    }
  return p;
}

int32_t create(Renderer& r, const Picture& p, bool opaque) {
  return r.CreateTexture(p.pixels.data(), 64, 64, p.palette.data(), 0, false, opaque, __FILE__,
                         __LINE__);
}

void quad(Renderer& r, const Point3 (&corners)[4], uint32_t rgb, uint32_t alpha, float span) {
  // Texture widths in the back end's units for the selected texture.
  float su = 1.0f, sv = 1.0f;
  r.TexelScale(&su, &sv);
  // A span of 1 maps one whole texture onto the quad.
  const float s = span * su, t = span * sv;
  const float st[4][2] = {{0, 0}, {s, 0}, {s, t}, {0, t}};
  DirectVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = project(corners[i], rgb, alpha, st[i][0], st[i][1]);
  r.DrawPolygon(4, v);
}

}  // namespace

bool Setup(Renderer& r) {
  gFloor = create(r, checker(), true);
  for (int i = 0; i < kPanels; ++i) gPanel[i] = create(r, panel(i), false);
  gGlow = create(r, glow(), false);
  DirectEnableFog(1);
  r.SetFog(kFogColour, 4.0f);
  // Only the floor and glow handles decide the result.
  return gFloor >= 0 && gGlow >= 0;
}

void DrawFrame(Renderer& r, int frame) {
  r.BeginFrame(false);
  r.SetTextureState(1);
  r.SetDepthMode(1);
  const float turn = float(frame) * 0.25f;

  // The floor: tiles from near to far, fogged with distance.
  r.SetAlphaState(0);
  r.SetColorKey(0);
  r.SetFilter(1);
  r.SelectTexture(gFloor);
  for (int row = 0; row < 12; ++row)
    for (int col = -4; col < 4; ++col) {
      // 12 rows of 4-unit tiles cover z 1.5 to 49.5 and 8 columns cover x -16 to 16, shifted by
      // 0.5 a frame over a 4-frame cycle.
      const float z0 = 1.5f + float(row) * 4, z1 = z0 + 4;
      const float x0 = float(col) * 4 + float(frame % 4) * 0.5f, x1 = x0 + 4;
      const Point3 c[4] = {{x0, -2, z1}, {x1, -2, z1}, {x1, -2, z0}, {x0, -2, z0}};
      quad(r, c, 0xFFFFFF, 255, 1);
    }

  // Panels: chroma-keyed, each with its own texture, turning.
  r.SetColorKey(1);
  std::vector<std::vector<DirectVertex>> outlines;
  for (int i = 0; i < kPanels; ++i) {
    const float cx = float(i - 2) * 3.0f, cz = 9.0f + float(i % 2) * 3;
    const float a = turn + float(i), w = 1.3f * std::cos(a), d = 1.3f * std::sin(a);
    const Point3 c[4] = {{cx - w, 1.5f, cz - d},
                         {cx + w, 1.5f, cz + d},
                         {cx + w, -1.0f, cz + d},
                         {cx - w, -1.0f, cz - d}};
    r.SelectTexture(gPanel[i]);
    quad(r, c, 0xFFFFFF, 255, 1);
    std::vector<DirectVertex> outline;
    // The outlines sit 0.01 nearer than their panel, giving a greater 1/z depth.
    for (const Point3& p : c) outline.push_back(project({p.x, p.y, p.z - 0.01f}, 0, 255, 0, 0));
    outlines.push_back(outline);
  }
  // Closed outlines, untextured.
  r.SetColorKey(0);
  r.SetUntexturedMode(1);
  for (auto& outline : outlines) r.DrawLineStrip(int32_t(outline.size()), outline.data());

  // Coloured lines across the screen.
  r.SetDepthMode(0);
  for (int i = 0; i < 8; ++i) {
    const float a = turn * 0.5f + float(i) * 0.785f;
    // Adds 0x40 to byte 0, 1 or 2 in turn, over a grey base.
    r.DrawLine(0xFF000000u | (0x40u << (8 * (i % 3))) | 0x202020u, 320, 120,
                    320 + 300 * std::cos(a), 120 + 100 * std::sin(a));
  }

  // Additive glows in front.
  r.SetAlphaState(1);
  r.SelectTexture(gGlow);
  for (int i = 0; i < 3; ++i) {
    const float x = float(i - 1) * 4 + std::sin(turn + float(i)), z = 6.0f;
    const Point3 c[4] = {{x - 1, 1.2f, z}, {x + 1, 1.2f, z}, {x + 1, -0.8f, z}, {x - 1, -0.8f, z}};
    quad(r, c, 0xFFC080, 200, 1);
  }
  // Resets the alpha state to 0 after the glows.
  r.SetAlphaState(0);
  r.EndFrame();
}

}  // namespace glide_scene
