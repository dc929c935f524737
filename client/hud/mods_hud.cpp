/*
 * Draws the bays of a pod and turns keys into bay actions through panelWorld. The F1 to F8
 * programs and the F9 to F12 groups come from the settings strings gModFKey and gWeapFKey.
 * ReadSettings parses them at Init, and each change made with the program modifier writes them
 * back and saves the player configuration. HandleKey passes a key through bayKey, programKey and
 * groupKey in turn, and the first one that takes it returns 0. Bay data is fetched from the world
 * each time it is needed; selected_ carries a bay chosen with a digit key to the next F key.
 */
#include "client/hud/mods_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/hud/panel_draw.h"
#include "client/hud/panel_world.h"

ModsHud gModsHud;

namespace {

// The number of bays drawn and read.
constexpr int32_t kBays = 10;
// The module type range accepted from the settings; ModuleKind checks the same range.
constexpr uint32_t kLowestType = 37, kHighestType = 106;
// The F1 to F8 programs before the player sets any.
constexpr uint32_t kDefaultPrograms[ModsHud::kPrograms] = {
    M_REPAIR, M_PHAY, M_JUMPJET, M_ROCKETFUEL, M_GRENADES, M_ROCKEYE, M_CLUSTER, M_TROCKET};
// The groups of F9 to F12 before the player sets any: repair and jumps,
// the thrown explosives, the rockets, the phase weapon.
const std::vector<uint32_t> kDefaultGroups[ModsHud::kGroups] = {
    {M_REPAIR, M_JUMPJET, M_ROCKETFUEL}, {M_GRENADES, M_CLUSTER}, {M_ROCKEYE, M_TROCKET}, {M_PHAY}};

constexpr int32_t kVkF1 = 0x70;

// One hexadecimal field: optional blanks and "0x", then digits up to the
// first other character. False when it holds no digit; values past the
// type range saturate (they are refused anyway).
bool parseHex(const char* begin, const char* end, uint32_t* out) {
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  // "0x" is skipped only when at least one character follows it.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) begin += 2;
  uint32_t value = 0;
  bool any = false;
  for (; begin < end; ++begin) {
    const char c = *begin;
    int32_t d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    any = true;
    value = value > 0xFFFFFFu ? 0xFFFFFFFu : value * 16 + uint32_t(d);
  }
  *out = value;
  return any;
}

// Splits at each separator up to the terminator, into pointer ranges within text. "a==b" gives
// three fields with the middle one empty, and "" gives one empty field.
std::vector<std::pair<const char*, const char*>> split(const char* text, char separator) {
  std::vector<std::pair<const char*, const char*>> fields;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == separator || *p == 0) {
      fields.emplace_back(start, p);
      if (*p == 0) break;
      start = p + 1;
    }
  }
  return fields;
}

// Drops characters from the end until the width is below the limit; an empty text stays empty.
std::string cutTo(const HudSurface& s, std::string text, int32_t width) {
  while (!text.empty() && s.TextWidth(text.c_str()) >= width) text.pop_back();
  return text;
}

}  // namespace

ModsHud::ModsHud() = default;

// The fields are "=" separated hex types, one per F key. A field that is empty, not hex or outside
// 37..106 leaves its key at 0, and fields after the eighth are ignored: "25=zz" gives 0x25 to F1
// and 0 to F2. A null or empty text gives the defaults.
std::array<uint32_t, ModsHud::kPrograms> ModsHud::ParsePrograms(const char* text) {
  std::array<uint32_t, kPrograms> programs{};
  if (!text || !*text) {
    std::copy(std::begin(kDefaultPrograms), std::end(kDefaultPrograms), programs.begin());
    return programs;
  }
  const auto fields = split(text, '=');
  for (size_t i = 0; i < fields.size() && i < size_t(kPrograms); ++i) {
    uint32_t v = 0;
    if (parseHex(fields[i].first, fields[i].second, &v) && v >= kLowestType && v <= kHighestType)
      programs[i] = v;
  }
  return programs;
}

// "?" separates the groups and "=" the types within one. At most 16 groups of at most 64 types are
// read; bad types and those ModuleKind refuses are dropped, so a group can end up empty.
std::vector<std::vector<uint32_t>> ModsHud::ParseGroups(const char* text) {
  std::vector<std::vector<uint32_t>> groups;
  if (!text || !*text) {
    for (const auto& g : kDefaultGroups) groups.push_back(g);
    return groups;
  }
  for (const auto& [begin, end] : split(text, '?')) {
    if (groups.size() == size_t(kLists)) break;
    std::string group(begin, end);
    std::vector<uint32_t> types;
    for (const auto& field : split(group.c_str(), '=')) {
      uint32_t v = 0;
      if (types.size() == size_t(kListTypes)) break;
      if (!parseHex(field.first, field.second, &v) || v < kLowestType || v > kHighestType)
        continue;
      if (!panelWorld().ModuleKind(int32_t(v))) continue;
      types.push_back(v);
    }
    groups.push_back(std::move(types));
  }
  return groups;
}

void ModsHud::ReadSettings() {
  programs_ = ParsePrograms(gModFKey);
  const auto groups = ParseGroups(gWeapFKey);
  // Lists the text does not supply are emptied.
  for (int32_t i = 0; i < kLists; ++i)
    lists_[i] = size_t(i) < groups.size() ? groups[size_t(i)] : std::vector<uint32_t>{};
}

void ModsHud::SavePrograms() {
  std::string text;
  for (int32_t i = 0; i < kPrograms; ++i) {
    char field[16];
    // Lower-case hex without "0x": programs 0x25 and 0x2a start the text "25=2a", and an empty
    // program is written as "0".
    std::snprintf(field, sizeof field, "%s%x", i ? "=" : "", programs_[size_t(i)]);
    text += field;
  }
  std::snprintf(gModFKey, sizeof gModFKey, "%s", text.c_str());
  panelWorld().SaveSettings();
}

void ModsHud::SaveGroups() {
  // The setting holds 79 characters: types that do not fit are left out.
  const size_t limit = sizeof gWeapFKey - 1;
  std::string text;
  // Only the first four lists, the F9 to F12 groups, are written.
  for (int32_t g = 0; g < kGroups; ++g) {
    if (g) text += '?';
    bool first = true;
    for (uint32_t type : lists_[g]) {
      char field[16];
      std::snprintf(field, sizeof field, "%s%x", first ? "" : "=", type);
      // Room for the separators of the groups still to come.
      if (text.size() + std::strlen(field) + size_t(kGroups - 1 - g) > limit) break;
      text += field;
      first = false;
    }
  }
  std::snprintf(gWeapFKey, sizeof gWeapFKey, "%s", text.c_str());
  panelWorld().SaveSettings();
}

void ModsHud::SetPicture(const uint8_t* pixels, int32_t width, int32_t height) {
  extra_.reset();
  pictureWidth_ = pictureHeight_ = 0;
  // Bad arguments leave no picture, and Update then draws nothing.
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  extra_ = std::make_unique<uint8_t[]>(n);
  std::memcpy(extra_.get(), pixels, n);
  pictureWidth_ = width;
  pictureHeight_ = height;
}

void ModsHud::Init(int32_t refreshInterval) {
  SetPicture(nullptr, 0, 0);
  panel_draw::Picture picture = panel_draw::LoadPicture("modlist.pcx");
  uint8_t palette[768];
  if (picture) {
    SetPicture(picture.pixels.get(), picture.width, picture.height);
    std::memcpy(palette, picture.palette, sizeof palette);
  } else {
    // Without modlist.pcx a fallback palette is built, but no picture is kept, so Update draws
    // nothing until SetPicture gives it one.
    for (int32_t k = 0; k < 256; ++k) PaletteSetEntry(0, uint8_t(k), 0, palette, k);
    PaletteSetEntry(1, 1, 1, palette, 1);
    PaletteSetEntry(255, 255, 0, palette, 250);
    PaletteSetEntry(255, 0, 0, palette, 251);
  }
  CreateFromImage(128, 128, 128, 128, 511, 0, palette, refreshInterval);
  // The list follows the player's pod.
  bayPod_ = kPlayerPod;
  Invalidate();
  selected_ = -1;
  ReadSettings();
}

void ModsHud::SetBayList(int32_t podId) {
  bayPod_ = podId;
  Invalidate();
}

void ModsHud::Update() {
  PanelWorld& world = panelWorld();
  PanelPod pod;
  // Nothing is drawn without a picture or while the world reports no player pod.
  if (!extra_ || !world.Pod(-1, &pod)) return;
  SetFont(9);
  if (!Lock()) return;
  BlitImage(extra_.get(), pictureWidth_, pictureHeight_, pictureWidth_, 0, 0, 0, 0);
  const int32_t bayCount = std::clamp(pod.bayCount, 0, kBays);
  // Bay i takes the 12 rows from 10 + 12 i, so the rows under the pod's last bay are cleared to
  // colour 0.
  if (bayCount < kBays) FillRect(0, bayCount * 12 + 10, 127, 127, 0);
  PanelBay bays[kBays];
  PanelPod listed;
  // The list is drawn only when the listed pod and its bays are both found, and a bay with an
  // empty name is skipped.
  if (bayPod_ != kNoBayList && world.Pod(bayPod_, &listed) && world.PodBays(bayPod_, bays)) {
    Print("Modules", 13, 1, 8);
    for (int32_t i = 0; i < kBays; ++i) {
      const PanelBay& bay = bays[i];
      if (bay.name.empty()) continue;
      const int32_t y = 10 + 12 * i;
      // Colour 18 for the pod's active bay, 16 for a flagged bay, and 17 for the rest.
      const uint32_t colour = i == listed.activeBay ? 18 : bay.flag ? 16 : 17;
      Print(cutTo(*this, bay.name, 90).c_str(), 13, y, colour);
      if (bay.count != 0)
        Print(cutTo(*this, std::to_string(bay.count), 23).c_str(), 105, y, colour);
      char mark[2] = {0, 0};
      // The mark is char 128 on the bay selected for programming. Otherwise it is char 129 + p for
      // a program key that holds the bay's type, the highest-numbered such key winning; F1 gives
      // 129.
      if (i == selected_) {
        mark[0] = char(128);
      } else {
        for (int32_t p = kPrograms - 1; p >= 0 && !mark[0]; --p)
          if (bay.type != 0 && programs_[size_t(p)] == uint32_t(bay.type)) mark[0] = char(129 + p);
      }
      if (mark[0]) Print(mark, 118, y, 20);
    }
  }
  Unlock();
  // Nothing flags the pod's changes to this panel: it is redrawn on each
  // of its turns in the panel rotation.
  redraw_ = true;
}

void ModsHud::Draw() {
  Blit(panel_draw::chipset6() ? 0x3FFFFFFFu : 0xFFFFFFFFu);
}

// The character sits in bits 8..15: '1'..'9' give bays 0..8 and '0' gives bay 9, so 0x3100 gives
// 0.
int32_t ModsHud::BayFromDigit(int32_t key) {
  const int32_t c = (key >> 8) & 0xFF;
  if (c >= '1' && c <= '9') return c - '1';
  if (c == '0') return 9;
  return -1;
}

// The virtual key code sits in bits 8..15: 0x7000 gives 1 and 0x7B00 gives 12.
int32_t ModsHud::FunctionKeyNumber(int32_t key) {
  const int32_t c = (key >> 8) & 0xFF;
  if (c >= kVkF1 && c < kVkF1 + 12) return c - kVkF1 + 1;
  return -1;
}

void ModsHud::clearSelection() {
  selected_ = -1;
  Invalidate();
}

// Returns false, requesting nothing, when a bay of the player's pod already holds the type with a
// count of zero; otherwise it asks for the delivery and returns true whatever the world answers.
bool ModsHud::RequestModule(int32_t type) {
  PanelWorld& world = panelWorld();
  PanelBay bays[kBays];
  if (world.PodBays(-1, bays))
    for (const PanelBay& bay : bays)
      if (bay.type == type && type != 0 && bay.count == 0) return false;
  world.RequestDelivery(type);
  return true;
}

int32_t ModsHud::bayKey(int32_t key) {
  const int32_t bay = BayFromDigit(key);
  if (bay < 0) return key;
  PanelWorld& world = panelWorld();
  // With the program modifier the digit only selects the bay for the next F key, and the selection
  // stays.
  if (uint32_t(key) & kProgramModifier) {
    selected_ = bay;
    Invalidate();
    return 0;
  }
  PanelPod pod;
  // The request modifier ejects the bay; a plain digit activates it unless the pod is dead, and a
  // bay past the pod's count does nothing. Every digit key is taken.
  if (world.Pod(-1, &pod) && bay < pod.bayCount) {
    if (uint32_t(key) & kRequestModifier)
      world.EjectBay(bay);
    else if (!pod.dead)
      world.ActivateBay(bay);
  }
  clearSelection();
  return 0;
}

int32_t ModsHud::programKey(int32_t key) {
  const int32_t f = FunctionKeyNumber(key);
  if (f < 1 || f > kPrograms) return key;
  PanelWorld& world = panelWorld();
  const int32_t p = f - 1;
  PanelBay bays[kBays];
  const bool havePod = world.PodBays(-1, bays);
  // The selected bay's type moves to this key after being cleared from every other key, so a type
  // is on one key at most, and it is saved at once. Without a selection the key does nothing.
  if (uint32_t(key) & kProgramModifier) {
    if (selected_ >= 0 && selected_ < kBays) {
      if (!havePod || bays[selected_].type == 0) {
        world.Message("Failed to alter Programming.");
      } else {
        const uint32_t type = uint32_t(bays[selected_].type);
        for (uint32_t& program : programs_)
          if (program == type) program = 0;
        programs_[size_t(p)] = type;
        SavePrograms();
      }
    }
  } else if (uint32_t(key) & kRequestModifier) {
    if (world.RavenFree())
      RequestModule(int32_t(programs_[size_t(p)]));
    else
      world.Message("No raven is available.");
  } else {
    int32_t found = -1;
    // The lowest bay holding the program's type is activated; a program of 0 never matches.
    for (int32_t i = 0; havePod && i < kBays && found < 0; ++i)
      if (programs_[size_t(p)] != 0 && uint32_t(bays[i].type) == programs_[size_t(p)]) found = i;
    if (found >= 0)
      world.ActivateBay(found);
    else
      world.Message("Module not found in current bay loadout.");
  }
  clearSelection();
  return 0;
}

int32_t ModsHud::groupKey(int32_t key) {
  const int32_t f = FunctionKeyNumber(key);
  if (f < 9 || f > 12) return key;
  PanelWorld& world = panelWorld();
  // F9 to F12 use lists 0 to 3.
  std::vector<uint32_t>& group = lists_[f - 9];
  PanelBay bays[kBays];
  const bool havePod = world.PodBays(-1, bays);
  auto inGroup = [&](int32_t type) {
    return std::find(group.begin(), group.end(), uint32_t(type)) != group.end();
  };
  if (uint32_t(key) & kProgramModifier) {
    if (havePod) {
      group.clear();
      // The group becomes the types of the bays now switched on, in bay order, up to 64.
      for (const PanelBay& bay : bays)
        if (bay.type != 0 && bay.on && group.size() < size_t(kListTypes))
          group.push_back(uint32_t(bay.type));
      SaveGroups();
    }
  } else if (uint32_t(key) & kRequestModifier) {
    if (world.RavenFree()) {
      const std::vector<uint32_t> types = group;
      for (uint32_t type : types) RequestModule(int32_t(type));
    } else {
      world.Message("No raven is available.");
    }
  } else if (havePod) {
    for (int32_t i = 0; i < kBays; ++i)
      if (bays[i].type != 0 && bays[i].on != inGroup(bays[i].type)) world.ActivateBay(i);
  }
  clearSelection();
  return 0;
}

int32_t ModsHud::HandleKey(int32_t key) {
  // Key 0 only clears the selection; a key none of the three take comes back unchanged.
  if (key == 0) {
    clearSelection();
    return 0;
  }
  key = bayKey(key);
  if (key == 0) return 0;
  key = programKey(key);
  if (key == 0) return 0;
  return groupKey(key);
}
