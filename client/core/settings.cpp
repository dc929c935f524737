#include "client/core/settings.h"

#include <iterator>
#include <memory>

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
static_assert(std::size(kSettingRows) == kSettingCount + 1);

std::unique_ptr<ValueTable> gSettingTable;
SettingsRenderer* gRenderer = nullptr;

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
  if (gSettingTable) gSettingTable->Save("VR.CFG");
}

bool SetConfigLine(const char* line) {
  if (!gSettingTable || !gSettingTable->ParseLine(line)) return false;
  ApplySettings();
  return true;
}

void ResetSettings() {
  gSettingTable.reset();
  ValueTable defaults;
  defaults.Setup(kSettingRows, nullptr, true, false);
}
