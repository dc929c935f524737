// The mission script object: one per mission, started with the mission's
// name, ticked by the frame and reached by the rest of the game as receiver
// class MSG_SCRIPT. It turns game happenings into script events, each of
// which runs the script's matching handlers, carries out the script's
// actions and queries, and keeps the mission's end-game codes.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "client/core/message_kinds.h"
#include "client/core/seams/script_seam.h"
#include "client/core/timed_memory.h"
#include "client/script/script_machine.h"

// The script's message handle, for the sound layer's voice-complete
// messages; -1 while no script runs.
extern int32_t gScriptHandle;

enum ScriptEvent : int32_t {
  kEventStart = 0,
  kEventTick,
  kEventDestroyed,
  kEventDamaged,
  kEventModActivated,
  kEventModPicked,
  kEventModDropped,
  kEventPathPoint,
  kEventPathEnd,
  kEventVoiceDone,
  kEventTimer,
  kEventMenu,
  kEventDebugKey,
};

class VRLScript : public ScriptMachine, public MissionScript {
 public:
  VRLScript();
  ~VRLScript() override;

  int32_t Start(const char* missionName) override;
  uint32_t PostStart() override;
  void PostTick() override;
  void PostMenuChoice(int32_t value) override;
  int32_t PrimaryEndGame() const override { return ScriptMachine::PrimaryEndGame(); }
  uint32_t SecondaryEndGame() const override { return ScriptMachine::SecondaryEndGame(); }
  void SetPrimaryEndGameOnce(int32_t code) override;
  int32_t Team() const override { return int32_t(ScriptMachine::Team()); }
  int32_t City() const override { return int32_t(ScriptMachine::City()); }

  bool Load(const char* fileName);
  // Loads from bytes already read (fileName names them in errors).
  bool LoadBytes(const char* fileName, const uint8_t* bytes, size_t size);
  MsgWord OnMessage(int32_t kind, const MsgArgs& a);
  void HandleEvent(int32_t code, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                   int32_t e = 0);

  int32_t CreateObject(int32_t type, int32_t extra, int32_t x, int32_t y, int32_t z,
                       const char* name, int32_t team) override;
  int32_t DestroyObject(int32_t id) override;
  int32_t Perform(int32_t code, MsgWord a1 = 0, MsgWord a2 = 0, MsgWord a3 = 0, MsgWord a4 = 0,
                  MsgWord a5 = 0, MsgWord a6 = 0, MsgWord a7 = 0) override;
  void EndGame(const char* text, int32_t detail) override;

  int32_t handle() const { return handle_; }
  int32_t Handle() const override { return handle_; }
  bool running() const { return running_; }
  int32_t tickCount() const { return ticks_; }
  bool Remembered(int32_t id) const {
    int32_t handle = 0;
    return remembered_->Get(id, &handle);
  }

 private:
  // The handle of a remembered object, or 0.
  int32_t handleOf(MsgWord id) const;
  void remember(int32_t id);
  MsgWord sendWords(int32_t handle, int32_t kind, MsgWord a1, MsgWord a2 = -1, MsgWord a3 = -1,
                    MsgWord a4 = -1, MsgWord a5 = -1, MsgWord a6 = -1);
  void announcePlayer(int32_t id);
  void announceObject(int32_t id, int32_t type);
  void spawnStep(int32_t id);
  int32_t areaCount(int32_t team, int32_t type, int32_t subtype, const int32_t position[3],
                    int32_t radius);
  void configLine(const char* text);

  int32_t ticks_ = 0;
  int32_t handle_ = -1;
  bool running_ = false;
  std::unique_ptr<TimedMemory, void (*)(TimedMemory*)> remembered_;
  int32_t areaCount_ = 0;
  int32_t areaType_ = 0, areaSubtype_ = 0, areaTeam_ = 0;
  // The timers the script has running (their serials); a script may keep
  // at most kMaxTimers of them.
  std::set<int32_t> timers_;

 public:
  static constexpr size_t kMaxTimers = 4096;
};

// What the program installs with InstallMissionScript.
std::unique_ptr<MissionScript> CreateVRLScript();
