// Fresh core modules, an initialised pod list, recording pod services and a
// fake clock and HUD (the client services).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/app_frame.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/sim/ground/observer_list.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_poses.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"
#include "client/util/random.h"
#include "tests/client/core/fake_services.h"
#include "tools/asset_writers/sample_pod_parts.h"

// Compares all three coordinates, so EXPECT_EQ and EXPECT_NE can take WorldPoint values directly.
inline bool operator==(const WorldPoint& a, const WorldPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Each override appends one text line to calls, and the tests count those lines with count(). Only
// payEnergy, updateOk and nextChannel decide what the overrides return, so a test steers the code
// under test by setting these fields.
class RecordingPodServices : public PodServices {
 public:
  void AppEndGame(int32_t reason, int32_t, const char* text) override {
    // The second argument is ignored; a null text gives only the reason, so reason 9 becomes "end
    // 9".
    calls.push_back("end " + std::to_string(reason) + (text ? std::string(" ") + text : ""));
  }
  void ScriptEndGameOnce(int32_t code) override {
    calls.push_back("script end " + std::to_string(code));
  }
  bool PayEnergy(Robot&, int32_t amount) override {
    calls.push_back("pay " + std::to_string(amount));
    return payEnergy;
  }
  void SendJump(Robot&) override { calls.push_back("send jump"); }
  void SendAction(Robot&, int32_t event, int32_t type) override {
    // A zero type adds no suffix: event 7 with type 0 records "send action 7", event 3 with type 5
    // records "send action 3 type 5".
    calls.push_back("send action " + std::to_string(event) +
                    (type ? " type " + std::to_string(type) : std::string()));
  }
  void SendDestroyAck(int32_t id) override { calls.push_back("ack " + std::to_string(id)); }
  void SendEject(Robot&, int32_t bay) override { calls.push_back("send eject " + std::to_string(bay)); }
  void SendUseModBay(Robot&, int32_t bay) override {
    calls.push_back("send usemod " + std::to_string(bay));
  }
  void SendExplosion(Robot&, int32_t value, const WorldPoint& at) override {
    calls.push_back("send explosion " + std::to_string(value) + " " + std::to_string(at.x) + "," +
                    std::to_string(at.y) + "," + std::to_string(at.z));
  }
  int32_t Sfx3DPlay(int32_t sound, const WorldPoint&) override {
    calls.push_back("play " + std::to_string(sound));
    // Hands out channels 1, 2, 3… in the order sounds are played, so a test can predict the
    // channel of each play.
    return nextChannel++;
  }
  bool SfxUpdate(int32_t channel, const WorldPoint&) override {
    calls.push_back("update " + std::to_string(channel));
    // Setting updateOk to false makes every update report the sound as ended.
    return updateOk;
  }
  void SfxStop(int32_t channel) override { calls.push_back("stop " + std::to_string(channel)); }
  void TakeDamage(Robot&, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    calls.push_back("damage");
  }
  bool AiPointMode() override { return aiPoint; }
  bool SessionRunning() override { return true; }

  int count(const std::string& call) const {
    int n = 0;
    // Counts only exact matches, so "ack 77" does not count "ack 7".
    for (const auto& c : calls) n += c == call;
    return n;
  }

  std::vector<std::string> calls;
  bool payEnergy = true;
  bool aiPoint = false;
  bool updateOk = true;
  int32_t nextChannel = 1;
};

class PodTest : public ::testing::Test {
 protected:
  // Values, sim state and the random seed are reset first. The message system and id registry come
  // up before the services and part loaders are installed, and InitPods runs last because it needs
  // all of them.
  void SetUp() override {
    ResetGameValues();
    resetSimState();
    randomSeed(1);
    gAppState.paused = false;
    gGame.skirmish = 0;
    gGame.team = 0;
    gGame.city = 7;
    MessageSystem::Init();
    IdRegistry::Init();
    setPodServices(&pods);
    PodPartSets::SetLoaders(samplePodPart, plainJumpPoses);
    InitPods();
  }
  void TearDown() override {
    // Pods are shut down while their loaders, services and registry still exist; the rest is torn
    // down in reverse order of SetUp.
    ShutdownPods();
    PodPartSets::SetLoaders(nullptr, nullptr);
    ObserverList::Reset();
    setPodServices(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
    gAppState.paused = false;
    gGame.skirmish = 0;
  }

  Robot* player(int32_t team = 0) {
    // The team has to be set before SetPlayerId(-1), so that the player's pod is created on that
    // team.
    gGame.team = team;
    SetPlayerId(-1);
    return PlayerRobot();
  }
  Robot* pod(int32_t team, int32_t type = E_POD_MK2, const char* name = "Bot") {
    // Every pod starts at the origin under a fresh id and is looked up again by that id.
    return FindPod(CreatePodNewId(WorldPoint{0, 0, 0}, name, team, type));
  }
  // The HUD lines shown since the start, without their colour.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& c : client.calls)
      if (c.rfind("line ", 0) == 0) out.push_back(c.substr(c.find(' ', 5) + 1));
    return out;
  }
  int countLine(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines()) n += l == text;
    return n;
  }

  // The fake clock and HUD: tests set client.ticks and client.multiplayer, and the HUD lines land
  // in client.calls.
  FakeServices client;
  RecordingPodServices pods;
};
