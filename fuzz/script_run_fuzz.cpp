// A script file of arbitrary bytes, loaded and, when the verifier lets it
// through, run through its start event, ticks and a few game events against
// a game that does nothing. Script errors only stop the machine here.
#include <cstddef>
#include <cstdint>

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/script/script_file.h"
#include "client/script/script_game.h"
#include "client/script/vrl_script.h"

namespace {

// Stands in for the game: its calls change nothing but the timer serial, and its queries return
// fixed values, so each game call a script makes has a defined result.
class QuietGame : public ScriptGame {
 public:
  void SetTimeOfDay(int32_t) override {}
  void PlayWave(const char*, int32_t, int32_t) override {}
  void ShowMessage(const char*) override {}
  void ConsoleCommand(const char*) override {}
  void SendPlayerToScript() override {}
  void AddInvFileLine(const char*) override {}
  void AddInvTypeNames(const char*) override {}
  // Timer handles count up from 1 and stay distinct for the whole process, because the game object
  // is static and the counter is never reset.
  int32_t ScheduleTimer(int32_t, int32_t) override { return ++serial_; }
  void CancelTimer(int32_t) override {}
  void ReceiveChatText(int32_t, const char*) override {}
  int32_t AttachToXMesh(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
  bool ConfigFileExists() override { return false; }
  void AddInventory(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t AddMenuCommand(const char*, int32_t) override { return 1069; }
  void RemoveMenuCommand(int32_t) override {}
  int32_t CreatePod(int32_t, int32_t, int32_t, const char*, int32_t) override { return 7; }
  int32_t CreateEntity(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) override {
    return 8;
  }
  uint32_t SearchFlagsFor(int32_t, int32_t) override { return 1; }
  void AreaAlert(int32_t, const int32_t*, int32_t, uint32_t) override {}
  void EndGame(int32_t, int32_t, const char*) override {}
  int32_t PlayerObjectId() override { return 7; }
  int32_t CityNumber() override { return 11; }
  int32_t PlayerTeam() override { return 0; }

 private:
  int32_t serial_ = 0;
};

void ignoreError(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Large memories only cost time here; the loader's own limits are tested.
  ScriptFile header;
  // The header is parsed only to drop memories above 1u << 20 (1,048,576) words; LoadBytes parses
  // the same bytes again.
  if (!parseScriptFile({data, size}, header) || header.memoryWords > (1u << 20)) return 0;
  // One game object serves every input; only its pointer is installed and cleared around each run.
  static QuietGame game;
  setScriptGame(&game);
  setScriptErrorSink(&ignoreError);
  // These are initialized before the script exists and shut down in reverse order after its scope
  // closes, so the script is destroyed while they are still up.
  MessageSystem::Init();
  IdRegistry::Init();
  TimedMessages::Init();
  {
    VRLScript script;
    if (script.LoadBytes("FUZZ.vrx", data, size)) {
      // Caps the opcodes a run may execute, so a script that loops forever stops instead of
      // stalling the input.
      script.SetOpcodeBudget(200000);
      script.PostStart();
      for (int32_t tick = 1; tick <= 3; ++tick) script.HandleEvent(kEventTick, tick);
      script.OnMessage(MSG_MYID, MsgArgs{7});
      script.OnMessage(MSG_ADDBUDDY, MsgArgs{8, 19});
      script.OnMessage(MSG_ADDBUDDY, MsgArgs{9, 3});
      // Sends each code from kEventDestroyed through kEventDebugKey with the same arguments.
      for (int32_t code = kEventDestroyed; code <= kEventDebugKey; ++code)
        script.HandleEvent(code, 8, 7, 1);
    }
  }
  TimedMessages::Shutdown();
  IdRegistry::Shutdown();
  MessageSystem::Shutdown();
  // The sink and game pointers are cleared, so nothing from one input reaches the next.
  setScriptErrorSink(nullptr);
  setScriptGame(nullptr);
  return 0;
}
