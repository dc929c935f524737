// Stand-ins for the joystick, keyboard and mouse, sound and game pages and
// the help display: empty frames that report the calls they get.
#include "client/util/least_layer.h"
#include "frontend/options/option_pages.h"

// Defines, for the named class, its class-name string (the class name spelled by the
// preprocessor), an IsA that matches that name or anything Frame matches, and a ClassName that
// returns the string.
#define VORANTIS_OPTION_PAGE_LEAST(Name)                                \
  const char* const Name::kClassName = #Name;                           \
  bool Name::IsA(const char* className) const {                         \
    return ClassNameIs(className, kClassName) || Frame::IsA(className); \
  }                                                                     \
  const char* Name::ClassName() const {                                 \
    return kClassName;                                                  \
  }

VORANTIS_OPTION_PAGE_LEAST(InputOptions)
VORANTIS_OPTION_PAGE_LEAST(KeyboardMouseOptions)
VORANTIS_OPTION_PAGE_LEAST(SoundOptions)
VORANTIS_OPTION_PAGE_LEAST(GameOptions)
VORANTIS_OPTION_PAGE_LEAST(HelpDisplay)

void InputOptions::SetConfig(GameConfig*) {
  // Each SetConfig body only records the call through leastLayerCall; the GameConfig pointer is
  // not kept, so nothing on the page reads or writes the player's settings.
  leastLayerCall("InputOptions::SetConfig");
}

void KeyboardMouseOptions::SetConfig(GameConfig*) {
  leastLayerCall("KeyboardMouseOptions::SetConfig");
}

void SoundOptions::SetConfig(GameConfig*) {
  leastLayerCall("SoundOptions::SetConfig");
}

void GameOptions::SetConfig(GameConfig*) {
  leastLayerCall("GameOptions::SetConfig");
}

// Clear and Build likewise only record the call, so no tabs or blocks are ever laid out.
void HelpDisplay::Clear() {
  leastLayerCall("HelpDisplay::Clear");
}

void HelpDisplay::Build(const HelpTopic&) {
  leastLayerCall("HelpDisplay::Build");
}
