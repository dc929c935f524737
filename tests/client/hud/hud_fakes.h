// A renderer whose textures are real memory with guard bytes around them,
// recording what is drawn, and a synthetic HUD font: every printable
// character a solid block 4 wide and 7 high.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"

// A renderer for HUD tests: each texture is plain memory that the test reads after the code under
// test writes through LockTexture, with guard bytes at both ends to catch writes outside the
// picture; state calls and polygons are recorded as text.
class TextureRenderer final : public Renderer {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xA5;

  struct Texture {
    int32_t width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> memory;  // guard, pitch * height, guard
    // The picture starts right after the leading guard.
    uint8_t* pixels() { return memory.data() + kGuard; }
    // True only while all kGuard bytes at each end still hold kGuardByte.
    bool guardsIntact() const {
      for (size_t i = 0; i < kGuard; ++i)
        if (memory[i] != kGuardByte || memory[memory.size() - 1 - i] != kGuardByte) return false;
      return true;
    }
  };
  std::vector<Texture> textures;
  std::vector<std::string> calls;
  // Together with extraPitch, sets the pitch of each texture created afterwards.
  int32_t bytesPerTexel = 1;
  int32_t extraPitch = 0;  // texture rows this much wider than the picture
  // When set, CreateTexture fails with -1 and adds nothing.
  bool failCreate = false;
  // The vertices of the most recent DrawPolygon.
  std::vector<DirectVertex> lastQuad;

  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t m) override { calls.push_back("DepthMode " + std::to_string(m)); }
  void SetFilter(int32_t on) override { calls.push_back("Filter " + std::to_string(on)); }
  void SetAlphaState(int32_t s) override { calls.push_back("Alpha " + std::to_string(s)); }
  void SetColorKey(int32_t on) override { calls.push_back("ColorKey " + std::to_string(on)); }
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  void DrawPolygon(int32_t count, DirectVertex* v) override {
    calls.push_back("DrawPolygon " + std::to_string(count));
    lastQuad.assign(v, v + count);
  }
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t width, int32_t height, const uint8_t*, int32_t,
                        bool, bool, const char*, int32_t) override {
    if (failCreate) return -1;
    Texture t;
    t.width = width;
    t.height = height;
    // For example, width 10 at 2 bytes a texel with extraPitch 4 gives a pitch of 24.
    t.pitch = width * bytesPerTexel + extraPitch;
    // Fills everything with the guard byte, then the next line clears only the picture, so a stray
    // write shows up as a changed guard.
    t.memory.assign(size_t(t.pitch) * size_t(height) + 2 * kGuard, kGuardByte);
    std::memset(t.pixels(), 0, size_t(t.pitch) * size_t(height));
    textures.push_back(std::move(t));
    // The handle is the index, so handles count from 0 in creation order.
    return int32_t(textures.size() - 1);
  }
  void SelectTexture(int32_t t) override { calls.push_back("SelectTexture " + std::to_string(t)); }
  // Out-of-range handles fail without touching the outputs.
  bool LockTexture(int32_t t, uint8_t** pixels, int32_t* pitch) override {
    if (t < 0 || size_t(t) >= textures.size()) return false;
    *pixels = textures[size_t(t)].pixels();
    *pitch = textures[size_t(t)].pitch;
    return true;
  }
  bool UnlockTexture(int32_t t) override { return t >= 0 && size_t(t) < textures.size(); }

  // Reads one byte at x in row y, for 1-byte textures.
  uint8_t at(int32_t t, int32_t x, int32_t y) {
    return textures[size_t(t)].pixels()[size_t(y) * size_t(textures[size_t(t)].pitch) + size_t(x)];
  }
  // Reads a 16-bit texel at x in row y; memcpy avoids relying on alignment.
  uint16_t texel(int32_t t, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, textures[size_t(t)].pixels() + size_t(y) * size_t(textures[size_t(t)].pitch) +
                        2 * size_t(x), 2);
    return v;
  }
};

// Glyph width 4, height 7, no vertical offset; text at y fills rows
// y + 1 .. y + 7. A glyph height and offset may be given apart from the
// font's height: text at y then ends on row y + height + offset.
inline void loadBlockFont(int32_t n, int32_t height = 7, int32_t width = 4,
                          int32_t glyphHeight = -1, int32_t verticalOffset = 0) {
  // A negative glyph height means the font height.
  if (glyphHeight < 0) glyphHeight = height;
  // One table entry for each code from 33 to 255.
  const int32_t glyphs = 256 - 33;
  // A height byte plus a 3-byte entry per code: 1 + 3 × 223 = 670 bytes before the glyph.
  const size_t table = 1 + 3 * size_t(glyphs);
  // A width and a height byte, then rows of (width + 1) / 2 bytes: width 4 and height 7 give 2 + 7
  // × 2 = 16.
  const size_t glyphBytes = 2 + size_t(glyphHeight) * size_t((width + 1) / 2);
  const size_t size = table + glyphBytes;
  auto bytes = std::make_unique<uint8_t[]>(size);
  std::memset(bytes.get(), 0, size);
  bytes[0] = uint8_t(height);
  // Only codes 33 to 126 point at the single shared glyph; the rest keep zeros.
  for (int32_t c = 33; c < 127; ++c) {
    const size_t at = 1 + 3 * size_t(c - 33);
    // The glyph's offset, always 670, stored low byte first.
    bytes[at] = uint8_t(table & 0xFF);
    bytes[at + 1] = uint8_t(table >> 8);
    // The signed vertical offset stored in one byte.
    bytes[at + 2] = uint8_t(int8_t(verticalOffset));
  }
  bytes[table] = uint8_t(width);
  bytes[table + 1] = uint8_t(glyphHeight);
  // Ownership of the buffer passes to GFont.
  GFont::LoadFromBytes(n, std::move(bytes), int32_t(size));
}
