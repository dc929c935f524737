// A HUD font file: loaded, measured and drawn at the edges of 8- and 16-bit
// targets, where every glyph pixel must stay inside the target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "client/render/kit/gfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size + 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  GFont::Reset();
  if (!GFont::LoadFromBytes(0, std::move(bytes), int32_t(size)) || !GFont::Select(0)) return 0;
  char text[96];
  for (int i = 0; i < 95; ++i) text[i] = char(i < 60 ? 33 + i : 128 + i);
  text[95] = 0;
  text[40] = '\n';
  std::vector<uint8_t> eight(40 * 20);
  std::vector<uint16_t> sixteen(40 * 20);
  GFont::SetTarget(eight.data(), 40, 20, 40, 1);
  GFont::SetStyle(GFont::kStyleUnderline | GFont::kStyleBold, 3);
  GFont::DrawText(text, -5, -10, 1);
  GFont::DrawText(text, 30, 15, 1);
  GFont::SetTarget(sixteen.data(), 40, 20, 80, 2);
  GFont::DrawText(text, 0, 0, 0xFFFF);
  GFont::TextWidth(text);
  GFont::TruncateToWidth(text, 50);
  GFont::Reset();
  return 0;
}
