// The player's settings table: VR.CFG, then the front end's GAME.CFG over it,
// written back to VR.CFG. Every setting is a global of the part that reads it.
#pragma once

#include <cstdint>

#include "client/util/debug_log.h"  // gLogFile, the `logfile` setting
#include "client/util/value_table.h"

#define SETTING(name, variable, value) extern int32_t variable;
#define SETTING_EXTERN(name, variable, value)
#define SETTING_TEXT(name, variable, value) extern char variable[80];
#define SETTING_BAY(name, package, bay)
#include "client/core/settings.def"
#undef SETTING
#undef SETTING_EXTERN
#undef SETTING_TEXT
#undef SETTING_BAY

inline constexpr int kModulePackageCount = 6;
inline constexpr int kPackageBayCount = 10;
// Object-type codes of the stored module packages' bays, 0 for an empty bay
// (the settings bay1a .. bay0f).
extern int32_t gModulePackages[kModulePackageCount][kPackageBayCount];

inline constexpr int32_t kSettingCount = 116;

// Whether the HUD is drawn after the scene rather than inside it, as the
// renderer answered the last ApplySettings.
extern bool gHudAfterScene;

// What ApplySettings hands to and takes from the renderer. The renderer
// registers its implementation; without one the settings are kept and the
// HUD is drawn inside the scene.
class SettingsRenderer {
 public:
  virtual ~SettingsRenderer() = default;
  virtual void DirectSetChipset(int32_t chipset) = 0;
  virtual void DirectSetFilterSetting(int32_t filter) = 0;
  virtual bool DirectChipsetDrawsHud2D() = 0;
};
void SetSettingsRenderer(SettingsRenderer* renderer);

// The rows, in table order, ending with a null-name row.
const ValueRow* SettingRows();

// First call only: the table from "VR.CFG" (defaults when asked), then
// "GAME.CFG" over it, then saves VR.CFG.
void LoadSettings(bool applyDefaults);
void LoadSettingsAndApply(bool applyDefaults);
void ApplySettings();
// Writes the table to "VR.CFG", whole or not at all; nothing before the
// table exists.
void SavePlayerConfig();
// One "name value" line; false without a table or for an invalid line.
bool SetConfigLine(const char* line);
// The same for a line from the game server: the setting takes effect for
// this game, but VR.CFG keeps the player's own value unless the player
// changes the setting afterwards.
bool SetSessionConfigLine(const char* line);

// Forgets the table and restores the defaults (tests start clean).
void ResetSettings();
