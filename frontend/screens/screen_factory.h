// Where the screen switcher gets its screens: one factory for every screen
// kind and its entry operation.
#pragma once

#include <cstdint>

class Gadget;

enum class ScreenKind : int32_t {
  Main,
  MissionControl,
  ModuleShop,
  InventorySelect,
  Load,
  Save,
  Briefing,
  Launch,
  Credits,
  Options,
  Skirmish,
  Debriefing,
  Death,
  Final,
  Count
};

// Null when the screen cannot be made.
Gadget* CreateScreen(ScreenKind kind, const char* name, const char* image, int32_t flag);
// The entry operation the switcher calls with its argument: the previous
// state, the state to return to, or nothing, as the kind needs.
void EnterScreen(ScreenKind kind, Gadget* screen, int32_t argument);

// The video player gadget for a file found in the data; it is opened and
// reports when it has finished.
Gadget* CreateVideo(const char* fileName);
bool VideoFinished(Gadget* video);
