// A world of the panels' own: one player pod with bays, a target, pods for
// the roster, a settable wall clock and a log of what the panels asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/core/type_codes.h"
#include "client/hud/panel_world.h"

// Tests set the public fields directly and every query returns them as they stand. The command
// methods append a short text line to log, so a test can check what a panel asked for and in what
// order.
struct FakePanelWorld : PanelWorld {
  bool multiplayer = false, observing = false, droppedIn = true, scanning = false;
  bool ravenFree = true;
  // seconds starts at 1000 rather than 0, so a test can step the wall clock forward or check its
  // parity from a known value.
  uint32_t ticks = 0, seconds = 1000;
  // A value of -1 in target, view or alternation stands for none.
  int32_t target = -1, view = -1, alternation = -1, observers = 0;
  PanelPod player;
  PanelBay bays[10];
  PodStatusRecord status;
  std::map<int32_t, PanelObject> objects;
  std::map<int32_t, PanelAiInfo> ai;
  std::vector<PanelPod> pods;
  std::vector<std::string> observerNames;
  std::vector<PanelBlip> blips;
  std::vector<std::string> log;
  PanelMouse mouse;
  // Clearing havePlayer makes Pod and PodBays fail for the player's id, while roster pods still
  // answer.
  bool havePlayer = true;

  FakePanelWorld() {
    player.id = 1;
    player.name = "Me";
    player.bayCount = 10;
  }
  bool Multiplayer() override { return multiplayer; }
  bool Observing() override { return observing; }
  bool DroppedIn() override { return droppedIn; }
  uint32_t Ticks() override { return ticks; }
  uint32_t WallSeconds() override { return seconds; }
  int32_t PlayerId() override { return player.id; }
  int32_t ViewPod() override { return view; }
  int32_t CurrentTarget() override { return target; }
  // The id is ignored: every pod reports the same status record and the call never fails.
  bool PodStatus(int32_t, PodStatusRecord* out) override {
    *out = status;
    return true;
  }
  bool Pod(int32_t id, PanelPod* out) override {
    // An id of -1 and the player's own id both mean the player. This is checked before the roster,
    // so a roster pod carrying the player's id is never returned.
    if ((id == -1 || id == player.id) && havePlayer) {
      *out = player;
      return true;
    }
    for (const PanelPod& p : pods)
      if (p.id == id) {
        *out = p;
        return true;
      }
    return false;
  }
  bool PodBays(int32_t id, PanelBay out[10]) override {
    if (!(id == -1 || id == player.id) || !havePlayer) return false;
    for (int i = 0; i < 10; ++i) out[i] = bays[i];
    return true;
  }
  std::vector<PanelPod> Pods() override { return pods; }
  int32_t ObserverCount() override { return observers; }
  std::vector<std::string> ObserverNames() override { return observerNames; }
  int32_t AlternationInterval() override { return alternation; }
  // Each activation flips the bay's on flag, so two calls leave it as it was. bay indexes bays
  // directly and must lie in 0..9.
  void ActivateBay(int32_t bay) override {
    log.push_back("activate " + std::to_string(bay));
    bays[bay].on = !bays[bay].on;
  }
  void EjectBay(int32_t bay) override { log.push_back("eject " + std::to_string(bay)); }
  bool RavenFree() override { return ravenFree; }
  bool RequestDelivery(int32_t type) override {
    log.push_back("deliver " + std::to_string(type));
    return true;
  }
  // Type codes 37 through 106 inclusive count as modules; 36 and 107 do not.
  bool ModuleKind(int32_t type) override { return type >= 37 && type <= 106; }
  void Message(const char* text) override { log.push_back(std::string("message ") + text); }
  void SaveSettings() override { log.push_back("save"); }
  bool Object(int32_t id, PanelObject* out) override {
    auto it = objects.find(id);
    if (it == objects.end()) return false;
    *out = it->second;
    return true;
  }
  bool Scanning() override { return scanning; }
  std::vector<PanelBlip> Blips() override { return blips; }
  int32_t CityNumber() override { return 7; }
  // The y coordinate is dropped, so a call with (5, 9, 12) logs "marker 5 12".
  void MovePickMarker(int32_t x, int32_t, int32_t z) override {
    log.push_back("marker " + std::to_string(x) + " " + std::to_string(z));
  }
  PanelMouse Mouse() override { return mouse; }
  // AI info exists only for ids placed in ai. For any other id, out is left untouched and the call
  // returns false.
  bool AiInfo(int32_t id, PanelAiInfo* out) override {
    auto it = ai.find(id);
    if (it == ai.end()) return false;
    *out = it->second;
    return true;
  }
};
