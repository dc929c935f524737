// The bay-key settings texts and the server's feeds of the score and power
// panels: the first byte picks what the rest becomes; the panels are then
// redrawn into textures with guard bytes around them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/hud/mods_hud.h"
#include "client/hud/panel_world.h"
#include "client/hud/power_hud.h"
#include "client/hud/score_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "fuzz/hud_fuzz_fonts.h"
#include "tests/client/hud/hud_fakes.h"

namespace {

// A fixed world for the panels: multiplayer, dropped in, not observing, and with a wall clock that
// the script advances. Every type not divisible by 3 counts as a module kind.
struct FuzzWorld : PanelWorld {
  uint32_t seconds = 100;
  bool Multiplayer() override { return true; }
  bool Observing() override { return false; }
  bool DroppedIn() override { return true; }
  uint32_t WallSeconds() override { return seconds; }
  bool ModuleKind(int32_t type) override { return type % 3 != 0; }
  void SaveSettings() override {}
};

// Reads four bytes from at, big-endian, with bytes past the end read as zero; for example, only 01
// 02 left at at gives 0x01020000.
int32_t word(const uint8_t* data, size_t size, size_t at) {
  int32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = int32_t(uint32_t(v) << 8 | (at + i < size ? data[at + i] : 0));
  return v;
}

void checkGuards(const TextureRenderer& renderer) {
  for (const TextureRenderer::Texture& t : renderer.textures)
    if (!t.guardsIntact()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextureRenderer renderer;
  static FuzzWorld world;
  // Runs once: the renderer, the conversion mode, the world and ten fonts are installed before any
  // panel exists, and stdout is silenced.
  static bool ready = [] {
    SetRendererForTest(&renderer);
    HudSurface::SetConversionModeForTest(0);
    setPanelWorld(&world);
    for (int32_t n = 0; n < 10; ++n) loadEveryGlyphFont(n);
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)ready;
  static PowerHud power;
  static ScoreHud score;
  // The panels are created once and kept across inputs, so what one input leaves in them carries
  // into the next.
  if (!power.created()) {
    power.Init(60, 0);
    score.Init(30);
  }
  if (size == 0) return 0;
  // The text is everything after the selector byte; a, b and c overlap it, read from bytes 1, 5
  // and 9.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int32_t a = word(data, size, 1), b = word(data, size, 5), c = word(data, size, 9);
  switch (data[0] % 6) {
    case 0: {
      const auto programs = ModsHud::ParsePrograms(text.c_str());
      // A program is either zero or lies within 37 to 106.
      for (uint32_t p : programs)
        if (p != 0 && (p < 37 || p > 106)) __builtin_trap();
      for (const auto& list : ModsHud::ParseGroups(text.c_str()))
        if (list.size() > size_t(ModsHud::kListTypes)) __builtin_trap();
      break;
    }
    case 1:
      // The player text starts at input byte 13. The indices taken modulo size keep the reads
      // inside short inputs; for example, size 2 reads data[1], data[0] and data[1].
      power.UpdatePlayers(a, size > 13 ? text.c_str() + 12 : "", data[1 % size], data[2 % size],
                          data[3 % size] - 20, b);
      break;
    case 2:
      score.QueueLine(ScoreLine{a, b, c, data[0], text});
      break;
    case 3:
      // Coordinates are reduced modulo 12; a negative word yields -11..-1.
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
  // Each input redraws all four power modes and the score panel before the guards are checked. The
  // call log is then cleared so it does not grow across inputs.
  for (int32_t mode = 0; mode < 4; ++mode) power.DrawMode(mode);
  score.Update();
  checkGuards(renderer);
  renderer.calls.clear();
  return 0;
}
