/*
 * Maps font names to loaded ZVGFont pointers through a cache keyed by file name, so GadgetFont
 * instances with the same name share one font. A name without a dot gets .fnt, and ten stock
 * indices map to fixed names. Use makes the font current; TextWidth measures with it, then
 * restores the previous font.
 */
#include "frontend/ui/gadget_font.h"

#include <map>
#include <string>

#include "frontend/gfx/draw_state.h"
#include "frontend/ui/image_loader.h"

namespace {

constexpr const char* kStockFonts[10] = {"fix4x6", "fix6x12", "fix7x14", "fix9x17", "fix14x26",
                                         "helv11", "helv15",  "helv17",  "helv22",  "helv29"};

// Never emptied while the program runs, nor at its end: handles everywhere
// point into it.
std::map<std::string, ZVGFont*>& fontCache() {
  static auto* cache = new std::map<std::string, ZVGFont*>;
  return *cache;
}

}  // namespace

const char* StockFontName(int32_t index) {
  return index >= 0 && index < 10 ? kStockFonts[index] : nullptr;
}

int32_t FontCacheSize() {
  return int32_t(fontCache().size());
}

GadgetFont::GadgetFont(int32_t stockIndex) {
  if (const char* name = StockFontName(stockIndex)) Load(name);
}

GadgetFont::GadgetFont(const char* fileName) {
  if (fileName) Load(fileName);
}

GadgetFont GadgetFont::FromName(const char* fileName) {
  return GadgetFont(fileName);
}

bool GadgetFont::Load(const char* fileName) {
  // A failed load leaves the font null, so Use returns false and TextWidth returns 0.
  font_ = nullptr;
  if (!fileName) return false;
  std::string name = fileName;
  if (name.find('.') == std::string::npos) name += ".fnt";
  auto& cache = fontCache();
  // Failed loads are not cached, so a missing file is tried again on each Load.
  if (auto it = cache.find(name); it != cache.end()) {
    font_ = it->second;
    return true;
  }
  ZVGFont* loaded = LoadFontResource(name.c_str());
  if (!loaded) return false;
  cache.emplace(name, loaded);
  font_ = loaded;
  return true;
}

bool GadgetFont::Use() const {
  if (!font_) return false;
  ZVG_useFont(font_);
  return true;
}

int32_t GadgetFont::TextWidth(const char* text) const {
  if (!font_ || !text) return 0;
  ZVGFont* previous = ZVG_dc.font;
  ZVG_useFont(font_);
  const int32_t w = ZVG_textWidth(text);
  // The previous font goes back directly into ZVG_dc rather than through ZVG_useFont.
  ZVG_dc.font = previous;
  return w;
}
