// The draw colours the panels share and the pictures they load.
#pragma once

#include <cstdint>
#include <memory>

#include "client/render/direct.h"
#include "client/render/renderer.h"

namespace panel_draw {

inline bool chipset6() {
  return !GlideRendererChosen() && DirectGetChipset() == 6;
}
// Opaque on Glide, half see-through on Direct3D.
inline uint32_t glideOpaque() {
  return GlideRendererChosen() ? 0xFFFFFFFFu : 0x7FFFFFFFu;
}

// A loaded 8-bit picture with its palette.
struct Picture {
  std::unique_ptr<uint8_t[]> pixels;
  int32_t width = 0, height = 0;
  uint8_t palette[768] = {};
  explicit operator bool() const { return pixels != nullptr; }
};
// The named picture from the libraries or the working directory; empty
// when it is missing or broken.
Picture LoadPicture(const char* name);

}  // namespace panel_draw
