/*
 * Build turns up to 256 r, g, b palette entries into a table of 16-bit texels for one mode,
 * replacing any earlier table. ConvertRow then maps each index byte of a row through that table.
 * With kNone or an unknown mode there is no table, and rows are copied byte for byte.
 */
#include "client/render/palette_table.h"

#include <algorithm>
#include <cstring>

#include "client/util/debug_log.h"

void PaletteTable::Build(std::span<const uint8_t> palette, uint32_t mode, int32_t alpha) {
  mode_ = (mode <= kArgb4444) ? mode : kNone;
  table_.reset();
  if (mode_ == kNone) return;
  if (mode_ == kArgb4444) DebugPrint("salpha=%d\n", alpha);
  table_ = std::make_unique<uint16_t[]>(256);
  for (int i = 0; i < 256; ++i) {
    size_t at = static_cast<size_t>(i) * 3;
    // The whole triple must lie inside the span: with 767 bytes, entry 255 starts at 765 and reads
    // as black.
    uint32_t r = at + 2 < palette.size() ? palette[at] : 0;
    uint32_t g = at + 2 < palette.size() ? palette[at + 1] : 0;
    uint32_t b = at + 2 < palette.size() ? palette[at + 2] : 0;
    uint32_t value = 0;
    switch (mode_) {
      case kRgb565:
        // Green's five bits start at bit 6, which leaves bit 5 for the forced 1: white gives
        // 0xF800 | 0x7C0 | 0x1F = 0xFFDF, then 0xFFFF. Any colour whose channels are all below 8,
        // such as (7, 7, 7), also packs to 0.
        value = (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3);
        // Only black may come out 0: the lowest green bit keeps dark
        // colours off the transparent value.
        if (value != 0) value |= 0x20;
        break;
      case kArgb1555:
        value = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        if (value != 0) value |= 0x8000;
        break;
      case kArgb4444: {
        value = (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        // Alpha goes in the top nibble only on non-zero colours; 20 is clamped to 15, so white
        // becomes 0xFFFF.
        uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 15));
        if (value != 0) value |= a << 12;
        break;
      }
      default:
        break;
    }
    table_[i] = static_cast<uint16_t>(value);
  }
}

void PaletteTable::ConvertRow(const uint8_t* source, void* destination, int32_t count) const {
  if (count <= 0) return;
  if (!table_) {
    std::memcpy(destination, source, static_cast<size_t>(count));
    return;
  }
  auto* out = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < count; ++i) {
    uint16_t t = table_[source[i]];
    // memcpy writes each texel in host byte order and does not need destination aligned for
    // uint16_t.
    std::memcpy(out + static_cast<size_t>(i) * 2, &t, 2);
  }
}
