/*
 * Runs a compiled mission script. Install copies a parsed ScriptFile into word memory and into a
 * stack that grows down from its end. Execute interprets code from an entry address until HALT or
 * an error. RunHandlers dispatches events: it runs each matching enabled handler's condition, pops
 * its result, then runs the actions of the handlers that fired. Opcodes are packed up to four to a
 * word and charged against opcodesLeft_. Every bounds, limit or budget failure goes through
 * ScriptError, which sets the stop flag so that Execute and RunHandlers do nothing until Reset.
 */
#include "client/script/script_machine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/core/shutdown.h"
#include "client/script/script_opcodes.h"

namespace {

// Receives ScriptError's text; when null, the game is shut down instead.
ScriptErrorSink gErrorSink = nullptr;

void shutdownWithText(const char* text) {
  ShutdownGame(nullptr, text, "GameClient\\vrl\\vrscript", 1804);
}

// The low 20 bits of status_ and of a handler's mask are event kinds. Higher mask bits take no
// part in matching.
constexpr uint32_t kKindMask = 0xFFFFF;

}  // namespace

// The sink is one global shared by every machine; null restores shutting down.
void setScriptErrorSink(ScriptErrorSink sink) {
  gErrorSink = sink;
}

ScriptMachine::ScriptMachine() = default;
ScriptMachine::~ScriptMachine() = default;

// Takes over the parsed file. top_ = stackWords_ means an empty stack, since the stack grows down.
// The file's memory, already memoryWords long and zero past the image, is copied into the array
// and then released. Status, pc, handlers, groups and other containers are left as they were.
void ScriptMachine::Install(ScriptFile&& file) {
  string1_ = std::move(file.string1);
  string2_ = std::move(file.string2);
  team_ = file.team;
  city_ = file.city;
  spare_ = file.spare;
  stackWords_ = file.stackWords;
  memoryWords_ = file.memoryWords;
  imageWords_ = file.imageWords;
  stack_ = std::make_unique<int32_t[]>(stackWords_);
  top_ = stackWords_;
  memory_ = std::make_unique<uint32_t[]>(memoryWords_);
  std::copy(file.memory.begin(), file.memory.end(), memory_.get());
  file.memory = {};
  std::copy(std::begin(file.specials), std::end(file.specials), specials_);
}

// Clearing status_ also clears the stop flag and the event kind. Memory, handlers, groups, paths
// and globals are kept.
void ScriptMachine::Reset() {
  status_ = 0;
  pc_ = 0;
  top_ = stackWords_;
}

// index must be a ScriptSpecial value. The address it selects was checked against memory when the
// file was parsed.
int32_t ScriptMachine::Special(int index) const {
  return int32_t(memory_[specials_[index]]);
}

void ScriptMachine::SetSpecial(int index, int32_t value) {
  memory_[specials_[index]] = uint32_t(value);
}

// Sets the stop flag before reporting, so the machine stays stopped even when the sink returns.
// The message is truncated to fit error_.
void ScriptMachine::ScriptError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error_, sizeof error_, format, args);
  va_end(args);
  status_ |= kStopFlag;
  if (gErrorSink)
    gErrorSink(error_);
  else
    shutdownWithText(error_);
}

void ScriptMachine::LimitError(const char* what, size_t limit) {
  ScriptError("Script Limit: %s (%zu)", what, limit);
}

// When too little budget is left, it is emptied and a timeout is raised. For example, 5 left and a
// charge of 7 gives 0 left and false.
bool ScriptMachine::Charge(uint64_t opcodes) {
  if (opcodesLeft_ < opcodes) {
    opcodesLeft_ = 0;
    ScriptError("Script Timeout");
    return false;
  }
  opcodesLeft_ -= opcodes;
  return true;
}

// --- handlers ---------------------------------------------------------------

void ScriptMachine::RegisterHandler(uint32_t mask, uint32_t condition, uint32_t action) {
  // There is one handler per condition address. Registering a condition again keeps its first mask
  // and action and only re-enables it.
  auto [it, created] = registry_.try_emplace(condition);
  if (created) it->second = Handler{mask, condition, action, false};
  EnableHandler(condition);
}

void ScriptMachine::EnableHandler(uint32_t condition) {
  auto it = registry_.find(condition);
  if (it == registry_.end() || it->second.active) return;
  Handler* h = &it->second;
  h->active = true;
  // active_ stays sorted by condition address. That order is the order in which RunHandlers tests
  // conditions and runs actions.
  auto at = std::lower_bound(active_.begin(), active_.end(), condition,
                             [](const Handler* a, uint32_t c) { return a->condition < c; });
  active_.insert(at, h);
}

void ScriptMachine::DisableHandler(uint32_t condition) {
  auto it = registry_.find(condition);
  if (it == registry_.end() || !it->second.active) return;
  it->second.active = false;
  auto at = std::lower_bound(active_.begin(), active_.end(), condition,
                             [](const Handler* a, uint32_t c) { return a->condition < c; });
  // Conditions are unique, so the lower bound is the handler's only possible place; the pointer
  // check guards the erase.
  if (at != active_.end() && *at == &it->second) active_.erase(at);
}

void ScriptMachine::RunHandlers(uint32_t kind) {
  if (stopped()) return;
  // Records the event kind in status_ for the code run below, keeping the other bits.
  status_ = (status_ & ~kKindMask) | kind;
  // The snapshot reuses one buffer; a dispatch inside a dispatch (which
  // events never cause, but a caller might) gets a buffer of its own.
  std::vector<Handler*> own;
  std::vector<Handler*>& matching = dispatching_ ? own : dispatchBuffer_;
  const bool outer = !dispatching_;
  dispatching_ = true;
  matching.clear();
  // The snapshot keeps iteration stable while DisableHandler and actions change active_.
  for (Handler* h : active_)
    if (h->mask & kind & kKindMask) matching.push_back(h);
  size_t fired = 0;
  bool failed = false;
  for (Handler* h : matching) {
    // A condition must leave one word on the stack. It is popped below, and nonzero means the
    // handler fired.
    Execute(h->condition);
    if (stopped()) {
      failed = true;
      break;
    }
    if (top_ == stackWords_) {
      ScriptError("Stack Underflow");
      failed = true;
      break;
    }
    const int32_t result = stack_[top_++];
    if (result != 0) {
      matching[fired++] = h;  // the fired list reuses the front of the snapshot
      // A handler without kPersistent is disabled once it fires, until it is enabled again.
      if (!(h->mask & kPersistent)) DisableHandler(h->condition);
    }
  }
  // Actions run only after every condition has been tested, so an action cannot change which
  // handlers fire in this dispatch. Any error skips the remaining actions.
  for (size_t i = 0; i < fired && !failed; ++i) {
    Execute(matching[i]->action);
    failed = stopped();
  }
  // Only the outermost dispatch clears the flag. A nested dispatch that returns must not let
  // another nested call reuse dispatchBuffer_ while the outer dispatch still reads it.
  if (outer) dispatching_ = false;
}

// --- groups -----------------------------------------------------------------

bool ScriptMachine::IsGroupRef(int32_t ref) const {
  // Group references count down from -2: -2 is group 0 and -5 is group 3. References of 0 and up
  // are object ids, and -1 is neither.
  if (ref > -2) return false;
  // Widened to 64 bits, so that -2 - INT_MIN gives 2147483646 instead of overflowing.
  return uint64_t(-2 - int64_t(ref)) < groups_.size();
}

bool ScriptMachine::checkedGroup(int32_t ref, size_t* index) {
  if (!IsGroupRef(ref)) {
    ScriptError("invalid group index");
    return false;
  }
  *index = size_t(-2 - int64_t(ref));
  return true;
}

int32_t ScriptMachine::NewGroup() {
  // At the limit, the error stops the machine and -1, which is not a group reference, is returned.
  if (groups_.size() >= kMaxGroups) {
    LimitError("groups", kMaxGroups);
    return -1;
  }
  groups_.emplace_back();
  onPath_.push_back(0);
  return int32_t(-2 - int64_t(groups_.size() - 1));
}

bool ScriptMachine::GroupAdd(int32_t ref, uint32_t address) {
  size_t g;
  if (!checkedGroup(ref, &g)) return false;
  // The member limit counts members across all groups together.
  if (groupMembers_ >= kMaxGroupMembers) {
    LimitError("group members", kMaxGroupMembers);
    return false;
  }
  groups_[g].push_back(address);
  ++groupMembers_;
  return true;
}

// The event tests' match: the id itself, or one level of group members.
bool ScriptMachine::groupMatches(int32_t ref, int32_t id, bool* matched) {
  *matched = false;
  // Returns false only after raising an error; the match itself goes into *matched.
  if (ref >= 0) {
    *matched = ref == id;
    return true;
  }
  // -1 is accepted and matches nothing.
  if (ref == -1) return true;
  size_t g;
  if (!checkedGroup(ref, &g)) return false;
  // Each member costs one opcode, charged up front even when an early member matches.
  if (!Charge(groups_[g].size())) return false;
  // Members are memory addresses, and the value each holds now is compared. A group therefore
  // follows its variables as the script changes them.
  for (uint32_t address : groups_[g]) {
    if (address >= memoryWords_) {
      ScriptError("Illegal Address");
      return false;
    }
    if (int32_t(memory_[address]) == id) {
      *matched = true;
      return true;
    }
  }
  return true;
}

// --- texts, end game, voices --------------------------------------------------

const char* ScriptMachine::TextAt(uint32_t address) {
  // A text is NUL-terminated bytes starting at address, and the search for the NUL stops at the
  // end of memory. With 10 words of memory, address 8 leaves 8 bytes to search.
  if (address >= memoryWords_) {
    ScriptError("Illegal Address");
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(memory_.get() + address);
  const size_t room = size_t(memoryWords_ - address) * 4;
  const auto* end = static_cast<const char*>(std::memchr(text, 0, room));
  // The scan is paid a word at a time.
  if (!Charge(uint64_t((end ? end - text : room) / 4))) return nullptr;
  if (!end) {
    ScriptError("Illegal Address");
    return nullptr;
  }
  return text;
}

// Appends as much of text as fits and keeps text_ terminated. text_ must already hold a terminated
// string.
void ScriptMachine::appendText(const char* text) {
  const size_t used = std::strlen(text_);
  const size_t room = kTextBufferSize - 1 - used;
  const size_t n = std::min(room, std::strlen(text));
  std::memcpy(text_ + used, text, n);
  text_[used + n] = 0;
}

void ScriptMachine::endGame(int32_t code, const char* text) {
  // Only the first end-game code counts; primary_ stays -1 until then.
  if (primary_ != -1) return;
  primary_ = code;
  EndGame(text, 0);
}

void ScriptMachine::QueueVoice(int32_t id, const char* name) {
  if (!name) name = "";
  const size_t length = std::strlen(name);
  if (voices_.size() >= kMaxVoices) {
    LimitError("voice queue", kMaxVoices);
    return;
  }
  // Written as a subtraction from the limit, because voiceNameBytes_ never exceeds it, so the
  // check cannot overflow.
  if (length > kMaxVoiceNameBytes - voiceNameBytes_) {
    LimitError("voice names", kMaxVoiceNameBytes);
    return;
  }
  // voicePending_ is raised only when the queue goes from empty to non-empty.
  if (voices_.empty()) voicePending_ = true;
  voices_.push_back({id, name});
  voiceNameBytes_ += length;
}

void ScriptMachine::CancelVoice(int32_t id) {
  // Removes only the first queued voice with this id and returns its name bytes to the budget.
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  if (it != voices_.end()) {
    voiceNameBytes_ -= it->name.size();
    voices_.erase(it);
  }
}

// voices_ must not be empty.
ScriptMachine::Voice ScriptMachine::TakeVoice() {
  Voice front = std::move(voices_.front());
  voices_.pop_front();
  voiceNameBytes_ -= front.name.size();
  return front;
}

bool ScriptMachine::SetGlobal(const char* name, int32_t value) {
  // Updating an existing global is never limited; only new names count against the limits.
  auto it = globals_.find(name);
  if (it != globals_.end()) {
    it->second = value;
    return true;
  }
  const size_t length = std::strlen(name);
  if (globals_.size() >= kMaxGlobals) {
    LimitError("globals", kMaxGlobals);
    return false;
  }
  if (length > kMaxGlobalNameBytes - globalNameBytes_) {
    LimitError("global names", kMaxGlobalNameBytes);
    return false;
  }
  globals_.emplace(name, value);
  globalNameBytes_ += length;
  return true;
}

void ScriptMachine::DumpGlobals(FILE* file) const {
  for (const auto& [name, value] : globals_)
    std::fprintf(file, "script global %s %ld\n", name.c_str(), long(value));
}

// --- paths --------------------------------------------------------------------

void ScriptMachine::doNewPath(uint32_t immAddress, int32_t count) {
  if (count < 0 || count > 65535) {
    ScriptError("Invalid Path Index");
    return;
  }
  // The word at immAddress caches this site's path slot. All ones means no slot yet, so one is
  // appended and its index is written back for later runs to reuse.
  uint32_t slot = memory_[immAddress];
  if (slot == 0xFFFFFFFFu) {
    if (paths_.size() >= kMaxPathSlots) {
      LimitError("path slots", kMaxPathSlots);
      return;
    }
    paths_.emplace_back();
    slot = uint32_t(paths_.size() - 1);
    memory_[immAddress] = slot;
  } else if (slot >= paths_.size()) {
    ScriptError("Invalid Path Index");
    return;
  }
  // The old path's points leave the total before the new count is added. With a total of 100, an
  // old path of 30 and a count of 50, the new total is 120.
  const uint64_t old = paths_[slot] ? uint64_t(paths_[slot]->Count()) : 0;
  if (pathPoints_ - old + uint64_t(count) > kMaxPathPoints) {
    LimitError("path points", kMaxPathPoints);
    return;
  }
  // Points cost one opcode each, charged only after the limit check passes.
  if (!Charge(uint64_t(count))) return;
  pathPoints_ = pathPoints_ - old + uint64_t(count);
  paths_[slot] = std::make_unique<Path>(count);
  stack_[top_] = int32_t(slot);
  stack_[--top_] = 0;
}

// --- the dispatch loop ----------------------------------------------------------

void ScriptMachine::Execute(uint32_t entry) {
  // Does nothing once stopped, or before Install has given the machine memory.
  if (stopped() || !memory_) return;
  // Threaded dispatch: one indirect jump per opcode, from the opcode's own
  // code, so that the branch predictor learns each loop's sequence.
  static void* const kDispatch[256] = {
#define S1 &&op_SLOW
#define S4 S1, S1, S1, S1
#define S16 S4, S4, S4, S4
      &&op_NOP, &&op_HALT, &&op_JMP, &&op_JZ, &&op_FORINIT, &&op_FORSTEP, S1, S1, S1,
      &&op_DROP, &&op_DUP, &&op_PUSH, &&op_PUSHSTR, &&op_LOAD, &&op_STORE, &&op_LOAD3,
      &&op_STORE3, &&op_EQ, &&op_GT, &&op_LT, &&op_GE, &&op_LE, &&op_NE, &&op_ADD, &&op_SUB,
      &&op_MUL, &&op_DIV, &&op_NEG, &&op_NOT, &&op_ANDTHEN, &&op_ORELSE,
      S16, S16, S16, S16, S16, S16, S16, S16, S16, S16, S16, S16, S16, S16, S1,
#undef S16
#undef S4
#undef S1
  };



  // The loop works on locals. VM_SAVE writes pc, the stack top and the budget back before any
  // return or error report, so the members show where execution stopped.
  uint32_t* const mem = memory_.get();
  int32_t* const stack = stack_.get();
  int32_t* const stackEnd = stack + stackWords_;
  const uint32_t memWords = memoryWords_;
  uint32_t pc = entry;
  // The stack grows down: stackEnd - sp words are in use and sp - stack words are free.
  int32_t* sp = stack + top_;  // the top word; stackEnd when empty
  // The low byte of reg is the running opcode; its higher bytes are the opcodes still to run from
  // the same word.
  uint32_t reg = 0;
  uint32_t op = 0;
  uint32_t value = 0;  // PUSH's constant, for the fused steps after it
  uint64_t left = opcodesLeft_;

#define VM_SAVE() (pc_ = pc, top_ = uint32_t(sp - stack), opcodesLeft_ = left)
#define VM_FAIL(...)          \
  do {                        \
    VM_SAVE();                \
    ScriptError(__VA_ARGS__); \
    return;                   \
  } while (0)
#define VM_NEED(n) \
  if (stackEnd - sp < (n)) [[unlikely]] VM_FAIL("Stack Underflow")
#define VM_ROOM(n) \
  if (sp - stack < (n)) [[unlikely]] VM_FAIL("Stack Overflow")
// Operands come from the words after the opcode word. Later opcodes in the same word run after
// earlier opcodes' operands have been consumed.
#define VM_IMM(var)                                              \
  if (pc >= memWords) [[unlikely]] VM_FAIL("Illegal Address"); \
  const uint32_t var = mem[pc++]
// The opcode budget is charged a word at a time, for the opcodes the word
// holds: nothing extra per opcode.
#define VM_FETCH()                                                      \
  do {                                                                  \
    reg = mem[pc++];                                                    \
    const uint32_t ops = reg ? uint32_t(39 - __builtin_clz(reg)) / 8 : 1; \
    if (left < ops) [[unlikely]] {                                      \
      left = 0;                                                         \
      VM_FAIL("Script Timeout");                                        \
    }                                                                   \
    left -= ops;                                                        \
  } while (0)
// A word's opcodes are its bytes from low to high. Once the rest of the word is zero, the next
// word is fetched, so trailing zero bytes cost nothing. VM_FETCH charges to match: 0x00000B0D
// counts 2 opcodes, and a zero word runs as one NOP.
#define VM_NEXT()                                                  \
  do {                                                             \
    reg >>= 8;                                                     \
    if (reg == 0) {                                                \
      if (pc >= memWords) [[unlikely]] VM_FAIL("Illegal Address"); \
      VM_FETCH();                                                  \
    }                                                              \
    op = reg & 0xFF;                                               \
    goto* kDispatch[op];                                           \
  } while (0)
// b is the top word and a the one below, and the result replaces a: pushing 7 then 2 and running
// SUB leaves 5. Arithmetic goes through uint32_t so that overflow wraps.
#define VM_BINARY(name, expr)    \
  op_##name : {                  \
    VM_NEED(2);                  \
    const int32_t b = *sp++;     \
    const int32_t a = *sp;       \
    *sp = (expr);                \
    VM_NEXT();                   \
  }

  // reg starts at 0, so this first step checks entry against memory and fetches its word.
  VM_NEXT();

op_NOP:
  VM_NEXT();
op_HALT:
  // A condition's result is whatever word it leaves on top when it halts.
  VM_SAVE();
  return;
op_JMP : {
  VM_IMM(target);
  pc = target;
  VM_NEXT();
}
op_JZ : {
  VM_NEED(1);
  VM_IMM(target);
  if (*sp++ == 0) pc = target;
  VM_NEXT();
}
// The stack holds, from the top down, the limit, the start value and the variable's address.
// FORINIT stores the start into the variable and leaves all three for FORSTEP.
op_FORINIT : {
  VM_NEED(3);
  const uint32_t addr = uint32_t(sp[2]);
  if (addr >= memWords) VM_FAIL("Illegal Address");
  mem[addr] = uint32_t(sp[1]);
  VM_NEXT();
}
// Steps the variable one toward the limit and jumps to target, or pops all three once value equals
// limit. With target at the loop body, start 3 and limit 5 run the body for 3, 4 and 5; a start
// above the limit counts down.
op_FORSTEP : {
  VM_NEED(3);
  VM_IMM(target);
  const int32_t limit = sp[0];
  const int32_t value = sp[1];
  if (value == limit) {
    sp += 3;
    VM_NEXT();
  }
  const uint32_t addr = uint32_t(sp[2]);
  if (addr >= memWords) VM_FAIL("Illegal Address");
  const int32_t next = int32_t(value < limit ? uint32_t(value) + 1 : uint32_t(value) - 1);
  mem[addr] = uint32_t(next);
  sp[1] = next;
  pc = target;
  VM_NEXT();
}
op_DROP:
  VM_NEED(1);
  ++sp;
  VM_NEXT();
op_DUP:
  VM_NEED(1);
  VM_ROOM(1);
  --sp;
  sp[0] = sp[1];
  VM_NEXT();
op_PUSH : {
  VM_ROOM(1);
  if (pc >= memWords) [[unlikely]] VM_FAIL("Illegal Address");
  value = mem[pc++];
  // A constant is most often an address or operand of the very next
  // opcode of the same word: both run in one step where nothing can fail
  // differently; otherwise the constant is pushed as it is.
  {
    // then is the next opcode byte in the same word.
    const uint32_t then = (reg >> 8) & 0xFF;
    if (then == OP_LOAD) goto push_LOAD;
    if (then == OP_STORE) goto push_STORE;
    if (then == OP_MUL) goto push_MUL;
    if (then == OP_ADD) goto push_ADD;
    goto push_plain;
  }
push_LOAD:
  // Each fused form falls back to a plain push when its check fails. The real opcode then runs
  // next and reports the same error it would have reported unfused.
  if (value >= memWords) goto push_plain;
  *--sp = int32_t(mem[value]);
  // Consumes the fused opcode's byte; VM_NEXT then moves past it.
  reg >>= 8;
  VM_NEXT();
push_STORE:
  // Like PUSH then STORE, a fused STORE pops the value below and pushes nothing.
  if (value >= memWords || sp == stackEnd) goto push_plain;
  mem[value] = uint32_t(*sp++);
  reg >>= 8;
  VM_NEXT();
push_ADD:
  if (sp == stackEnd) goto push_plain;
  *sp = int32_t(uint32_t(*sp) + value);
  reg >>= 8;
  VM_NEXT();
push_MUL:
  if (sp == stackEnd) goto push_plain;
  *sp = int32_t(uint32_t(*sp) * value);
  reg >>= 8;
  VM_NEXT();
push_plain:
  *--sp = int32_t(value);
  VM_NEXT();
}
op_PUSHSTR : {
  VM_ROOM(1);
  VM_IMM(length);
  // The string occupies enough words for length bytes plus a NUL: length 3 takes 1 word, and 4 or
  // 5 take 2. Its address is pushed, and pc skips over it.
  const uint64_t end = uint64_t(pc) + (uint64_t(length) + 4) / 4;
  if (end > memWords) VM_FAIL("Illegal Address");
  *--sp = int32_t(pc);
  pc = uint32_t(end);
  VM_NEXT();
}
op_LOAD : {
  VM_NEED(1);
  const uint32_t addr = uint32_t(*sp);
  if (addr >= memWords) VM_FAIL("Illegal Address");
  *sp = int32_t(mem[addr]);
  VM_NEXT();
}
op_STORE : {
  VM_NEED(2);
  const uint32_t addr = uint32_t(sp[0]);
  if (addr >= memWords) VM_FAIL("Illegal Address");
  mem[addr] = uint32_t(sp[1]);
  sp += 2;
  VM_NEXT();
}
op_LOAD3 : {
  VM_NEED(1);
  VM_ROOM(2);
  const uint32_t addr = uint32_t(*sp);
  // memWords < 3 is tested first, so memWords - 3 cannot wrap.
  if (memWords < 3 || addr > memWords - 3) VM_FAIL("Illegal Address");
  sp -= 2;
  // The first word goes deepest and the third on top; STORE3 expects that same order below its
  // address.
  sp[2] = int32_t(mem[addr]);
  sp[1] = int32_t(mem[addr + 1]);
  sp[0] = int32_t(mem[addr + 2]);
  VM_NEXT();
}
op_STORE3 : {
  VM_NEED(4);
  const uint32_t addr = uint32_t(sp[0]);
  if (memWords < 3 || addr > memWords - 3) VM_FAIL("Illegal Address");
  mem[addr] = uint32_t(sp[3]);
  mem[addr + 1] = uint32_t(sp[2]);
  mem[addr + 2] = uint32_t(sp[1]);
  sp += 4;
  VM_NEXT();
}
  VM_BINARY(EQ, a == b)
  VM_BINARY(GT, a > b)
  VM_BINARY(LT, a < b)
  VM_BINARY(GE, a >= b)
  VM_BINARY(LE, a <= b)
  VM_BINARY(NE, a != b)
  VM_BINARY(ADD, int32_t(uint32_t(a) + uint32_t(b)))
  VM_BINARY(SUB, int32_t(uint32_t(a) - uint32_t(b)))
  VM_BINARY(MUL, int32_t(uint32_t(a) * uint32_t(b)))
op_DIV : {
  VM_NEED(2);
  const int32_t b = sp[0];
  const int32_t a = sp[1];
  if (b == 0) VM_FAIL("Division by Zero");
  // Pops b, and the quotient replaces a. Other divisors truncate toward zero, so -7 / 2 gives -3.
  ++sp;
  // -a in unsigned arithmetic: INT_MIN / -1 stays INT_MIN.
  *sp = (b == -1) ? int32_t(0u - uint32_t(a)) : a / b;
  VM_NEXT();
}
op_NEG:
  VM_NEED(1);
  *sp = int32_t(0u - uint32_t(*sp));
  VM_NEXT();
op_NOT:
  VM_NEED(1);
  *sp = *sp == 0;
  VM_NEXT();
// Short-circuit and: a zero left operand stays as the result, and control jumps past the right
// operand. Otherwise it is popped, and the right operand's value becomes the result.
op_ANDTHEN : {
  VM_NEED(1);
  VM_IMM(target);
  if (*sp == 0)
    pc = target;
  else
    ++sp;
  VM_NEXT();
}
// The or counterpart: a nonzero left operand is kept and jumps, and a zero one is popped.
op_ORELSE : {
  VM_NEED(1);
  VM_IMM(target);
  if (*sp != 0)
    pc = target;
  else
    ++sp;
  VM_NEXT();
}
// Every byte without its own label lands here. A valid opcode's table entry is checked for the
// words it pops and the room its pushes need. slowOp then runs it on the saved members, and pc,
// the stack top and the budget are reloaded because slowOp may change them.
op_SLOW : {
  if (op >= uint32_t(kScriptOpCount)) VM_FAIL("Invalid Opcode %02Xh", op);
  const ScriptOpInfo& info = kScriptOps[op];
  VM_NEED(info.pops);
  if ((sp - stack) + info.pops < info.pushes) VM_FAIL("Stack Overflow");
  VM_SAVE();
  slowOp(op);
  if (stopped()) return;
  pc = pc_;
  sp = stack + top_;
  left = opcodesLeft_;  // what the opcode's work cost
  VM_NEXT();
}
#undef VM_SAVE
#undef VM_FAIL
#undef VM_NEED
#undef VM_ROOM
#undef VM_IMM
#undef VM_NEXT
#undef VM_FETCH
#undef VM_BINARY
}
