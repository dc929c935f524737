#include "client/script/script_machine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/core/shutdown.h"
#include "client/script/script_opcodes.h"

namespace {

ScriptErrorSink gErrorSink = nullptr;

void shutdownWithText(const char* text) {
  ShutdownGame(nullptr, text, "GameClient\\vrl\\vrscript", 1804);
}

constexpr uint32_t kKindMask = 0xFFFFF;

}  // namespace

void setScriptErrorSink(ScriptErrorSink sink) {
  gErrorSink = sink;
}

ScriptMachine::ScriptMachine() = default;
ScriptMachine::~ScriptMachine() = default;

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

void ScriptMachine::Reset() {
  status_ = 0;
  pc_ = 0;
  top_ = stackWords_;
}

int32_t ScriptMachine::Special(int index) const {
  return int32_t(memory_[specials_[index]]);
}

void ScriptMachine::SetSpecial(int index, int32_t value) {
  memory_[specials_[index]] = uint32_t(value);
}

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

// --- handlers ---------------------------------------------------------------

void ScriptMachine::RegisterHandler(uint32_t mask, uint32_t condition, uint32_t action) {
  auto [it, created] = registry_.try_emplace(condition);
  if (created) it->second = Handler{mask, condition, action, false};
  EnableHandler(condition);
}

void ScriptMachine::EnableHandler(uint32_t condition) {
  auto it = registry_.find(condition);
  if (it == registry_.end() || it->second.active) return;
  Handler* h = &it->second;
  h->active = true;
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
  if (at != active_.end() && *at == &it->second) active_.erase(at);
}

void ScriptMachine::RunHandlers(uint32_t kind) {
  if (stopped()) return;
  status_ = (status_ & ~kKindMask) | kind;
  std::vector<Handler*> matching;
  matching.reserve(active_.size());
  for (Handler* h : active_)
    if (h->mask & kind & kKindMask) matching.push_back(h);
  size_t fired = 0;
  for (Handler* h : matching) {
    Execute(h->condition);
    if (stopped()) return;
    if (top_ == stackWords_) {
      ScriptError("Stack Underflow");
      return;
    }
    const int32_t result = stack_[top_++];
    if (result != 0) {
      matching[fired++] = h;  // the fired list reuses the front of the snapshot
      if (!(h->mask & kPersistent)) DisableHandler(h->condition);
    }
  }
  for (size_t i = 0; i < fired; ++i) {
    Execute(matching[i]->action);
    if (stopped()) return;
  }
}

// --- groups -----------------------------------------------------------------

bool ScriptMachine::IsGroupRef(int32_t ref) const {
  if (ref > -2) return false;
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
  groups_.emplace_back();
  return int32_t(-2 - int64_t(groups_.size() - 1));
}

bool ScriptMachine::GroupAdd(int32_t ref, uint32_t address) {
  size_t g;
  if (!checkedGroup(ref, &g)) return false;
  groups_[g].push_back(address);
  return true;
}

// The event tests' match: the id itself, or one level of group members.
bool ScriptMachine::groupMatches(int32_t ref, int32_t id, bool* matched) {
  *matched = false;
  if (ref >= 0) {
    *matched = ref == id;
    return true;
  }
  if (ref == -1) return true;
  size_t g;
  if (!checkedGroup(ref, &g)) return false;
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
  if (address >= memoryWords_) {
    ScriptError("Illegal Address");
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(memory_.get() + address);
  const size_t room = size_t(memoryWords_ - address) * 4;
  if (!std::memchr(text, 0, room)) {
    ScriptError("Illegal Address");
    return nullptr;
  }
  return text;
}

void ScriptMachine::appendText(const char* text) {
  const size_t used = std::strlen(text_);
  const size_t room = kTextBufferSize - 1 - used;
  const size_t n = std::min(room, std::strlen(text));
  std::memcpy(text_ + used, text, n);
  text_[used + n] = 0;
}

void ScriptMachine::endGame(int32_t code, const char* text) {
  if (primary_ != -1) return;
  primary_ = code;
  EndGame(text, 0);
}

void ScriptMachine::QueueVoice(int32_t id, const char* name) {
  if (voices_.empty()) voicePending_ = true;
  voices_.push_back({id, name ? name : ""});
}

void ScriptMachine::CancelVoice(int32_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  if (it != voices_.end()) voices_.erase(it);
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
  uint32_t slot = memory_[immAddress];
  if (slot == 0xFFFFFFFFu) {
    if (paths_.size() >= 0x7FFFFFFF) {
      ScriptError("Invalid Path Index");
      return;
    }
    paths_.emplace_back();
    slot = uint32_t(paths_.size() - 1);
    memory_[immAddress] = slot;
  } else if (slot >= paths_.size()) {
    ScriptError("Invalid Path Index");
    return;
  }
  const uint64_t old = paths_[slot] ? paths_[slot]->count : 0;
  if (pathPoints_ - old + uint64_t(count) > kMaxPathPoints) {
    ScriptError("Invalid Path Index");
    return;
  }
  pathPoints_ = pathPoints_ - old + uint64_t(count);
  paths_[slot] = std::make_unique<Path>(uint32_t(count));
  stack_[top_] = int32_t(slot);
  stack_[--top_] = 0;
}

// --- the dispatch loop ----------------------------------------------------------

void ScriptMachine::Execute(uint32_t entry) {
  if (stopped() || !memory_) return;
  uint32_t* const mem = memory_.get();
  int32_t* const stack = stack_.get();
  const uint32_t memWords = memoryWords_;
  const uint32_t stackWords = stackWords_;
  uint32_t pc = entry;
  uint32_t top = top_;
  uint32_t reg = 0;
  uint64_t left = opcodesLeft_;

#define VM_SAVE() (pc_ = pc, top_ = top, opcodesLeft_ = left)
#define VM_FAIL(...)          \
  do {                        \
    VM_SAVE();                \
    ScriptError(__VA_ARGS__); \
    return;                   \
  } while (0)
#define VM_NEED(n) \
  if (stackWords - top < uint32_t(n)) VM_FAIL("Stack Underflow")
#define VM_ROOM(n) \
  if (top < uint32_t(n)) VM_FAIL("Stack Overflow")
#define VM_IMM(var)                                  \
  if (pc >= memWords) VM_FAIL("Illegal Address"); \
  const uint32_t var = mem[pc++]
#define VM_BINARY(expr)                  \
  {                                      \
    VM_NEED(2);                          \
    const int32_t b = stack[top++];      \
    const int32_t a = stack[top];        \
    stack[top] = (expr);                 \
    break;                               \
  }

  for (;;) {
    reg >>= 8;
    if (reg == 0) {
      if (pc >= memWords) VM_FAIL("Illegal Address");
      reg = mem[pc++];
    }
    if (--left == 0) {
      left = 1;
      VM_FAIL("Script Timeout");
    }
    const uint32_t op = reg & 0xFF;
    switch (op) {
      case OP_NOP:
        break;
      case OP_HALT:
        VM_SAVE();
        return;
      case OP_JMP: {
        VM_IMM(target);
        pc = target;
        break;
      }
      case OP_JZ: {
        VM_NEED(1);
        VM_IMM(target);
        if (stack[top++] == 0) pc = target;
        break;
      }
      case OP_FORINIT: {
        VM_NEED(3);
        const uint32_t addr = uint32_t(stack[top + 2]);
        if (addr >= memWords) VM_FAIL("Illegal Address");
        mem[addr] = uint32_t(stack[top + 1]);
        break;
      }
      case OP_FORSTEP: {
        VM_NEED(3);
        VM_IMM(target);
        const int32_t limit = stack[top];
        const int32_t value = stack[top + 1];
        if (value == limit) {
          top += 3;
          break;
        }
        const uint32_t addr = uint32_t(stack[top + 2]);
        if (addr >= memWords) VM_FAIL("Illegal Address");
        const int32_t next = int32_t(value < limit ? uint32_t(value) + 1 : uint32_t(value) - 1);
        mem[addr] = uint32_t(next);
        stack[top + 1] = next;
        pc = target;
        break;
      }
      case OP_HANDLER: {
        const uint32_t at = pc;
        VM_IMM(skip);
        VM_IMM(action);
        VM_IMM(mask);
        VM_SAVE();
        RegisterHandler(mask, pc, at + 1 + action);
        pc = at + skip;
        break;
      }
      case OP_DROP:
        VM_NEED(1);
        ++top;
        break;
      case OP_DUP:
        VM_NEED(1);
        VM_ROOM(1);
        --top;
        stack[top] = stack[top + 1];
        break;
      case OP_PUSH: {
        VM_ROOM(1);
        VM_IMM(value);
        stack[--top] = int32_t(value);
        break;
      }
      case OP_PUSHSTR: {
        VM_ROOM(1);
        VM_IMM(length);
        const uint64_t end = uint64_t(pc) + (uint64_t(length) + 4) / 4;
        if (end > memWords) VM_FAIL("Illegal Address");
        stack[--top] = int32_t(pc);
        pc = uint32_t(end);
        break;
      }
      case OP_LOAD: {
        VM_NEED(1);
        const uint32_t addr = uint32_t(stack[top]);
        if (addr >= memWords) VM_FAIL("Illegal Address");
        stack[top] = int32_t(mem[addr]);
        break;
      }
      case OP_STORE: {
        VM_NEED(2);
        const uint32_t addr = uint32_t(stack[top]);
        if (addr >= memWords) VM_FAIL("Illegal Address");
        mem[addr] = uint32_t(stack[top + 1]);
        top += 2;
        break;
      }
      case OP_LOAD3: {
        VM_NEED(1);
        VM_ROOM(2);
        const uint32_t addr = uint32_t(stack[top]);
        if (memWords < 3 || addr > memWords - 3) VM_FAIL("Illegal Address");
        top -= 2;
        stack[top + 2] = int32_t(mem[addr]);
        stack[top + 1] = int32_t(mem[addr + 1]);
        stack[top] = int32_t(mem[addr + 2]);
        break;
      }
      case OP_STORE3: {
        VM_NEED(4);
        const uint32_t addr = uint32_t(stack[top]);
        if (memWords < 3 || addr > memWords - 3) VM_FAIL("Illegal Address");
        mem[addr] = uint32_t(stack[top + 3]);
        mem[addr + 1] = uint32_t(stack[top + 2]);
        mem[addr + 2] = uint32_t(stack[top + 1]);
        top += 4;
        break;
      }
      case OP_EQ: VM_BINARY(a == b)
      case OP_GT: VM_BINARY(a > b)
      case OP_LT: VM_BINARY(a < b)
      case OP_GE: VM_BINARY(a >= b)
      case OP_LE: VM_BINARY(a <= b)
      case OP_NE: VM_BINARY(a != b)
      case OP_ADD: VM_BINARY(int32_t(uint32_t(a) + uint32_t(b)))
      case OP_SUB: VM_BINARY(int32_t(uint32_t(a) - uint32_t(b)))
      case OP_MUL: VM_BINARY(int32_t(uint32_t(a) * uint32_t(b)))
      case OP_DIV: {
        VM_NEED(2);
        const int32_t b = stack[top];
        const int32_t a = stack[top + 1];
        if (b == 0) VM_FAIL("Division by Zero");
        ++top;
        stack[top] = (b == -1) ? int32_t(0u - uint32_t(a)) : a / b;
        break;
      }
      case OP_NEG:
        VM_NEED(1);
        stack[top] = int32_t(0u - uint32_t(stack[top]));
        break;
      case OP_NOT:
        VM_NEED(1);
        stack[top] = stack[top] == 0;
        break;
      case OP_ANDTHEN:
      case OP_ORELSE: {
        VM_NEED(1);
        VM_IMM(target);
        const bool jump = (op == OP_ANDTHEN) ? stack[top] == 0 : stack[top] != 0;
        if (jump)
          pc = target;
        else
          ++top;
        break;
      }
      default: {
        if (op >= uint32_t(kScriptOpCount)) VM_FAIL("Invalid Opcode %02Xh", op);
        const ScriptOpInfo& info = kScriptOps[op];
        VM_NEED(info.pops);
        if (uint64_t(top) + info.pops < info.pushes) VM_FAIL("Stack Overflow");
        VM_SAVE();
        slowOp(op);
        if (stopped()) return;
        pc = pc_;
        top = top_;
        if (op == OP_HALT) return;
        break;
      }
    }
  }
#undef VM_SAVE
#undef VM_FAIL
#undef VM_NEED
#undef VM_ROOM
#undef VM_IMM
#undef VM_BINARY
}
