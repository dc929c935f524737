/*
 * Draws the current target's panel: its picture tinted by team, its hull, shield and energy
 * gauges, its name, its range and, for a pod in single player, its bays. Init loads one picture
 * per slot with pixels moved up by 96 and builds one palette. That palette holds the panel
 * picture's colours below 96, the slot pictures' above, then a grey ramp, four team ramps and
 * interface colours. Label chooses both the text and the picture slot. drawTarget sets table_ runs
 * from the status and blits the panel picture through it. Update draws only when a target exists,
 * and Draw blits only when the last update found the object.
 */
#include "client/hud/target_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "client/core/type_codes.h"
#include "client/hud/hud_world.h"
#include "client/hud/panel_draw.h"
#include "client/render/kit/gfont.h"

TargetHud gTargetHud;

namespace {

constexpr const char* kPictureNames[TargetHud::kSlots - 1] = {
    "pod2t.pcx",   "hvpodt.pcx",  "ltpodt.pcx", "towert.pcx", "mtowert.pcx", "dshipt.pcx",
    "ravent.pcx",  "jammert.pcx", "tankt.pcx",  "hapct.pcx",  "freightt.pcx", "dualt.pcx",
    "monot.pcx",   "basedt.pcx",  "airdt.pcx",  "mod00t.pcx", "mod01t.pcx",  "mod02t.pcx",
    "mod03t.pcx",  "mod04t.pcx",  "mod05t.pcx", "cratet.pcx"};

// One past the last picture slot; objects without a picture get it.
constexpr int32_t kNoPicture = 22;
constexpr int32_t kTextColour = 243, kBayColour = 241, kActiveColour = 240;

// The team tints, by ramp (red, green, blue, violet): the channel weights
// of the brightest step.
struct Tint {
  int32_t base, r, g, b;
};
// Each ramp holds 24 entries from base, scaled in Init from black up to these weights.
constexpr Tint kTints[4] = {
    {120, 255, 60, 40}, {144, 60, 255, 80}, {168, 70, 140, 255}, {192, 220, 80, 255}};

std::string cutTo(const HudSurface& s, std::string text, int32_t width) {
  while (!text.empty() && s.TextWidth(text.c_str()) >= width) text.pop_back();
  return text;
}

}  // namespace

std::string TargetHud::Label(const PanelObject& o, int32_t* slot) {
  struct Kind {
    int32_t type;
    const char* label;
    int32_t slot;
  };
  static constexpr Kind kKinds[] = {
      {E_TOWER, "Tower", 3},         {E_MEGATOWER, "Mega-Tower", 4},
      {E_DROPSHIP, "DropShip", 5},   {E_RAVEN, "Raven", 6},
      {E_JAMMER, "Jammer", 7},       {E_HTANK, "Hover Tank", 8},
      {E_TRANSPORT, "Hover APC", 9}, {E_HFREIGHT, "Hover Freighter", 10},
      {E_DUALD, "Dual Defense", 11}, {E_MONOD, "Mono Defense", 12},
      {E_BASED, "Base Defense", 13}, {E_AIRD, "Air Defense", 14}};
  int32_t s = kNoPicture;
  std::string label = "Unknown";
  if (o.type == E_VORANPOD) {
    label = o.name;
    // Pod subtypes pick slot 2 or 1; any other subtype uses slot 0.
    s = o.subtype == E_POD_MK1 ? 2 : o.subtype == E_POD_MK3 ? 1 : 0;
  } else if (o.type == E_MODULE) {
    label = o.name;
    // A module with a positive count shows it in brackets, e.g. "Name (3)".
    if (o.count > 0) label += " (" + std::to_string(o.count) + ")";
    switch (o.moduleClass) {
      case 2:
      case 4:
        s = 17;
        break;
      case 3:
        s = 19;
        break;
      case 5:
        s = 15;
        break;
      case 6:
        s = 18;
        break;
      case 7:
        s = 21;
        break;
      default:
        s = 16;
        break;
    }
  } else {
    // Other types are looked up in the table; an unlisted type stays "Unknown" with no picture.
    for (const Kind& k : kKinds)
      if (k.type == o.type) {
        label = k.label;
        s = k.slot;
      }
  }
  if (slot) *slot = s;
  return label;
}

void TargetHud::SetRun(uint8_t table[256], int32_t start, int32_t length, int32_t percent) {
  if (start < 0 || length < 1 || start + length > 256) return;
  // Below 1%, the whole run maps to its first index.
  if (percent < 1) {
    std::fill(table + start, table + start + length, uint8_t(start));
    return;
  }
  percent = std::min(percent, 100);
  // Entries 0..level map to start + level and the rest to start. An 8-run at 50% gives level 7 ×
  // 49 / 100 + 1 = 4, so entries 0..4 take start + 4; 100% gives all eight start + 7, and 1% gives
  // level 1.
  const int32_t level = (length - 1) * (percent - 1) / 100 + 1;
  for (int32_t i = 0; i < length; ++i)
    table[start + i] = uint8_t(i <= level ? start + level : start);
}

int32_t TargetHud::TintBase(int32_t team) {
  // Teams 0..3 and 7..10 share the four ramps; any other team gets 0, which drawTarget takes as no
  // tint.
  switch (team) {
    case 0:
    case 7:
      return 192;
    case 1:
    case 8:
      return 120;
    case 2:
    case 9:
      return 144;
    case 3:
    case 10:
      return 168;
    default:
      return 0;
  }
}

std::string TargetHud::RangeText(double distance) {
  char text[48];
  // World units are divided by 96: 960 units print as "Range:   10.0ft".
  std::snprintf(text, sizeof text, "Range: %6.1fft", distance / 96.0);
  return text;
}

void TargetHud::SetPicture(int32_t slot, const uint8_t* pixels, int32_t width, int32_t height) {
  // Valid slots are 0..21. The slot is emptied before the pixel checks, so bad input leaves it
  // without a picture.
  if (slot < 0 || slot >= kNoPicture) return;
  Picture& p = pictures_[slot];
  p = Picture{};
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  p.pixels = std::make_unique<uint8_t[]>(n);
  // Non-zero pixels move up by 96, to the entries Init fills with the pictures' colours; 0 stays
  // 0.
  for (size_t i = 0; i < n; ++i) p.pixels[i] = pixels[i] ? uint8_t(pixels[i] + 96) : 0;
  p.width = width;
  p.height = height;
}

void TargetHud::SetPanelPicture(const uint8_t* pixels, int32_t width, int32_t height) {
  panel_ = Picture{};
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  panel_.pixels = std::make_unique<uint8_t[]>(n);
  std::memcpy(panel_.pixels.get(), pixels, n);
  panel_.width = width;
  panel_.height = height;
}

void TargetHud::Init(int32_t refreshInterval) {
  uint8_t palette[768] = {};
  bool targetPalette = false;
  for (int32_t i = 0; i < kNoPicture; ++i) {
    panel_draw::Picture p = panel_draw::LoadPicture(kPictureNames[i]);
    SetPicture(i, p.pixels.get(), p.width, p.height);
    // Only the first picture that loads supplies colours; its entries 0..159 land at 96..255.
    if (p && !targetPalette) {
      // The pictures' colours follow their pixels to 96 and up.
      std::memcpy(palette + 96 * 3, p.palette, (256 - 96) * 3);
      targetPalette = true;
    }
  }
  panel_draw::Picture panel = panel_draw::LoadPicture("tstat.pcx");
  SetPanelPicture(panel.pixels.get(), panel.width, panel.height);
  // The panel picture keeps its own first 96 colours, since its pixels are copied unshifted.
  if (panel) std::memcpy(palette, panel.palette, 96 * 3);
  for (int32_t k = 0; k < 24; ++k) {
    // The grey ramp runs from 0 at k 0 to 255 at k 23 (k 12 gives 133); each team ramp uses the
    // same steps scaled by its weights.
    const int32_t v = k * 255 / 23;
    PaletteSetEntry(uint8_t(v), uint8_t(v), uint8_t(v), palette, 96 + k);
    for (const Tint& t : kTints)
      PaletteSetEntry(uint8_t(t.r * v / 255), uint8_t(t.g * v / 255), uint8_t(t.b * v / 255),
                      palette, t.base + k);
  }
  // The interface colours.
  for (int32_t i = 240; i < 256; ++i) PaletteSetEntry(160, 160, 160, palette, i);
  PaletteSetEntry(255, 255, 0, palette, 240);
  PaletteSetEntry(140, 210, 255, palette, 241);
  PaletteSetEntry(255, 60, 40, palette, 242);
  PaletteSetEntry(255, 255, 255, palette, 243);
  palette[0] = palette[1] = palette[2] = 0;
  // drawTarget rewrites runs 16..95 for every target it draws.
  std::iota(table_, table_ + 256, 0);
  CreateFromImage(128, 128, 128, 128, 512, 351, palette, refreshInterval);
  font_ = 9;
  shown_ = false;
}

void TargetHud::Update() {
  PanelWorld& world = panelWorld();
  const int32_t target = world.CurrentTarget();
  // With no target the surface is left untouched; Draw hides the panel.
  if (target == -1) return;
  SetFont(font_);
  if (!Lock()) return;
  Clear(0);
  PanelObject object;
  if (world.Object(target, &object)) {
    drawTarget(object);
    shown_ = true;
  } else {
    // A target that cannot be read hides the panel at the next Draw.
    shown_ = false;
  }
  Unlock();
}

void TargetHud::drawTarget(const PanelObject& o) {
  PanelWorld& world = panelWorld();
  int32_t slot = kNoPicture;
  const std::string label = Label(o, &slot);
  // 1. The picture, tinted by team (modules never).
  if (slot != kNoPicture && pictures_[slot].pixels) {
    uint8_t tint[256];
    std::iota(tint, tint + 256, 0);
    // Pixels 96..119, the pictures' first 24 colours, are redirected to the team's ramp; modules
    // and teams without a ramp keep their colours.
    const int32_t base = o.type == E_MODULE ? 0 : TintBase(o.team);
    if (base)
      for (int32_t k = 0; k < 24; ++k) tint[96 + k] = uint8_t(base + k);
    const Picture& p = pictures_[slot];
    BlitImageKeyed(p.pixels.get(), p.width, p.height, p.width, 0, 0, 64, 0, tint);
  }
  // 2. The gauges.
  const bool pod = o.type == E_VORANPOD;
  // Hull i goes to 8-run first[i] and shield i to second[i]; every run is rewritten, so nothing of
  // a previous target remains.
  const int32_t first[4] = {64, 80, 32, 48}, second[4] = {72, 88, 40, 56};
  PodStatusRecord status;
  if (pod) world.PodStatus(o.id, &status);
  for (int32_t i = 0; i < 4; ++i) {
    if (pod) {
      SetRun(table_, first[i], 8, status.hull[i]);
      SetRun(table_, second[i], 8, status.shield[i]);
    } else {
      SetRun(table_, first[i], 8, o.hullPercent);
      // A non-pod's shield and energy runs map to index 0, and every hull run shows its one hull
      // value.
      std::fill(table_ + second[i], table_ + second[i] + 8, 0);
    }
  }
  if (pod)
    SetRun(table_, 16, 16, status.energyPercent);
  else
    std::fill(table_ + 16, table_ + 32, 0);
  const bool scanning = world.Multiplayer() && world.Scanning();
  // While scanning, all hull and shield runs show colour 241 instead of their values.
  if (scanning) {
    for (int32_t i = 0; i < 4; ++i) {
      std::fill(table_ + first[i], table_ + first[i] + 8, 241);
      std::fill(table_ + second[i], table_ + second[i] + 8, 241);
    }
  }
  if (panel_.pixels)
    BlitImageKeyed(panel_.pixels.get(), panel_.width, panel_.height, panel_.width, 0, 0, 64, 64,
                   table_);
  if (scanning) Print("Scanning", 64, 64, 243);
  // 3. The text.
  Print(cutTo(*this, label, 128).c_str(), 0, 0, kTextColour);
  PanelPod player;
  if (world.Pod(-1, &player)) {
    const double dx = double(o.x) - player.x, dy = double(o.y) - player.y,
                 dz = double(o.z) - player.z;
    Print(cutTo(*this, RangeText(std::sqrt(dx * dx + dy * dy + dz * dz)), 128).c_str(), 0, 12,
          kTextColour);
  }
  // 4. A pod's bays, in single player.
  if (!pod || world.Multiplayer()) return;
  PanelBay bays[10];
  PanelPod target;
  if (!world.PodBays(o.id, bays) || !world.Pod(o.id, &target)) return;
  int32_t y = 22;
  // Up to 10 bays, 10 pixels apart from y 22; all ten fit before y 122. An empty or unnamed bay
  // leaves its row blank.
  for (int32_t i = 0; i < 10 && y < 122; ++i, y += 10) {
    if (bays[i].type == 0 || bays[i].name.empty()) continue;
    // The active bay takes colour 240, flagged bays the text colour and others the bay colour.
    const int32_t colour =
        i == target.activeBay ? kActiveColour : bays[i].flag ? kTextColour : kBayColour;
    Print(cutTo(*this, bays[i].name, 128).c_str(), 0, y, uint32_t(colour));
  }
}

void TargetHud::Draw() {
  setScreenY(ScreenHeight - 128);
  // The target is checked again here through hudWorld, so a lost target hides the panel before the
  // next update.
  if (hudWorld().CurrentTarget() == -1) {
    shown_ = false;
    return;
  }
  if (shown_) Blit(panel_draw::glideOpaque());
}
