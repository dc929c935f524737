// A world over fresh core modules, with a call probe that records the calls
// of the seams left unlinked.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

// One probed call: the seam's name and the object it was called on.
struct RecordedCall {
  std::string name;
  void* object;
};

// Keeps every probed call except those with Draw in the name and PhysicalObject::Move. When steer
// is set it decides the result handed back; otherwise the seam's own result passes through.
class Recorder : public ObjectCallProbe {
 public:
  bool Call(const char* name, void* object, bool result) override {
    if (!std::strstr(name, "Draw") && std::strcmp(name, "PhysicalObject::Move") != 0) {
      calls.push_back({name, object});
    }
    return steer ? steer(name, object, result) : result;
  }
  int count(const std::string& name) const {
    int n = 0;
    // Counts exact name matches only.
    for (const auto& c : calls) n += c.name == name;
    return n;
  }
  std::vector<RecordedCall> calls;
  std::function<bool(const char*, void*, bool)> steer;
};

// A game clock the test advances, and the game's network switch.
struct TestClock : ClientServices {
  uint32_t GameTicks() override { return ticks; }
  bool Multiplayer() override { return multiplayer; }
  int32_t CityNumber() override { return city; }
  uint32_t ticks = 0;
  bool multiplayer = false;
  int32_t city = 0;
};

class WorldTest : public ::testing::Test {
 protected:
  // The probe is installed before World::Init so that Init's calls pass through it; they are then
  // cleared so each test starts with an empty record. TearDown undoes the steps in reverse order.
  void SetUp() override {
    ResetGameValues();
    resetSimState();
    randomSeed(1);
    MessageSystem::Init();
    IdRegistry::Init();
    setObjectCallProbe(&recorder);
    World::Init();
    recorder.calls.clear();
  }
  void TearDown() override {
    World::Shutdown();
    setObjectCallProbe(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }

  // The live object of an id.
  static PhysicalObject* object(int32_t id) {
    // Gives nullptr for an id that is no longer registered, as after a destroyed unit is removed.
    const IdEntry* e = IdRegistry::Find(id);
    return e ? static_cast<Unit*>(MessageSystem::objectOf(e->handle)) : nullptr;
  }
  static int32_t make(int32_t type, int32_t subtype = 0, int32_t team = 1, int32_t x = 0) {
    // An id of -1 asks for a new id; the result is -1 when the factory refuses.
    return World::CreateEntity(type, subtype, -1, x, 0, 0, 0, 0, 0, -1, 0, team);
  }

  Recorder recorder;
};
