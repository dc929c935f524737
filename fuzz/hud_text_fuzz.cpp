// Packet and script texts into the message window and the command menu: the
// first byte picks where the rest goes; the window is then redrawn into a
// texture with guard bytes around it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/render/hud/command_menu.h"
#include "client/render/hud/message_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"

namespace {

// 16-bit textures in plain memory, with a guard row after them.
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
    textures.emplace_back(size_t(w) * 2 * size_t(h + 1), 0xA5);
    return int32_t(textures.size() - 1);
  }
  void SelectTexture(int32_t) override {}
  bool LockTexture(int32_t t, uint8_t** pixels, int32_t* pitch) override {
    *pixels = textures[size_t(t)].data();
    *pitch = 512;
    return true;
  }
  bool UnlockTexture(int32_t) override { return true; }
};

void loadFonts() {
  // Every printable glyph a 4 x 7 block: enough to measure and draw.
  const size_t table = 1 + 3 * (256 - 33);
  for (int32_t n : {1, 2, 9}) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryRenderer renderer;
  static bool ready = [] {
    SetRendererForTest(&renderer);
    HudSurface::SetConversionModeForTest(1);
    loadFonts();
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)ready;
  static MessageHud hud;
  if (!hud.created()) hud.Init(0);
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0:
      hud.AddLine(text.c_str(), data[0] / 5);
      break;
    case 1:
      hud.ShowPopup(text.c_str());
      break;
    case 2:
      gCommandMenu.SetAllowedModules(data + 1, size - 1);
      for (int32_t type = 0; type < 240; ++type) (void)gCommandMenu.ModuleAllowed(type);
      break;
    case 3:
      hud.SetHeader(text.c_str());
      hud.SetPageLine(text.c_str(), data[0] % 30);
      break;
    default:
      hud.SetHotKey(data[0], text.c_str(), data[0] % 41, text.c_str(), data[0] & 1);
      break;
  }
  hud.Invalidate();
  hud.Update();
  const std::vector<uint8_t>& t = renderer.textures.back();
  for (size_t i = t.size() - 512; i < t.size(); ++i)
    if (t[i] != 0xA5) __builtin_trap();
  return 0;
}
