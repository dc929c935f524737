// A loaded script over a recording fake game, with script errors thrown
// instead of shutting the client down.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/script/script_game.h"
#include "client/script/vrl_script.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"
#include "tools/vrxasm/vrxasm.h"

// Carries the script's error text so a test can catch it, as errorOf does.
struct ScriptErrorThrown : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every call the script makes of the game, one line each.
class RecordingGame : public ScriptGame {
 public:
  // One formatted line per game call, in call order, compared as a whole by the tests.
  std::vector<std::string> calls;
  // Ids for both pods and entities come from this one counter.
  int32_t nextId = 500;
  // CreateObject's city test reads this value, and type 204 is only made in city 11.
  int32_t city = 7;
  int32_t team = 1;
  // -1 means no player object.
  int32_t player = -1;
  // Inventory delivery waits for this to be true.
  bool configExists = false;
  // Counts accepted menu commands. The first eight get ids 1069 and up, and any later one gets 0.
  int32_t menuSlots = 0;
  // Timer serials count up from 900, so the first timer is 900 and the next 901.
  int32_t nextSerial = 900;

  void log(const std::string& s) { calls.push_back(s); }
  // Widens to 64 bits before formatting, so every integer type prints the same way.
  static std::string n(int64_t v) { return std::to_string(v); }

  void SetTimeOfDay(int32_t s) override { log("time " + n(s)); }
  // Only the file name is logged, and the other two arguments are ignored.
  void PlayWave(const char* name, int32_t, int32_t) override { log(std::string("wave ") + name); }
  // Runs inside ShowMessage, so a test can act in the middle of a handler run.
  std::function<void()> onShow;
  void ShowMessage(const char* text) override {
    log(std::string("text ") + text);
    if (onShow) onShow();
  }
  void ConsoleCommand(const char* line) override { log(std::string("console ") + line); }
  void SendPlayerToScript() override { log("sendplayer"); }
  void AddInvFileLine(const char* t) override { log(std::string("invline ") + t); }
  void AddInvTypeNames(const char* t) override { log(std::string("itm ") + t); }
  int32_t ScheduleTimer(int32_t ticks, int32_t) override {
    log("timer " + n(ticks));
    return nextSerial++;
  }
  void CancelTimer(int32_t serial) override { log("cancel " + n(serial)); }
  void ReceiveChatText(int32_t sender, const char* t) override {
    log("chat " + n(sender) + " " + t);
  }
  int32_t AttachToXMesh(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override {
    log("xmesh " + n(a) + " " + n(b) + " " + n(c) + " " + n(d) + " " + n(e));
    return 0;
  }
  bool ConfigFileExists() override { return configExists; }
  void AddInventory(int32_t item, int32_t t, int32_t sub, int32_t qty) override {
    log("inventory " + n(item) + " " + n(t) + " " + n(sub) + " " + n(qty));
  }
  int32_t AddMenuCommand(const char* text, int32_t value) override {
    log(std::string("menu ") + text + " " + n(value));
    // Returns 1069 + n for the n-th accepted command while fewer than 8 are taken, then 0 with no
    // slot used.
    return menuSlots < 8 ? 1069 + menuSlots++ : 0;
  }
  void RemoveMenuCommand(int32_t id) override { log("unmenu " + n(id)); }
  int32_t CreatePod(int32_t x, int32_t y, int32_t z, const char* name, int32_t t) override {
    log("pod " + n(x) + " " + n(y) + " " + n(z) + " " + (name ? name : "-") + " " + n(t));
    return nextId++;
  }
  int32_t CreateEntity(int32_t type, int32_t module, int32_t x, int32_t y, int32_t z,
                       uint32_t teamWord, int32_t t) override {
    char word[16];
    // Eight upper-case hex digits, so 0x00010001 logs as "00010001".
    std::snprintf(word, sizeof word, "%08X", teamWord);
    log("entity " + n(type) + " " + n(module) + " " + n(x) + " " + n(y) + " " + n(z) + " " + word +
        " " + n(t));
    return nextId++;
  }
  // Type 0 gets flags 0 and any other type gets 1.
  uint32_t SearchFlagsFor(int32_t type, int32_t) override { return type == 0 ? 0 : 1; }
  void AreaAlert(int32_t, const int32_t p[3], int32_t r, uint32_t) override {
    log("alert " + n(p[0]) + " " + n(p[1]) + " " + n(p[2]) + " " + n(r));
  }
  void EndGame(int32_t reason, int32_t detail, const char* text) override {
    log("endgame " + n(reason) + " " + n(detail) + " " + (text ? text : "-"));
  }
  int32_t PlayerObjectId() override { return player; }
  int32_t CityNumber() override { return city; }
  int32_t PlayerTeam() override { return team; }
};

// Objects the script acts on: registered ids whose messages are recorded.
struct RecordedMessage {
  int32_t id;
  int32_t kind;
  MsgArgs args;
};

class ScriptTest : public ::testing::Test {
 protected:
  // objectHandler is a plain function pointer with no context, so the current test's message list
  // is reached through this static. SetUp sets it and TearDown clears it.
  static inline std::vector<RecordedMessage>* sMessages = nullptr;
  static inline MsgWord sAnswer = 0;

  static MsgWord objectHandler(void* object, int32_t kind, const MsgArgs& a) {
    // The registered object pointer is the object's id cast to a pointer, turned back into the id
    // here.
    sMessages->push_back({int32_t(reinterpret_cast<intptr_t>(object)), kind, a});
    // Every object message answers with the same value, which a test can set before the run.
    return sAnswer;
  }
  static void throwingSink(const char* text) { throw ScriptErrorThrown(text); }

  void SetUp() override {
    sMessages = &messages;
    sAnswer = 0;
    // Script errors become exceptions, so a bad script fails a test instead of shutting the client
    // down.
    setScriptErrorSink(&throwingSink);
    setScriptGame(&game);
    MessageSystem::Init();
    IdRegistry::Init();
    TimedMessages::Init();
    // Objects registered by addObject use MSG_ROBOT, so their messages land in objectHandler.
    MessageSystem::setHandler(MSG_ROBOT, &objectHandler);
  }
  void TearDown() override {
    // The script goes first, while the resources and systems it may still use on destruction are
    // alive. The rest is torn down in reverse order of SetUp.
    script.reset();
    resources_.reset();
    TimedMessages::Shutdown();
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
    setScriptGame(nullptr);
    setScriptErrorSink(nullptr);
    sMessages = nullptr;
  }

  // An object with a message handle, as the world would register it.
  int32_t addObject(int32_t id, int32_t type = 3) {
    // The id itself is stored as the object pointer, which objectHandler decodes back.
    const int32_t handle = MessageSystem::Register(MSG_ROBOT, reinterpret_cast<void*>(intptr_t(id)));
    IdRegistry::Add(id, handle, type);
    return handle;
  }

  // Assembles, writes TEST.vrx and starts the script on it; no start
  // event yet.
  VRLScript& load(const std::string& source) {
    const std::vector<uint8_t> bytes = vrxasm::assembleOrThrow(source);
    dir_.write("TEST.vrx", std::string(bytes.begin(), bytes.end()));
    // The old resources scope ends before a new one opens on the same directory.
    resources_.reset();
    resources_ = std::make_unique<slb_writer::ScopedResources>(dir_.str());
    script = std::make_unique<VRLScript>();
    // A failed Start throws, so no test runs with a script that did not load.
    if (!script->Start("TEST")) throw std::runtime_error("not loaded");
    return *script;
  }
  // Assembles, loads and runs the start event.
  VRLScript& start(const std::string& source) {
    load(source).PostStart();
    return *script;
  }
  // The script error a source raises when started, or "" when none.
  std::string errorOf(const std::string& source) {
    try {
      start(source);
    } catch (const ScriptErrorThrown& e) {
      return e.what();
    }
    return "";
  }

  uint32_t mem(uint32_t address) const { return script->memoryAt(address); }
  // The same word as mem, read as signed so -1 and negative results compare directly.
  int32_t smem(uint32_t address) const { return int32_t(script->memoryAt(address)); }

  test_support::TempDir dir_;
  std::unique_ptr<slb_writer::ScopedResources> resources_;
  RecordingGame game;
  std::vector<RecordedMessage> messages;
  std::unique_ptr<VRLScript> script;
};
