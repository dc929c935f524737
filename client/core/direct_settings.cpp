/*
 * One DirectSettings, created on first use, forwards each settings call to the Direct3D renderer's
 * global function of the same name.
 */
#include "client/core/direct_settings.h"

#include "client/render/direct.h"

namespace {

class DirectSettings final : public SettingsRenderer {
 public:
  void DirectSetChipset(int32_t chipset) override { ::DirectSetChipset(chipset); }
  void DirectSetFilterSetting(int32_t filter) override { ::DirectSetFilterSetting(filter); }
  bool DirectChipsetDrawsHud2D() override { return ::DirectChipsetDrawsHud2D(); }
};

}  // namespace

SettingsRenderer& DirectSettingsRenderer() {
  static DirectSettings settings;
  return settings;
}
