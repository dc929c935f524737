// The bay-key settings texts and the server's feeds of the score and power
// panels: the first byte picks what the rest becomes; the panels are then
// redrawn into textures with guard rows after them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/render/hud/mods_hud.h"
#include "client/render/hud/panel_world.h"
#include "client/render/hud/power_hud.h"
#include "client/render/hud/score_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"

namespace {

class MemoryRenderer final : public Renderer {
 public:
  std::vector<std::vector<uint8_t>> textures;
  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t) override {}
  void SetFilter(int32_t) override {}
  void SetAlphaState(int32_t) override {}
  void SetColorKey(int32_t) override {}
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  void DrawPolygon(int32_t, DirectVertex*) override {}
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t w, int32_t h, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    textures.emplace_back(size_t(w) * size_t(h + 1), 0xA5);
    widths.push_back(w);
    return int32_t(textures.size() - 1);
  }
  void SelectTexture(int32_t) override {}
  bool LockTexture(int32_t t, uint8_t** pixels, int32_t* pitch) override {
    *pixels = textures[size_t(t)].data();
    *pitch = widths[size_t(t)];
    return true;
  }
  bool UnlockTexture(int32_t) override { return true; }
  std::vector<int32_t> widths;
};

struct FuzzWorld : PanelWorld {
  uint32_t seconds = 100;
  bool Multiplayer() override { return true; }
  bool Observing() override { return false; }
  bool DroppedIn() override { return true; }
  uint32_t WallSeconds() override { return seconds; }
  bool ModuleKind(int32_t type) override { return type % 3 != 0; }
  void SaveSettings() override {}
};

void loadFonts() {
  const size_t table = 1 + 3 * (256 - 33);
  for (int32_t n = 0; n < 10; ++n) {
    auto bytes = std::make_unique<uint8_t[]>(table + 16);
    std::memset(bytes.get(), 0, table + 16);
    bytes[0] = 7;
    for (int c = 33; c < 256; ++c) {
      bytes[1 + 3 * size_t(c - 33)] = uint8_t(table & 0xFF);
      bytes[2 + 3 * size_t(c - 33)] = uint8_t(table >> 8);
    }
    bytes[table] = 4;
    bytes[table + 1] = 7;
    GFont::LoadFromBytes(n, std::move(bytes), int32_t(table + 16));
  }
}

int32_t word(const uint8_t* data, size_t size, size_t at) {
  int32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = int32_t(uint32_t(v) << 8 | (at + i < size ? data[at + i] : 0));
  return v;
}

void checkGuards(const MemoryRenderer& renderer) {
  for (size_t t = 0; t < renderer.textures.size(); ++t) {
    const std::vector<uint8_t>& bytes = renderer.textures[t];
    for (size_t i = bytes.size() - size_t(renderer.widths[t]); i < bytes.size(); ++i)
      if (bytes[i] != 0xA5) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryRenderer renderer;
  static FuzzWorld world;
  static bool ready = [] {
    SetRendererForTest(&renderer);
    HudSurface::SetConversionModeForTest(0);
    setPanelWorld(&world);
    loadFonts();
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)ready;
  static PowerHud power;
  static ScoreHud score;
  if (!power.created()) {
    power.Init(60, 0);
    score.Init(30);
  }
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int32_t a = word(data, size, 1), b = word(data, size, 5), c = word(data, size, 9);
  switch (data[0] % 6) {
    case 0: {
      const auto programs = ModsHud::ParsePrograms(text.c_str());
      for (uint32_t p : programs)
        if (p != 0 && (p < 37 || p > 106)) __builtin_trap();
      for (const auto& list : ModsHud::ParseGroups(text.c_str()))
        if (list.size() > size_t(ModsHud::kListTypes)) __builtin_trap();
      break;
    }
    case 1:
      power.UpdatePlayers(a, size > 13 ? text.c_str() + 12 : "", data[1 % size], data[2 % size],
                          data[3 % size] - 20, b);
      break;
    case 2:
      score.QueueLine(ScoreLine{a, b, c, data[0], text});
      break;
    case 3:
      power.SetGridCellA(a % 12, b % 12, c);
      power.SetGridCellB(b % 12, a % 12, c);
      break;
    case 4:
      score.SetTimeLeft(a);
      score.SetLinkQuality(b);
      world.seconds += uint32_t(c) % 100000;
      break;
    default:
      gMapDisplay = data[0] % 4;
      break;
  }
  for (int32_t mode = 0; mode < 4; ++mode) power.DrawMode(mode);
  score.Update();
  checkGuards(renderer);
  return 0;
}
