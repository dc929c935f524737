// What the core's message, id, timer and chat modules need of the rest of
// the client: the start-up module's clock and flags, the console, the HUD,
// sounds, the network and the simulation. Those modules sit above the core
// (or are not built yet), so they reach it through this one interface, which
// the program installs at start-up. Until then the default behaviour below
// answers: time stands at 0, the game is single-player, and every call into
// another subsystem does nothing.
#pragma once

#include <cstdint>

class ClientServices {
 public:
  virtual ~ClientServices() = default;

  // Start-up state and console.
  virtual uint32_t GameTicks() { return 0; }  // GetGameTicks
  virtual bool Multiplayer() { return false; }
  // The city the game plays (the command line's, or the mission script's).
  virtual int32_t CityNumber() { return 0; }
  virtual const char* PlayerName() { return ""; }
  virtual bool MenuOpen() { return false; }  // the open-menu flag
  virtual void ConsoleCommand(const char* /*line*/, bool /*privileged*/) {}
  // HudPanelPoint: a point of the 640 x 480 layout anchored to a HUD panel.
  virtual void HudPanelPoint(int32_t /*anchor*/, int32_t x, int32_t y, int32_t* outX,
                             int32_t* outY) {
    *outX = x;
    *outY = y;
  }
  // The local calendar date (month 1..12).
  virtual void LocalDate(int32_t* month, int32_t* day);

  // The HUD's message panel.
  // These reach the installed HUD (seams/hud_seam.h); nothing without one.
  virtual void MessageHudAddLine(const char* text, int32_t colour);
  // Non-zero when the text does not fit; null clears the edit line.
  virtual int32_t MessageHudSetEditLine(const char* text);
  virtual void MessageHudInvalidate();
  virtual void MessageHudSetHotKey(int32_t key, const char* text, int32_t slot, const char* title,
                                   bool labelled);

  // Textures and 2D drawing of the HUD.
  virtual const void* TextureDbFind(const char* /*name*/) { return nullptr; }
  // A screen quad of the image, modulated by the colour 0xAARRGGBB.
  virtual void DrawScreenQuad(const void* /*image*/, int32_t /*x*/, int32_t /*y*/,
                              int32_t /*width*/, int32_t /*height*/, uint32_t /*colour*/) {}

  // Sounds.
  virtual void SfxPlay2D(int32_t index, int32_t volume);  // Sfx::Play2D

  // Network.
  // Through the installed network (seams/net_seam.h); nothing without one.
  virtual void SendChat(int32_t recipient, int32_t type, const char* text);
  virtual void SendDamage(int32_t targetId, int32_t value, int32_t kind);

  // Simulation.
  // Ticks since the pod of the id last had a network packet.
  virtual int32_t PodTicksSincePacket(int32_t /*podId*/) { return 0; }
  virtual void PerfStatsCountKill(int32_t /*victimId*/, int32_t /*killerId*/) {}
  virtual void PerfStatsCountDamage(int32_t /*victimId*/, int32_t /*attackerId*/, int32_t /*kind*/,
                                    int32_t /*amount*/) {}
  virtual void ToggleTeamPodModel() {}
};

// The installed services, or the defaults above.
ClientServices& clientServices();
// Installs services (null: the defaults again). The caller keeps them alive.
void setClientServices(ClientServices* services);
