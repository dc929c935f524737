/*
 * Keeps every setting as a plain global declared through the settings.def X-macro list and runs
 * one ValueTable over a row per setting. LoadSettings builds that table once from VR.CFG and then
 * GAME.CFG. ApplySettings passes the chipset and filter to the registered renderer and reads back
 * where the HUD is drawn. Lines from the game server record each changed row with the player's
 * earlier value, so SavePlayerConfig can write the player's values to VR.CFG and then restore the
 * session's values.
 */
#include "client/core/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Defines the integer and 80-byte text globals here. SETTING_EXTERN globals are defined by the
// parts that read them, and bay rows point into gModulePackages.
#define SETTING(name, variable, value) int32_t variable = value;
#define SETTING_EXTERN(name, variable, value)
#define SETTING_TEXT(name, variable, value) char variable[80] = value;
#define SETTING_BAY(name, package, bay)
#include "client/core/settings.def"
#undef SETTING
#undef SETTING_EXTERN
#undef SETTING_TEXT
#undef SETTING_BAY

int32_t gModulePackages[kModulePackageCount][kPackageBayCount] = {};
bool gHudAfterScene = false;

namespace {

// Holds one row per settings.def entry, in its order. Integer rows point at their global, with the
// default in the fifth field. Text rows point at their buffer and its size, with the default in
// the last field. A null-name row ends the list.
const ValueRow kSettingRows[] = {
#define SETTING(name, variable, value) {#name, &variable, nullptr, 0, value, ""},
#define SETTING_EXTERN(name, variable, value) {#name, &variable, nullptr, 0, value, ""},
#define SETTING_TEXT(name, variable, value) {#name, nullptr, variable, sizeof variable, 0, value},
#define SETTING_BAY(name, package, bay) {#name, &gModulePackages[package][bay], nullptr, 0, 0, ""},
#include "client/core/settings.def"
#undef SETTING
#undef SETTING_EXTERN
#undef SETTING_TEXT
#undef SETTING_BAY
    {nullptr, nullptr, nullptr, 0, 0, nullptr},
};
// settings.def must expand to exactly kSettingCount rows; the one extra row is the terminator.
static_assert(std::size(kSettingRows) == kSettingCount + 1);

std::unique_ptr<ValueTable> gSettingTable;
SettingsRenderer* gRenderer = nullptr;

// What one row holds, integer or text.
struct RowValue {
  int32_t number = 0;
  std::string text;
  bool operator==(const RowValue&) const = default;
};

RowValue valueOf(const ValueRow& row) {
  RowValue value;
  if (row.intValue) value.number = *row.intValue;
  // strnlen stops at textSize, so a buffer without a terminator is read only up to its end.
  if (row.textValue) value.text.assign(row.textValue, strnlen(row.textValue, row.textSize));
  return value;
}

void putValue(const ValueRow& row, const RowValue& value) {
  if (row.intValue) *row.intValue = value.number;
  if (row.textValue && row.textSize > 0)
    std::snprintf(row.textValue, row.textSize, "%s", value.text.c_str());
}

// A setting the game server changed for this game, with the player's own
// value that VR.CFG keeps.
struct SessionSetting {
  const ValueRow* row;
  RowValue player;
  RowValue session;
};
std::vector<SessionSetting> gSessionSettings;

}  // namespace

void SetSettingsRenderer(SettingsRenderer* renderer) {
  gRenderer = renderer;
}

const ValueRow* SettingRows() {
  return kSettingRows;
}

void LoadSettings(bool applyDefaults) {
  if (gSettingTable) return;
  gSettingTable = std::make_unique<ValueTable>();
  gSettingTable->Setup(kSettingRows, "VR.CFG", applyDefaults, true);
  gSettingTable->Setup(kSettingRows, "GAME.CFG", false, true);
  SavePlayerConfig();
}

void LoadSettingsAndApply(bool applyDefaults) {
  LoadSettings(applyDefaults);
  ApplySettings();
}

void ApplySettings() {
  // 8bitTextures is read by the renderer from its global.
  if (!gRenderer) {
    gHudAfterScene = false;
    return;
  }
  gRenderer->DirectSetChipset(gChipset);
  gRenderer->DirectSetFilterSetting(gFilter);
  gHudAfterScene = gRenderer->DirectChipsetDrawsHud2D();
}

void SavePlayerConfig() {
  if (!gSettingTable) return;
  // Settings the server changed are written as the player had them; one the
  // player has changed since is the player's again.
  std::erase_if(gSessionSettings,
                [](const SessionSetting& s) { return valueOf(*s.row) != s.session; });
  // Example: the server set a row from 0 to 2 and it still reads 2, so it is written as 0 for the
  // save and set back to 2 afterwards.
  for (const SessionSetting& s : gSessionSettings) putValue(*s.row, s.player);
  gSettingTable->Save("VR.CFG");
  for (const SessionSetting& s : gSessionSettings) putValue(*s.row, s.session);
}

bool SetConfigLine(const char* line) {
  if (!gSettingTable || !gSettingTable->ParseLine(line)) return false;
  ApplySettings();
  return true;
}

bool SetSessionConfigLine(const char* line) {
  if (!gSettingTable) return false;
  std::vector<RowValue> before;
  before.reserve(kSettingCount);
  for (int32_t i = 0; i < kSettingCount; ++i) before.push_back(valueOf(kSettingRows[i]));
  if (!SetConfigLine(line)) return false;
  for (int32_t i = 0; i < kSettingCount; ++i) {
    const ValueRow* row = &kSettingRows[i];
    RowValue now = valueOf(*row);
    // Only rows whose integer or text differs after the line are recorded; before[i] is the value
    // the player had.
    if (now == before[size_t(i)]) continue;
    auto it = std::find_if(gSessionSettings.begin(), gSessionSettings.end(),
                           [row](const SessionSetting& s) { return s.row == row; });
    if (it == gSessionSettings.end()) {
      gSessionSettings.push_back({row, before[size_t(i)], std::move(now)});
    } else {
      // The player changed it after the server did: that is the value to keep.
      if (before[size_t(i)] != it->session) it->player = before[size_t(i)];
      it->session = std::move(now);
    }
  }
  return true;
}

// Drops every session record and the table. A temporary table with no file and applyDefaults set
// then writes the defaults back into the globals.
void ResetSettings() {
  gSessionSettings.clear();
  gSettingTable.reset();
  ValueTable defaults;
  defaults.Setup(kSettingRows, nullptr, true, false);
}
