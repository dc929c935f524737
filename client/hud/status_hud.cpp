/*
 * Computes a colour table from pod status on each update and copies a picture through it, so the
 * gauges move without any shapes being drawn. BuildBaseTable makes the starting table once.
 * StatusHud::Update copies that table, lets FillGauges rewrite the runs through SetGauge and
 * SetPairGauge, and remaps the panel picture. The reticule keeps its own table, rewrites eight
 * entries of it from pod -1 on each update, and marks itself for redraw every time.
 */
#include "client/hud/status_hud.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "client/hud/panel_draw.h"
#include "client/hud/panel_world.h"

StatusHud gStatusHud;
ReticuleHud gReticuleHud;

namespace {

// Built on the first update and copied before each use, so one frame's gauge writes never carry
// into the next.
uint8_t gBaseTable[256];
bool gBaseBuilt = false;

int32_t clampPercent(int32_t v) {
  return std::clamp(v, 0, 100);
}

// Entries first..last (inclusive, kept inside the pair gauge's 161..175)
// take the value.
void setRange(uint8_t* table, int32_t first, int32_t last, uint8_t value) {
  // The limits keep writes inside the pair gauge's run; a range whose first exceeds its last
  // writes nothing.
  first = std::max(first, 161);
  last = std::min(last, 175);
  for (int32_t i = first; i <= last; ++i) table[i] = value;
}

}  // namespace

void StatusHud::BuildBaseTable(uint8_t table[256]) {
  // Identity outside the gauge runs. Every entry of a run maps to the run's last index, so an
  // untouched run shows one colour. The runs are 144..159 and 160..175, four of 16 from 16 to 79,
  // and eight of 8 from 80 to 143.
  std::iota(table, table + 256, 0);
  std::fill(table + 144, table + 160, 159);
  std::fill(table + 160, table + 176, 175);
  for (int32_t start : {16, 32, 48, 64}) std::fill(table + start, table + start + 16, start + 15);
  for (int32_t start : {120, 136, 88, 104, 112, 128, 80, 96})
    std::fill(table + start, table + start + 8, start + 7);
}

void StatusHud::SetGauge(uint8_t table[256], int32_t runStart, int32_t runLength, int32_t percent,
                         bool smooth) {
  // Runs shorter than 2, or reaching outside the table, are ignored.
  if (runLength < 2 || runStart < 0 || runStart + runLength > 256) return;
  percent = clampPercent(percent);
  // level counts sub-steps over the run: a 16-run at 50% gives 239 × 50 / 100 = 119, so full = 7.
  const int32_t level = ((runLength - 1) * runLength - 1) * percent / 100;
  const int32_t full = level / runLength;
  const int32_t end = runStart + runLength - 1;
  if (smooth) {
    // Smooth mode gives entries 1..full+1 one brightness and darkens the rest: an 8-run at 50% has
    // level 27, full 3 and brightness 27 / 7 = 3, so entries 1..4 map to start + 3 and 5..7 to
    // start. Any level above 0 gets brightness at least 1.
    int32_t brightness = level / (runLength - 1);
    if (level > 0) brightness = std::max(brightness, 1);
    for (int32_t i = runStart + 1; i <= std::min(runStart + full + 1, end); ++i)
      table[i] = uint8_t(runStart + brightness);
    for (int32_t i = runStart + full + 2; i <= end; ++i) table[i] = uint8_t(runStart);
    return;
  }
  // Stepped mode leaves entries up to full at their base value, sets the next one by the remainder
  // and darkens the rest. The 16-run at 50% maps entry 8 to start + 7 and entries 9..15 to start;
  // at 100%, level 239 gives full 14 and entry 15 maps to itself.
  if (runStart + full + 1 <= end) table[runStart + full + 1] = uint8_t(runStart + level % runLength);
  for (int32_t i = runStart + full + 2; i <= end; ++i) table[i] = uint8_t(runStart);
}

void StatusHud::SetPairGauge(uint8_t table[256], int32_t first, int32_t second) {
  first = clampPercent(first);
  second = clampPercent(second);
  // Both values scale to 0..239, and n counts whole 16-steps of the second. With first 50 and
  // second 20: a 47, b 119, n 2, so 161..162 take 254, 163 takes 252, 164..168 take 253 and
  // 169..175 take 160.
  const int32_t a = second * 239 / 100, b = first * 239 / 100, n = a / 16;
  if (a >= b) {
    const int32_t dark = 160 + ((a - b) / 16 + 1);
    setRange(table, 161, dark - 1, uint8_t(n));
    setRange(table, dark, 160 + n + 1, 254);
    setRange(table, std::max(dark, 160 + n + 2), 175, 160);
  } else {
    setRange(table, 161, 160 + n, 254);
    setRange(table, 161 + n, 161 + n, 252);
    setRange(table, 162 + n, 161 + b / 16, 253);
    setRange(table, std::max(162 + n, 162 + b / 16), 175, 160);
  }
}

void StatusHud::FillGauges(uint8_t table[256], const PodStatusRecord& s) {
  const int32_t teamRuns[4] = {16, 32, 48, 64};
  for (int32_t i = 0; i < 4; ++i) SetGauge(table, teamRuns[i], 16, s.teamPower[i], false);
  SetGauge(table, 144, 16, s.energyPercent, true);
  SetPairGauge(table, s.counterPercent[0], s.counterPercent[1]);
  // Hull i goes to run one[i] and shield i to the 8-run right after it, two[i].
  const int32_t one[4] = {112, 128, 80, 96}, two[4] = {120, 136, 88, 104};
  for (int32_t i = 0; i < 4; ++i) {
    SetGauge(table, one[i], 8, s.hull[i], true);
    SetGauge(table, two[i], 8, s.shield[i], true);
  }
}

void StatusHud::SetPicture(std::unique_ptr<uint8_t[]> pixels, int32_t width, int32_t height) {
  extra_ = std::move(pixels);
  // A null picture sets both sizes to 0; Update then returns at once and Draw blits zero rows.
  pictureWidth_ = extra_ ? width : 0;
  pictureHeight_ = extra_ ? height : 0;
}

void StatusHud::Init(int32_t refreshInterval) {
  SetPicture(nullptr, 0, 0);
  panel_draw::Picture picture = panel_draw::LoadPicture("status.pcx");
  if (picture) {
    const int32_t w = picture.width, h = picture.height;
    SetPicture(std::move(picture.pixels), w, h);
    // Only the picture's rows are ever shown: the texture is as tall as
    // they need (a power of two up to 256), not a whole 256 x 256 square
    // that Glide's texture memory would have to find room for.
    int32_t texHeight = 1;
    while (texHeight < std::min(h, 256)) texHeight *= 2;
    CreateFromImage(256, texHeight, 256, texHeight, 320 - w / 2, 479 - h, picture.palette,
                    refreshInterval);
    // Only the picture's rows are shown: placed by them, the panel keeps to
    // the bottom edge on every screen.
    setPlacementHeight(h);
  }
  Invalidate();
}

void StatusHud::Update() {
  // Without a picture or a lock, nothing changes.
  if (!extra_ || !Lock()) return;
  if (!gBaseBuilt) {
    BuildBaseTable(gBaseTable);
    gBaseBuilt = true;
  }
  uint8_t table[256];
  std::memcpy(table, gBaseTable, sizeof table);
  PodStatusRecord status;
  // Reads the pod from ViewPod(), while the reticule passes -1.
  panelWorld().PodStatus(panelWorld().ViewPod(), &status);
  FillGauges(table, status);
  CopyRemapped(extra_.get(), table, pictureWidth_, pictureHeight_);
  Unlock();
}

void StatusHud::Draw() {
  BlitRows(panel_draw::chipset6() ? 0x1FFFFFFFu : 0xF0FFFFFFu, pictureHeight_);
}

int32_t ReticuleHud::Shade(int32_t value, int32_t base, int32_t steps) {
  // Below 1 the entry maps to index 0 and at 100 or more to base. In between, it moves up to steps
  // + 1 entries past base as the value falls: 50 with base 16 and steps 8 gives 16 + 50 × 9 / 100
  // = 20, and 1 gives 24.
  if (value < 1) return 0;
  if (value >= 100) return base;
  return base + (100 - value) * (steps + 1) / 100;
}

void ReticuleHud::Init(int32_t refreshInterval) {
  extra_.reset();
  pictureWidth_ = pictureHeight_ = 0;
  panel_draw::Picture picture = panel_draw::LoadPicture("reticule.pcx");
  if (picture) {
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    extra_ = std::move(picture.pixels);
    CreateFromImage(pictureWidth_, pictureHeight_, pictureWidth_, pictureHeight_,
                    320 - pictureWidth_ / 2, 240 - pictureHeight_ / 2, picture.palette,
                    refreshInterval);
  }
  // Starts as identity; only entries 16..23 change afterwards.
  std::iota(table_, table_ + 256, 0);
  Invalidate();
}

void ReticuleHud::Update() {
  if (!extra_ || !Lock()) return;
  PodStatusRecord s;
  panelWorld().PodStatus(-1, &s);
  // Table entry 16 + i takes record index order[i] for the hull, and 20 + i does the same for the
  // shield.
  const int32_t order[4] = {2, 0, 3, 1};
  for (int32_t i = 0; i < 4; ++i) {
    table_[16 + i] = uint8_t(Shade(std::clamp(s.hull[order[i]], 0, 100), 16, 8));
    table_[20 + i] = uint8_t(Shade(std::clamp(s.shield[order[i]], 0, 100), 32, 8));
  }
  CopyRemapped(extra_.get(), table_, pictureWidth_, pictureHeight_);
  Unlock();
  // Nothing flags the pod's changes to this panel: it is redrawn on each
  // of its turns in the panel rotation.
  redraw_ = true;
}

void ReticuleHud::Draw() {
  Blit(0xF0FFFFFFu);
}
