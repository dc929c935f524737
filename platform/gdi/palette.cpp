/*
 * Keeps the 256-entry system palette of a palettized desktop and maps logical palettes into it.
 * Outside SYSPAL_NOSTATIC and SYSPAL_NOSTATIC256, the system palette holds 20 static colours in
 * entries 0-9 and 246-255. Realizing a foreground context's palette writes each logical entry into
 * the system entry with the same index unless that entry is reserved. It records the entry taken
 * so animatePalette can change it later. Changes go through systemPaletteChanged, which refreshes
 * the packed mirror system32 and sends the colours to the display.
 */
#include <algorithm>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"

namespace platform {

namespace {

constexpr PaletteEntry kStatic[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

int staticSlot(int i) {
  // i runs from 0 to 19. Indices 0-9 map to themselves, 10 maps to 246 and 19 maps to 255.
  return i < 10 ? i : 236 + i;  // 0-9, then 246-255
}

bool isStaticSlot(int slot) {
  return slot < 10 || slot > 245;
}

// Whether a system entry is held by the desktop under the current use.
bool reservedSlot(int slot) {
  // SYSPAL_NOSTATIC holds back only the first and last entries and SYSPAL_NOSTATIC256 none.
  // SYSPAL_STATIC, like any other value, holds back the 20 static entries.
  switch (gdi().paletteUse) {
    case SYSPAL_NOSTATIC:
      return slot == 0 || slot == 255;
    case SYSPAL_NOSTATIC256:
      return false;
    default:
      return isStaticSlot(slot);
  }
}

uint32_t rgbOf(const PaletteEntry& e) {
  return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
}

bool foreground(Dc dc) {
  // A context with no window counts as foreground unless it was selected with forceBackground.
  return !dc->paletteBackground && (!dc->window || activeWindow() == dc->window);
}

}  // namespace

std::span<const PaletteEntry> staticSystemColors() {
  return kStatic;
}

void systemPaletteChanged() {
  GdiState& g = gdi();
  PaletteColor colors[256];
  for (int i = 0; i < 256; ++i) {
    // system32 is refreshed even on a desktop without a palette. Only the display update waits for
    // a palettized desktop.
    g.system32[i] = rgbOf(g.system[i]);
    colors[i] = {g.system[i].red, g.system[i].green, g.system[i].blue};
  }
  if (!desktopPalettized()) return;
  setDisplayPalette(0, colors);
  // The palette is the screen's: a change shows everywhere at once.
  if (displayMode().format.bits == 8 && displayFrame()) presentDisplay();
}

void resetSystemPalette() {
  GdiState& g = gdi();
  // Clears every entry, puts back the static colours and the SYSPAL_STATIC use, and forgets the
  // realized palette. Unlike systemPaletteChanged, it does not present the display.
  std::fill(std::begin(g.system), std::end(g.system), PaletteEntry{});
  for (int i = 0; i < 20; ++i) g.system[staticSlot(i)] = kStatic[i];
  g.paletteUse = SYSPAL_STATIC;
  g.realized = nullptr;
  for (int i = 0; i < 256; ++i) g.system32[i] = rgbOf(g.system[i]);
  if (desktopPalettized()) {
    PaletteColor colors[256];
    for (int i = 0; i < 256; ++i)
      colors[i] = {g.system[i].red, g.system[i].green, g.system[i].blue};
    setDisplayPalette(0, colors);
  }
}

Palette createPalette(std::span<const PaletteEntry> entries) {
  if (entries.empty() || entries.size() > 256) return nullptr;
  auto p = std::make_unique<PaletteObject>();
  // Entry flags are kept, and PC_RESERVED among them marks the entries animatePalette may change.
  p->entries.assign(entries.begin(), entries.end());
  Palette h = p.get();
  gdi().palettes.push_back(std::move(p));
  return h;
}

bool deletePalette(Palette palette) {
  if (!livePalette(palette) || palette->selections > 0) return false;
  GdiState& g = gdi();
  // Forgetting the realization keeps animatePalette from later writing through a freed palette.
  if (g.realized == palette) g.realized = nullptr;
  std::erase_if(g.palettes, [palette](const auto& p) { return p.get() == palette; });
  return true;
}

Palette selectPalette(Dc dc, Palette palette, bool forceBackground) {
  if (!liveDc(dc) || !livePalette(palette)) return nullptr;
  Palette old = dc->palette;
  // The old palette's count is dropped only while it is still live.
  if (old && livePalette(old)) --old->selections;
  dc->palette = palette;
  dc->paletteBackground = forceBackground;
  // Reselecting the same palette decrements and then increments its count, leaving it unchanged.
  ++palette->selections;
  return old;
}

int realizePalette(Dc dc) {
  // A background context, an inactive window or a desktop without a palette maps nothing and
  // returns 0, leaving the realized palette as it was.
  if (!liveDc(dc) || !livePalette(dc->palette) || !desktopPalettized() || !foreground(dc)) return 0;
  GdiState& g = gdi();
  const Palette p = dc->palette;
  int changed = 0;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const int slot = int(i);
    // -1 marks a logical entry that owns no system entry, so animation never writes through it.
    g.realizedSlot[i] = -1;
    if (reservedSlot(slot)) continue;
    PaletteEntry e = p->entries[i];
    // Flags are cleared before comparing, so an entry whose colour is unchanged but whose flags
    // differ does not count as a change.
    e.flags = 0;
    if (!(g.system[slot] == e)) {
      g.system[slot] = e;
      ++changed;
    }
    g.realizedSlot[i] = slot;
  }
  g.realized = p;
  if (changed) systemPaletteChanged();
  return changed;
}

bool unrealizePalette(Palette palette) {
  if (!livePalette(palette)) return false;
  // Only the record of the realization is dropped; the system colours stay as they were.
  if (gdi().realized == palette) gdi().realized = nullptr;
  return true;
}

bool animatePalette(Palette palette, int first, int count, const PaletteEntry* entries) {
  if (!livePalette(palette) || !entries || first < 0 || count < 1) return false;
  const int size = int(palette->entries.size());
  if (first >= size) return false;
  const int n = std::min(count, size - first);
  GdiState& g = gdi();
  bool shown = false;
  for (int i = 0; i < n; ++i) {
    PaletteEntry& e = palette->entries[size_t(first + i)];
    if (!(e.flags & PC_RESERVED)) continue;
    // The replacement brings its own flags. An entry written without PC_RESERVED cannot be
    // animated afterwards.
    e = entries[i];
    // The system entry is updated only for the realized palette and only where realizePalette gave
    // that logical entry a slot.
    if (g.realized == palette && desktopPalettized() && g.realizedSlot[first + i] >= 0) {
      PaletteEntry s = e;
      s.flags = 0;
      g.system[g.realizedSlot[first + i]] = s;
      shown = true;
    }
  }
  if (shown) systemPaletteChanged();
  return true;
}

int getPaletteEntries(Palette palette, int first, int count, PaletteEntry* out) {
  if (!livePalette(palette) || !out || first < 0 || count < 1) return 0;
  const int size = int(palette->entries.size());
  if (first >= size) return 0;
  const int n = std::min(count, size - first);
  std::copy_n(palette->entries.begin() + first, n, out);
  return n;
}

int getSystemPaletteEntries(Dc dc, int first, int count, PaletteEntry* out) {
  if (!liveDc(dc) || !desktopPalettized() || !out || first < 0 || first > 255 || count < 1)
    return 0;
  // The count is clamped to the end of the table. For example, first 250 with count 10 copies 6
  // entries.
  const int n = std::min(count, 256 - first);
  std::copy_n(gdi().system + first, n, out);
  return n;
}

int setSystemPaletteUse(Dc dc, int use) {
  if (!liveDc(dc) || !desktopPalettized()) return SYSPAL_ERROR;
  if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC && use != SYSPAL_NOSTATIC256)
    return SYSPAL_ERROR;
  GdiState& g = gdi();
  const int old = g.paletteUse;
  g.paletteUse = use;
  // Returning to SYSPAL_STATIC puts back the static colours and drops the realization, whose
  // entries they may overwrite. Leaving SYSPAL_STATIC changes no colours until the next
  // realizePalette.
  if (use == SYSPAL_STATIC && old != SYSPAL_STATIC) {
    for (int i = 0; i < 20; ++i) g.system[staticSlot(i)] = kStatic[i];
    g.realized = nullptr;
    systemPaletteChanged();
  }
  return old;
}

int getSystemPaletteUse(Dc dc) {
  if (!liveDc(dc) || !desktopPalettized()) return SYSPAL_ERROR;
  return gdi().paletteUse;
}

}  // namespace platform
