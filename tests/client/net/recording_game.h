// A game that records every call the dispatcher makes, one line each.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "client/net/game_events.h"

// Stands in for the game behind the network dispatcher: each action the dispatcher performs is
// formatted into one text line and appended to calls, so a test can compare the whole sequence as
// strings. Queries are answered from the pods, observers and objects sets and the plain fields,
// which a test fills before feeding messages, and they add nothing to calls. Fixed answers for the
// clock, shot speed and status byte keep every recorded line the same from run to run.
struct RecordingGame : net::GameActions {
  std::vector<std::string> calls;
  std::set<int> pods, observers, objects;
  int ownPod = 0, watched = -1;
  bool record = false;
  uint32_t tick = 0;

  // snprintf into a 256-byte buffer cuts a line longer than 255 characters instead of overrunning
  // it.
  template <typename... A>
  void note(const char* format, A... a) {
    char line[256];
    std::snprintf(line, sizeof line, format, a...);
    calls.push_back(line);
  }
  // As the simulation's lookup does, -1 names the player's own pod.
  Player KnownPlayer(int id) override {
    // An id found in pods is a pod even if observers also holds it, since pods is checked first.
    if (id == -1 || pods.count(id)) return Player::Pod;
    if (observers.count(id)) return Player::Observer;
    return Player::None;
  }
  // Negative ids pass the registry's check; nothing is registered under them.
  bool ObjectKnown(int id) override { return id < 0 || objects.count(id) || pods.count(id); }
  // Unlike ObjectKnown, a negative id is in use only if some set holds it, and ids in observers
  // count here too.
  bool IdInUse(int id) override { return objects.count(id) || pods.count(id) || observers.count(id); }
  // Only the upper bound is tested, so 0 to 232 and every negative type are known.
  bool TypeKnown(int type) override { return type < 233; }
  // As with TypeKnown, any type below 20 passes, negative ones included.
  bool ShotTypeKnown(int type) override { return type < 20; }
  // Every kind but 2 takes the words; the value argument is ignored.
  bool AcceptsUntrustedWords(int kind, int32_t) override { return kind != 2; }
  int OwnPodId() override { return ownPod; }
  int WatchedPodId() override { return watched; }
  // A constant, so anything built from the game clock comes out the same on every run.
  uint32_t GameClock() override { return 0x01020304; }
  uint32_t GameTick() override { return tick; }
  bool RecordSession() override { return record; }
  int ShotSpeed(int, int) override { return 100; }
  int PodStatusByte3(int) override { return 7; }
  // All eight s values and all four q values go into the line, so a change in any unpacked field
  // changes the recorded text.
  void NetMotionUnpack(int id, int32_t x, int32_t y, int32_t z, const int32_t s[8], uint32_t time,
                       uint32_t bits, const int q[4]) override {
    note("motion %d %d %d %d s %d %d %d %d %d %d %d %d t %u b %u q %d %d %d %d", id, x, y, z, s[0],
         s[1], s[2], s[3], s[4], s[5], s[6], s[7], time, bits, q[0], q[1], q[2], q[3]);
  }
  void CreatePod(int id, const std::string& name, int team, int type) override {
    note("pod %d %s team %d type %d", id, name.c_str(), team, type);
  }
  void HandleDropIn(int id, int32_t x, int32_t y, int32_t z) override {
    note("dropin %d %d %d %d", id, x, y, z);
  }
  void SendActionEvent(int id, int action, int type) override { note("action %d %d %d", id, action, type); }
  // Only the first three of the ten words are recorded; differences in the rest do not show in
  // calls.
  void SendToId(int id, int kind, const int32_t a[10]) override {
    note("send %d kind %d %d %d %d", id, kind, a[0], a[1], a[2]);
  }
  void FireProjectile(int id, int32_t x, int32_t y, int32_t z, int h, int p, int speed, int owner,
                      int shot, int value) override {
    note("fire %d %d %d %d h %d p %d v %d own %d shot %d %d", id, x, y, z, h, p, speed, owner, shot, value);
  }
  // Only the type, id and creator are kept; position and the other arguments are dropped.
  void CreateEntity(int type, int, int id, int32_t, int32_t, int32_t, int, int, int, int creator,
                    int) override {
    note("entity %d id %d by %d", type, id, creator);
  }
  void SetIdRange(int first, int last) override { note("range %d %d", first, last); }
  // Only s[0] to s[2] of the nine state values are recorded.
  void OnRemotePodState(int pod, const int s[9], int last) override {
    note("state %d %d %d %d %d", pod, s[0], s[1], s[2], last);
  }
  void OnRemoteModuleUse(int pod, int bay, int a, int b) override { note("bay %d %d %d %d", pod, bay, a, b); }
  void HandleLogout(int id) override { note("logout %d", id); }
  void ShowPopup(const std::string& t) override { note("popup %s", t.c_str()); }
  void ReceiveChatText(int s, const std::string& t) override { note("chat %d %s", s, t.c_str()); }
  void ApplyWeather(int s) override { note("weather %d", s); }
  void ConsoleCommand(const std::string& l) override { note("console %s", l.c_str()); }
  void SetAllowedModules(const std::string& t) override { note("modules %s", t.c_str()); }
  void SetTypeEnabled(int t) override { note("enable %d", t); }
  void SetPowerGridCellA(int c, int r, int v) override { note("A %d %d %d", c, r, v); }
  void SetPowerGridCellB(int c, int r, int v) override { note("B %d %d %d", c, r, v); }
  void SetPodCounter(int p, int v) override { note("counter %d %d", p, v); }
  void SetPlayerCounters(int a, int b, int c, int d) override { note("score %d %d %d %d", a, b, c, d); }
  // The name string is not recorded; total goes through long long so that it matches %lld on every
  // platform.
  void ScoreReceived(uint32_t p, int m, int64_t total, const std::string&) override {
    note("points %u %d %lld", p, m, (long long)total);
  }
  void SetTimeLeft(int s) override { note("time %d", s); }
  // Of the position only x is kept, together with the age and heading.
  void OnRemotePodMove(int id, int age, int32_t x, int32_t, int32_t, int h) override {
    note("jump %d %d %d %d", id, age, x, h);
  }
  void UpdatePlayers(int key, const std::string& n, int x, int y, int font, int colour) override {
    note("players key %d %s x %d y %d font %d colour %d", key, n.c_str(), x, y, font, colour);
  }
  void SetPodCounterPair(int p, int a, int b) override { note("pair %d %d %d", p, a, b); }
  // Always answers true after noting the call, so the class change is seen as accepted.
  bool SetPodClass(int pod, int type) override {
    note("class %d %d", pod, type);
    return true;
  }
  void Report(const std::string& m) override { note("report %s", m.c_str()); }
};

