#include "client/script/script_verifier.h"

#include <unordered_set>
#include <vector>

#include "client/script/script_opcodes.h"

namespace {

// A point of decoding: the opcodes still to run from the current code word
// (0 when the next opcode comes from a fresh fetch at pc), and the stack
// depth relative to the entry point.
struct State {
  uint32_t pending;
  uint32_t pc;
  int64_t depth;
};

class Verifier {
 public:
  Verifier(std::span<const uint32_t> memory, uint32_t stackWords)
      : memory_(memory),
        size_(memory.size()),
        stackWords_(stackWords),
        wordStart_(memory.size(), 0),
        // Well-formed code decodes every opcode once; anything that needs
        // far more work than that is not what a compiler makes.
        budget_(uint64_t(memory.size()) * 16 + 65536) {}

  bool run() {
    work_.push_back({0, 0, 0});
    while (!work_.empty()) {
      State s = work_.back();
      work_.pop_back();
      if (!walk(s)) return false;
    }
    return true;
  }

 private:
  bool seen(const State& s) {
    if (s.pending == 0) {
      if (s.pc >= size_) return true;  // falls off memory: a run-time error, not a refusal
      if (wordStart_[s.pc]) return true;
      wordStart_[s.pc] = 1;
      return false;
    }
    return !midWord_.insert(uint64_t(s.pending) << 32 | s.pc).second;
  }

  void branch(uint32_t pending, uint32_t target, int64_t depth) {
    work_.push_back({pending, target, depth});
  }

  bool immediate(uint32_t& pc, uint32_t& value) {
    if (pc >= size_) return false;
    value = memory_[pc++];
    return true;
  }

  bool walk(State s) {
    if (seen(s)) return true;
    uint32_t reg = s.pending;
    uint32_t pc = s.pc;
    int64_t depth = s.depth;
    // `reg` holds the opcode about to run in its low byte.
    for (;;) {
      if (reg == 0) {
        if (pc >= size_) return true;
        reg = memory_[pc++];
        if (reg == 0) {
          if (pc >= size_ || !markWordStart(pc)) return true;
          continue;
        }
      }
      if (budget_-- == 0) return false;
      const uint32_t op = reg & 0xFF;
      const uint32_t rest = reg >> 8;
      if (op >= uint32_t(kScriptOpCount)) return false;
      const ScriptOpInfo& info = kScriptOps[op];
      if (depth < 0) depth = 0;  // below the entry: the machine refuses it as it runs
      uint32_t imm[3] = {};
      const uint32_t immAt = pc;
      for (int i = 0; i < info.immediates; ++i)
        if (!immediate(pc, imm[i])) return false;
      switch (op) {
        case OP_HALT:
          return true;
        case OP_JMP:
          if (imm[0] >= size_) return false;
          return follow(rest, imm[0], depth);
        case OP_JZ:
        case OP_ANDTHEN:
        case OP_ORELSE: {
          if (imm[0] >= size_) return false;
          // JZ pops on both paths; ANDTHEN and ORELSE keep the value when
          // they jump.
          const int64_t jumped = op == OP_JZ ? depth - 1 : depth;
          branch(rest, imm[0], jumped);
          depth -= 1;
          break;
        }
        case OP_FORSTEP:
          if (imm[0] >= size_) return false;
          branch(rest, imm[0], depth);
          depth -= 3;
          break;
        case OP_HANDLER: {
          // The machine adds in 32 bits: a negative offset reaches back.
          const uint32_t skip = immAt + imm[0];
          const uint32_t action = immAt + 1 + imm[1];
          const uint64_t condition = uint64_t(immAt) + 3;
          if (skip >= size_ || action >= size_ || condition >= size_) return false;
          branch(0, uint32_t(condition), 0);
          branch(0, uint32_t(action), 0);
          return follow(rest, skip, depth);
        }
        case OP_PUSHSTR: {
          const uint64_t words = (uint64_t(imm[0]) + 4) / 4;
          if (pc + words > size_) return false;
          pc += uint32_t(words);
          depth += 1;
          break;
        }
        default:
          depth += int64_t(info.pushes) - int64_t(info.pops);
          break;
      }
      if (depth > int64_t(stackWords_)) return false;
      reg = rest;
      if (reg == 0) {
        if (pc >= size_) return true;
        if (!markWordStart(pc)) return true;
      }
    }
  }

  // Continues at a jump target: the rest of the current word runs first,
  // with its immediates read there.
  bool follow(uint32_t rest, uint32_t target, int64_t depth) {
    branch(rest, target, depth);
    return true;
  }

  // True when the fresh fetch at pc has not been decoded before.
  bool markWordStart(uint32_t pc) {
    if (wordStart_[pc]) return false;
    wordStart_[pc] = 1;
    return true;
  }

  std::span<const uint32_t> memory_;
  uint64_t size_;
  uint32_t stackWords_;
  std::vector<uint8_t> wordStart_;
  std::unordered_set<uint64_t> midWord_;
  std::vector<State> work_;
  uint64_t budget_;
};

}  // namespace

bool verifyScript(std::span<const uint32_t> memory, uint32_t stackWords) {
  return Verifier(memory, stackWords).run();
}
