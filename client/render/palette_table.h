// 8-bit palette indices to the 16-bit texels of the texture formats that are
// not palettized. Black converts to 0 in every mode, which is what makes
// index colours of black transparent.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

class PaletteTable {
 public:
  enum Mode : uint32_t { kNone = 0, kRgb565 = 1, kArgb1555 = 2, kArgb4444 = 3 };

  // `palette` holds 256 r, g, b entries (a shorter one reads as black past
  // its end). An unknown mode builds no table and converts as kNone.
  void Build(std::span<const uint8_t> palette, uint32_t mode, int32_t alpha);
  // kNone: a byte copy of `count` bytes; otherwise `count` 16-bit texels
  // (`destination` needs 2 * count bytes).
  void ConvertRow(const uint8_t* source, void* destination, int32_t count) const;

  uint32_t mode() const { return mode_; }
  uint16_t entry(uint8_t index) const { return table_ ? table_[index] : 0; }

 private:
  uint32_t mode_ = kNone;
  std::unique_ptr<uint16_t[]> table_;
};
