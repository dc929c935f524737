// A game that knows every player and object, so that every dispatcher case
// acts, and traps on a grid cell or type code out of range, and on an
// object created under an id that is in use (every third id is).
#pragma once

#include <cstdint>
#include <string>

#include "client/net/game_events.h"

namespace net_fuzz {

// Every object is known; ids with id % 5 == 4 (4, 9, 14) are observers and all others pods; types
// below 233 and shot types below 20 are known.
struct AnyGame : net::GameActions {
  Player KnownPlayer(int id) override { return id % 5 == 4 ? Player::Observer : Player::Pod; }
  bool ObjectKnown(int) override { return true; }
  // Every id divisible by 3 counts as in use: 33 and 36 are, 34 and 35 are not.
  bool IdInUse(int id) override { return id % 3 == 0; }
  bool TypeKnown(int type) override { return type < 233; }
  bool ShotTypeKnown(int type) override { return type < 20; }
  // Accepting every untrusted word lets the cases that ask for it go on and act.
  bool AcceptsUntrustedWords(int, int32_t) override { return true; }
  // Own pod 1 and watched pod 2 are distinct ids.
  int OwnPodId() override { return 1; }
  int WatchedPodId() override { return 2; }
  // Clock and tick stay at 0 for every packet.
  uint32_t GameClock() override { return 0; }
  uint32_t GameTick() override { return 0; }
  bool RecordSession() override { return false; }
  int ShotSpeed(int, int) override { return 1; }
  int PodStatusByte3(int) override { return 1; }
  void NetMotionUnpack(int, int32_t, int32_t, int32_t, const int32_t*, uint32_t, uint32_t,
                       const int*) override {}
  void CreatePod(int, const std::string&, int, int) override {}
  void HandleDropIn(int, int32_t, int32_t, int32_t) override {}
  void SendActionEvent(int, int, int) override {}
  void SendToId(int, int, const int32_t*) override {}
  // Projectile and entity creation both check their new id with fresh.
  void FireProjectile(int id, int32_t, int32_t, int32_t, int, int, int, int, int, int) override {
    fresh(id);
  }
  void CreateEntity(int, int, int id, int32_t, int32_t, int32_t, int, int, int, int, int) override {
    fresh(id);
  }
  void SetIdRange(int, int) override {}
  void OnRemotePodState(int, const int*, int) override {}
  void OnRemoteModuleUse(int, int, int, int) override {}
  void HandleLogout(int) override {}
  void ShowPopup(const std::string&) override {}
  void ReceiveChatText(int, const std::string&) override {}
  void ApplyWeather(int) override {}
  void ConsoleCommand(const std::string&) override {}
  void SetAllowedModules(const std::string&) override {}
  // Enabling a type traps on the same bound that TypeKnown answers with, so type 233 or more
  // traps.
  void SetTypeEnabled(int type) override {
    if (type >= 233) __builtin_trap();
  }
  // Both grid setters check the column and row against the same bounds.
  void SetPowerGridCellA(int c, int r, int) override { grid(c, r); }
  void SetPowerGridCellB(int c, int r, int) override { grid(c, r); }
  void SetPodCounter(int, int) override {}
  void SetPlayerCounters(int, int, int, int) override {}
  void ScoreReceived(uint32_t, int, int64_t, const std::string&) override {}
  void SetTimeLeft(int) override {}
  void OnRemotePodMove(int, int, int32_t, int32_t, int32_t, int) override {}
  void UpdatePlayers(int, const std::string&, int, int, int, int) override {}
  void SetPodCounterPair(int, int, int) override {}
  bool SetPodClass(int, int) override { return true; }
  void Report(const std::string&) override {}
  // Traps on an id below 33 or one in use: 34 passes, while 32, 33 and 36 trap.
  void fresh(int id) {
    if (id < 33 || IdInUse(id)) __builtin_trap();
  }
  // Columns and rows 0 to 8 pass, a 9 by 9 grid; c = 9 or r = -1 traps.
  static void grid(int c, int r) {
    if (c < 0 || c > 8 || r < 0 || r > 8) __builtin_trap();
  }
};

}  // namespace net_fuzz
