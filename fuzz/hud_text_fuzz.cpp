// Packet and script texts into the message window and the command menu: the
// first byte picks where the rest goes; the window is then redrawn into a
// texture with guard bytes around it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/hud/command_menu.h"
#include "client/hud/message_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "fuzz/hud_fuzz_fonts.h"
#include "tests/client/hud/hud_fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextureRenderer renderer;
  static bool ready = [] {
    renderer.bytesPerTexel = 2;
    SetRendererForTest(&renderer);
    HudSurface::SetConversionModeForTest(1);
    for (int32_t n : {1, 2, 9}) loadEveryGlyphFont(n);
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
  for (const TextureRenderer::Texture& t : renderer.textures)
    if (!t.guardsIntact()) __builtin_trap();
  renderer.calls.clear();
  return 0;
}
