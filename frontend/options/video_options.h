// The options screen's video page: the video card, the 3D device and its
// resolution, canopy density, texture quality and depth, and the effect
// switches. Every choice goes straight into the screen's GameConfig.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/options/display_devices.h"
#include "frontend/options/video_cards.h"
#include "frontend/ui/frame.h"

struct GameConfig;
class CheckBox;
class ComboBox;
class OptionCombo;
class RadioBox;

// The four resolutions the Glide renderer offers, refilled by every page.
std::vector<DisplayMode>& GlideModes();

class VideoOptions : public Frame {
 public:
  static const char* const kClassName;
  explicit VideoOptions(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  // Binds the page to the record and fills every control from it.
  void SetConfig(GameConfig* config);

  void FillVideoCards();
  void Fill3DCards();
  void FillCanopy();
  void FillResolutionsCombo(const std::string& deviceName);
  // The stored device's description; -1 (none stored) picks a default by
  // the number of devices.
  std::string DeviceNameForIndex(int32_t index) const;
  int32_t DeviceIndexByName(const std::string& name) const;
  const DisplayDevice* FindDeviceByName(const std::string& name) const;
  std::string ModeNameForIndex(int32_t index) const;
  int32_t ModeIndexForName(const std::string& name) const;
  static int32_t ModeIndex(const DisplayMode& mode);
  void ApplyCardDefaults(const VideoCardInfo& card);
  void ShowCard(const VideoCardInfo& card);

  void SetHiresTextures(bool on);
  void SetEightBitTextures(bool on);
  static void SetSwitch(CheckBox* box, bool on);

  GameConfig* config = nullptr;
  VideoCardDatabase database;
  VideoCardInfo CurrentCard;
  ComboBox* videoCards = nullptr;
  ComboBox* devices = nullptr;
  ComboBox* resolutions = nullptr;
  OptionCombo* canopy = nullptr;
  RadioBox* hires = nullptr;
  RadioBox* lores = nullptr;
  RadioBox* eightBit = nullptr;
  RadioBox* sixteenBit = nullptr;
  CheckBox* fog = nullptr;
  CheckBox* dynamicLighting = nullptr;
  CheckBox* skyDome = nullptr;
  CheckBox* filter = nullptr;
  CheckBox* glow = nullptr;
  CheckBox* detailMap = nullptr;
  CheckBox* infoBox = nullptr;

 private:
  // The modes "cardresolutions" lists: Glide's, or the stored device's.
  const std::vector<DisplayMode>* modeSource() const;
  bool useGlide(const std::string& deviceName) const;

  // While set, selections the fills make are not written to the record:
  // each fill selects the stored value with notification afterwards.
  bool filling = false;
};
