// What the HUD asks of the rest of the client: the game's state, the
// current target and the simulation's markers and info boxes. The client
// installs nothing yet for most of it; the default answers below stand in
// (a single-player game in display state 0, nobody observing), and tests
// put fakes in place.
#pragma once

#include <cstdint>

class HudWorld {
 public:
  virtual ~HudWorld() = default;
  // 0 drawn normally, 1 drawn and echoed; others draw no HUD.
  virtual int32_t DisplayState();
  virtual bool Observing();
  virtual bool Multiplayer();
  virtual bool Paused();
  virtual int32_t PlayerTeam();
  virtual int32_t CurrentTarget();
  virtual int32_t ViewPod();
  // The planner's pick marker at the player's position: made once while a
  // point-choosing menu is open, removed when it closes.
  virtual void CreatePickMarker();
  virtual void DestroyPickMarker();
  // Re-renders the pods' info boxes; true when one was redrawn.
  virtual bool UpdatePodInfoBoxes();
  // The selected-target marker and the flashing HUD elements.
  virtual void DrawTargetMarker();
  virtual void DrawHudFlashes();
  // Where the client keeps the text Escape puts back after a pop-up.
  virtual const char* HelpText();
};

HudWorld& hudWorld();
// Null puts the unlinked world back. The caller keeps the world alive.
void setHudWorld(HudWorld* world);
bool HudWorldConnected();
