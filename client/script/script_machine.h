// The byte-code machine behind every mission script: one array of 32-bit
// words holds code and variables, with an operand stack of its own, the
// handlers the code registers for itself, groups of object references,
// paths, a text buffer and the registers of the event being handled. It
// knows nothing of the game: everything that acts on the world goes through
// the four virtual operations that VRLScript supplies.
//
// Every value from the script is checked where it is used: memory accesses,
// stack depth, the program counter, groups, paths and texts. A bad one is a
// script error: the text goes into the error buffer, the machine stops for
// good and the client is shut down with that text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/core/message_kinds.h"
#include "client/script/script_file.h"
#include "client/ai/path.h"

// Event kinds: the bits handlers register for.
enum ScriptKind : uint32_t {
  kKindStart = 1,
  kKindTick = 2,
  kKindDestroyed = 4,
  kKindDamaged = 8,
  kKindModPicked = 16,
  kKindModDropped = 32,
  kKindPath = 128,
  kKindTimer = 256,
  kKindVoice = 512,
  kKindModActivated = 1024,
  kKindMenu = 2048,
  kKindDebugKey = 0x80000,
};

// Where script errors go: the client's one-time shutdown, unless a test
// puts something else in its place. Null restores the shutdown.
using ScriptErrorSink = void (*)(const char* text);
void setScriptErrorSink(ScriptErrorSink sink);

class ScriptMachine {
 public:
  static constexpr uint32_t kStopFlag = 1u << 30;
  static constexpr uint32_t kPersistent = 0x80000000u;
  static constexpr uint64_t kDefaultOpcodeBudget = 100000000;
  static constexpr size_t kTextBufferSize = 128;
  static constexpr size_t kErrorBufferSize = 1024;
  // Points held by all paths together; a script that asks for more is
  // refused rather than allowed to exhaust the client's memory.
  static constexpr uint64_t kMaxPathPoints = 1u << 20;
  // What else one script may hold. Asking for more is a script error that
  // names the limit ("Script Limit: groups (65536)"), so the mission ends
  // as any failed script ends it instead of the client running out of
  // memory.
  static constexpr size_t kMaxGroups = 65536;
  static constexpr size_t kMaxGroupMembers = 1u << 20;  // all groups together
  static constexpr size_t kMaxPathSlots = 65536;
  static constexpr size_t kMaxGlobals = 65536;
  static constexpr size_t kMaxGlobalNameBytes = 1u << 20;  // all names together
  static constexpr size_t kMaxVoices = 1024;
  static constexpr size_t kMaxVoiceNameBytes = 1u << 20;  // all queued names together

  struct Handler {
    uint32_t mask = 0;
    uint32_t condition = 0;
    uint32_t action = 0;
    bool active = false;
  };
  struct Voice {
    int32_t id;
    std::string name;
  };

  ScriptMachine();
  virtual ~ScriptMachine();
  ScriptMachine(const ScriptMachine&) = delete;
  ScriptMachine& operator=(const ScriptMachine&) = delete;

  virtual int32_t CreateObject(int32_t type, int32_t extra, int32_t x, int32_t y, int32_t z,
                               const char* name, int32_t team) = 0;
  virtual int32_t DestroyObject(int32_t id) = 0;
  // Arguments are script words widened to pointer width, except for the
  // machine's own texts, paths, points and out-words.
  virtual int32_t Perform(int32_t code, MsgWord a1 = 0, MsgWord a2 = 0, MsgWord a3 = 0,
                          MsgWord a4 = 0, MsgWord a5 = 0, MsgWord a6 = 0, MsgWord a7 = 0) = 0;
  virtual void EndGame(const char* text, int32_t detail) = 0;

  // Takes over a parsed file: sizes, strings, team, city, specials, memory.
  void Install(ScriptFile&& file);

  void Execute(uint32_t entry);
  void RunHandlers(uint32_t kind);
  void Reset();
  void ResetOpcodeBudget() { opcodesLeft_ = opcodeBudget_; }
  void SetOpcodeBudget(uint64_t budget) { opcodeBudget_ = opcodesLeft_ = budget; }

  int32_t Special(int index) const;
  void SetSpecial(int index, int32_t value);

  void RegisterHandler(uint32_t mask, uint32_t condition, uint32_t action);
  void EnableHandler(uint32_t condition);
  void DisableHandler(uint32_t condition);

  // Formats the text (bounded), stops the machine and reports the error.
  void ScriptError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The error for a container that would pass its limit.
  void LimitError(const char* what, size_t limit);
  // Charges work that grows with its operands (a text scanned, a group
  // walked, a path made) to the event's opcode budget: the script times
  // out as an endless loop would. False (after "Script Timeout") when the
  // budget cannot pay.
  bool Charge(uint64_t opcodes);
  uint64_t opcodesLeft() const { return opcodesLeft_; }

  bool stopped() const { return (status_ & kStopFlag) != 0; }
  const char* errorText() const { return error_; }
  int32_t PrimaryEndGame() const { return primary_; }
  uint32_t SecondaryEndGame() const { return secondary_; }

  uint32_t Team() const { return team_; }
  uint32_t City() const { return city_; }
  uint32_t Spare() const { return spare_; }
  const std::string& HeaderString1() const { return string1_; }
  const std::string& HeaderString2() const { return string2_; }
  uint32_t memoryWords() const { return memoryWords_; }
  uint32_t stackWords() const { return stackWords_; }
  uint32_t imageWords() const { return imageWords_; }
  uint32_t memoryAt(uint32_t address) const { return memory_[address]; }
  void setMemory(uint32_t address, uint32_t value) { memory_[address] = value; }
  // Words on the operand stack.
  uint32_t stackDepth() const { return stackWords_ - top_; }
  int32_t stackAt(uint32_t fromTop) const { return stack_[top_ + fromTop]; }
  size_t activeHandlerCount() const { return active_.size(); }
  size_t groupCount() const { return groups_.size(); }
  size_t pathSlotCount() const { return paths_.size(); }
  const Path* pathAt(size_t slot) const { return paths_[slot].get(); }
  const std::map<std::string, int32_t>& globals() const { return globals_; }
  // "script global %s %ld\n" per global, in name order.
  void DumpGlobals(FILE* file) const;

 protected:
  // Appends an empty group and returns its reference (-2 - index).
  int32_t NewGroup();
  // Appends a variable address to a group; false (after a script error)
  // when ref names no group.
  bool GroupAdd(int32_t ref, uint32_t address);
  bool IsGroupRef(int32_t ref) const;

  // The text at a memory address, scanned to its terminator within memory;
  // null (after "Illegal Address") when it has none.
  const char* TextAt(uint32_t address);

  // The registers of the event being handled.
  uint32_t status_ = 0;
  int32_t eventObject_ = 0;
  int32_t eventSecond_ = 0;
  int32_t eventValue_ = 0;
  int32_t eventPathPoint_ = 0;
  bool busy_ = false;

  std::deque<Voice> voices_;
  bool voicePending_ = false;
  bool voiceCompleted_ = false;
  int32_t currentVoice_ = -1;
  int32_t spawnPath_ = -1;
  uint32_t spawnUsed_ = 0;
  uint32_t imageWords_ = 0;
  std::vector<std::unique_ptr<Path>> paths_;
  char text_[kTextBufferSize] = {};
  std::map<std::string, int32_t> globals_;

  void setPrimary(int32_t code) { primary_ = code; }
  void QueueVoice(int32_t id, const char* name);
  void CancelVoice(int32_t id);
  // Removes and returns the front of the (non-empty) voice queue.
  Voice TakeVoice();
  // Sets or creates a script global; false (after a script error) when a
  // new one would pass the limits.
  bool SetGlobal(const char* name, int32_t value);

 private:
  template <typename F>
  bool forEachObject(int32_t ref, F&& f);
  bool groupMatches(int32_t ref, int32_t id, bool* matched);
  bool expandQuery(int32_t ref, int32_t code, MsgWord a2, MsgWord a3, bool* result);
  void endGame(int32_t code, const char* text);
  void appendText(const char* text);
  bool checkedGroup(int32_t ref, size_t* index);
  void doNewPath(uint32_t immAddress, int32_t count);
  // Every opcode outside the arithmetic core; the stack holds what the
  // opcode takes and has room for what it leaves.
  void slowOp(uint32_t op);
  // Operand i (0 = pushed first) of the n the opcode takes.
  int32_t arg(int i, int n) const { return stack_[top_ + uint32_t(n - 1 - i)]; }
  void drop(int n) { top_ += uint32_t(n); }
  void push(int32_t v) { stack_[--top_] = v; }
  // memory[address] through the bound check; false after "Illegal Address".
  bool load(uint32_t address, int32_t* value);
  bool store(uint32_t address, int32_t value);

  std::string string1_, string2_;
  uint32_t team_ = 0, city_ = 0, spare_ = 0;
  std::unique_ptr<int32_t[]> stack_;
  uint32_t top_ = 0;
  std::unique_ptr<uint32_t[]> memory_;
  uint32_t stackWords_ = 0;
  uint32_t memoryWords_ = 0;
  uint32_t pc_ = 0;
  std::map<uint32_t, Handler> registry_;
  std::vector<Handler*> active_;  // ascending condition address
  std::vector<Handler*> dispatchBuffer_;
  bool dispatching_ = false;
  std::vector<std::vector<uint32_t>> groups_;
  size_t groupMembers_ = 0;
  // One mark per group for the walks of group expansion (set while the
  // group is on the walk's path); kept between walks so that a walk costs
  // nothing per group it does not visit.
  std::vector<uint8_t> onPath_;
  bool walking_ = false;
  size_t globalNameBytes_ = 0;
  size_t voiceNameBytes_ = 0;
  uint64_t pathPoints_ = 0;
  uint32_t specials_[kScriptSpecialCount] = {};
  char error_[kErrorBufferSize] = {};
  uint32_t secondary_ = 0;
  int32_t primary_ = -1;
  uint64_t opcodeBudget_ = kDefaultOpcodeBudget;
  uint64_t opcodesLeft_ = kDefaultOpcodeBudget;
};
