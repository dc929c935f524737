// The opcodes that reach the game or the machine's tables: objects, groups,
// paths, event tests, texts, voices, timers, globals and menus.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/script/script_machine.h"
#include "client/script/script_opcodes.h"

namespace {

// Widens a pointer to a MsgWord so that the machine's own buffers (texts, points, paths, timer
// out-words) can travel through Perform's pointer-width arguments.
MsgWord ptr(const void* p) {
  return reinterpret_cast<MsgWord>(p);
}

}  // namespace

// Calls f(id) for ref itself or, for a group, for every object its members
// name, following nested groups; f returns true to end the walk. A group
// met again on its own expansion path is an error, not endless recursion.
// Every member visited is paid from the opcode budget, so groups nested
// many times over time out rather than hang the client. False after a
// script error.
template <typename F>
bool ScriptMachine::forEachObject(int32_t ref, F&& f) {
  // A non-negative reference is one object. What f returns does not matter here, and the result
  // only says whether the machine still runs.
  if (ref >= 0) {
    f(ref);
    return !stopped();
  }
  // -1 names nothing: the walk succeeds without calling f.
  if (ref == -1) return true;
  size_t g;
  // Every other negative value must resolve to an existing group index through checkedGroup, or
  // the walk fails at once.
  if (!checkedGroup(ref, &g)) return false;
  // The marks are the machine's; an expansion inside an expansion (an
  // action that comes back into the script) keeps its own.
  std::vector<uint8_t> own;
  // An outer walk uses the kept onPath_, which must be all zero between walks. A walk started from
  // inside f (through a re-entrant Perform) gets a fresh zeroed vector, so the outer path's marks
  // stay intact.
  const bool outer = !walking_;
  std::vector<uint8_t>& onPath = outer ? onPath_ : own;
  if (!outer) own.assign(groups_.size(), 0);
  walking_ = true;
  // An explicit stack of (group, next member) pairs replaces recursion, so deep nesting grows this
  // vector instead of the native call stack.
  std::vector<std::pair<size_t, size_t>> walk{{g, 0}};
  onPath[g] = 1;
  bool ok = true;
  while (!walk.empty()) {
    const size_t group = walk.back().first;
    const size_t next = walk.back().second;
    // A group with no members left is finished: its mark is cleared and the parent resumes at its
    // next member.
    if (next >= groups_[group].size()) {
      onPath[group] = 0;
      walk.pop_back();
      continue;
    }
    // The index advances before the member is visited, so a nested group pushed below returns
    // control to the member after it.
    walk.back().second = next + 1;
    const uint32_t address = groups_[group][next];
    // Each member costs one opcode. An outer group of 3 members, each a group of 3 objects, costs
    // 3 + 9 = 12.
    if (!Charge(1)) {
      ok = false;
      break;
    }
    if (address >= memoryWords_) {
      ScriptError("Illegal Address");
      ok = false;
      break;
    }
    // Members are variable addresses read at walk time, so a group follows whatever its variables
    // hold now; a member holding -1 is skipped.
    const int32_t value = int32_t(memory_[address]);
    if (value >= 0) {
      if (f(value) || stopped()) break;
    } else if (value <= -2) {
      size_t inner;
      if (!checkedGroup(value, &inner)) {
        ok = false;
        break;
      }
      // Groups created since the marks were sized (for example by script code run from f) lie past
      // the vector's end, so it grows before indexing.
      if (inner >= onPath.size()) onPath.resize(groups_.size(), 0);
      // Only a group already on the current path is refused, as when A holds a variable whose
      // value is A. A group reached twice through different siblings is walked twice, because its
      // mark was cleared when it finished.
      if (onPath[inner]) {
        ScriptError("invalid group index");
        ok = false;
        break;
      }
      onPath[inner] = 1;
      walk.emplace_back(inner, 0);
    }
  }
  // A walk that ends early leaves its path marked.
  for (const auto& step : walk) onPath[step.first] = 0;
  // Only the outermost walk clears walking_, so nested walks keep choosing private marks until it
  // ends.
  if (outer) walking_ = false;
  return ok && !stopped();
}

bool ScriptMachine::expandQuery(int32_t ref, int32_t code, MsgWord a2, MsgWord a3, bool* result) {
  *result = false;
  // The walk stops at the first object whose query returns non-zero. The return value reports a
  // script error, not the answer, and ref -1 gives a false answer.
  return forEachObject(ref, [&](int32_t id) {
    if (Perform(code, id, a2, a3) != 0) *result = true;
    return *result;
  });
}

bool ScriptMachine::load(uint32_t address, int32_t* value) {
  // The address is unsigned, so a negative script value such as -1 becomes 0xFFFFFFFF and fails
  // this same check.
  if (address >= memoryWords_) {
    ScriptError("Illegal Address");
    return false;
  }
  *value = int32_t(memory_[address]);
  return true;
}

bool ScriptMachine::store(uint32_t address, int32_t value) {
  if (address >= memoryWords_) {
    ScriptError("Illegal Address");
    return false;
  }
  memory_[address] = uint32_t(value);
  return true;
}

void ScriptMachine::slowOp(uint32_t op) {
  // An action over a reference kept on the stack: the other operands are
  // popped, the reference stays.
  auto action = [&](int n, auto&& perform) {
    // Operand 0 is the reference. The rest are copied into v[1..n-1] before the drop, v[0] stays
    // unused, and the reference is what remains on the stack.
    const int32_t ref = arg(0, n);
    int32_t v[6] = {};
    for (int i = 1; i < n; ++i) v[i] = arg(i, n);
    drop(n - 1);
    forEachObject(ref, [&](int32_t id) {
      perform(id, v);
      return false;
    });
  };
  auto eventTest = [&](uint32_t kind, int32_t obj, int32_t id, bool* matched) {
    *matched = false;
    // The low 20 bits of status_ hold the event kind. Another kind gives no match without looking
    // at obj, and otherwise groupMatches compares id with obj.
    if ((status_ & 0xFFFFF) != kind) return true;
    return groupMatches(obj, id, matched);
  };

  switch (op) {
    case OP_HANDLER: {
      // Three code words follow the opcode: skip, action offset and mask. With at=100, skip=20 and
      // action=9, the condition starts at 103, the action at 110, and execution resumes at 120.
      const uint32_t at = pc_;
      // Testing memoryWords_ < 3 first keeps memoryWords_ - 3 from wrapping around.
      if (memoryWords_ < 3 || at > memoryWords_ - 3) {
        ScriptError("Illegal Address");
        return;
      }
      const uint32_t skip = memory_[at], action = memory_[at + 1], mask = memory_[at + 2];
      RegisterHandler(mask, at + 3, at + 1 + action);
      pc_ = at + skip;
      break;
    }
    case OP_DEFEAT:
      // endGame gets the codes 0, 1 and 2 with their matching texts.
      endGame(0, "Defeat");
      break;
    case OP_VICTORY:
      endGame(1, "Victory");
      break;
    case OP_DEATH:
      endGame(2, "Death");
      break;
    case OP_CREATEPOD: {
      const int32_t x = arg(0, 6), y = arg(1, 6), z = arg(2, 6), extra = arg(3, 6),
                    team = arg(4, 6), name = arg(5, 6);
      const char* text = nullptr;
      // A name of -1 means no name. Any other value must address terminated text, or the opcode
      // returns with its operands still on the stack and the machine stopped.
      if (name != -1 && !(text = TextAt(uint32_t(name)))) return;
      drop(6);
      push(CreateObject(19, extra, x, y, z, text, team));
      break;
    }
    case OP_CREATE: {
      const int32_t type = arg(5, 6);
      // Valid types are 0..232, the same range XMESH checks.
      if (type < 0 || type >= 233) {
        ScriptError("Invalid Object Creation Type %ld\n", long(type));
        return;
      }
      const int32_t x = arg(0, 6), y = arg(1, 6), z = arg(2, 6), extra = arg(3, 6),
                    team = arg(4, 6);
      drop(6);
      push(CreateObject(type, extra, x, y, z, nullptr, team));
      break;
    }
    case OP_XMESH: {
      const int32_t o1 = arg(0, 5), o2 = arg(1, 5), type = arg(2, 5), o4 = arg(3, 5),
                    mesh = arg(4, 5);
      if (type < 0 || type >= 233) {
        ScriptError("Invalid Object Creation Type %ld\n", long(type));
        return;
      }
      drop(5);
      // The operands reach Perform in a different order from the stack: operand 3 first, then the
      // type, operand 1, the mesh and operand 0.
      push(Perform(37, o4, type, o2, mesh, o1));
      break;
    }
    case OP_ADDMOD:
      action(3, [&](int32_t id, const int32_t* v) { Perform(15, id, v[1], v[2]); });
      break;
    case OP_SETPATH: {
      const int32_t slot = arg(1, 2);
      // The slot is checked once before the walk, and the lambda reads it again for each object.
      if (slot < 0 || size_t(slot) >= paths_.size() || !paths_[size_t(slot)]) {
        ScriptError("Invalid Path Index");
        return;
      }
      action(2, [&](int32_t id, const int32_t*) {
        // The slot may be emptied by nothing the action does; read it each time.
        Perform(25, id, ptr(paths_[size_t(slot)].get()));
      });
      break;
    }
    case OP_BEHAVE:
      action(2, [&](int32_t id, const int32_t* v) { Perform(18, id, v[1]); });
      break;
    case OP_BEHAVETARGET: {
      const int32_t target = arg(2, 3);
      // A group cannot be the target. A target of -1 drops the two operands above the reference
      // and does nothing else.
      if (target <= -2) {
        ScriptError("Cannot set behavior to group");
        return;
      }
      if (target == -1) {
        drop(2);
        break;
      }
      action(3, [&](int32_t id, const int32_t* v) { Perform(18, id, v[1], v[2]); });
      break;
    }
    case OP_PERS:
      action(3, [&](int32_t id, const int32_t* v) {
        // The third operand is clamped to 0..10000, so 12000 is sent as 10000.
        Perform(20, id, v[1], std::clamp(v[2], 0, 10000));
      });
      break;
    case OP_SETAWARE:
      action(2, [&](int32_t id, const int32_t* v) { Perform(22, id, v[1]); });
      break;
    case OP_SETFCONTROL:
      action(2, [&](int32_t id, const int32_t* v) { Perform(23, id, v[1]); });
      break;
    case OP_SETHEADING:
      action(2, [&](int32_t id, const int32_t* v) {
        // Degrees become 4096 units per turn: 90 gives 1024 and -90 gives -1024. The 64-bit
        // product keeps large inputs from overflowing before the division.
        Perform(28, id, int32_t(uint32_t(int64_t(v[1]) * 4096 / 360)));
      });
      break;
    case OP_SETHULL:
    case OP_SETSHIELD:
    case OP_SETPOWER:
    case OP_CODE35: {
      const int32_t code = op == OP_SETHULL ? 32 : op == OP_SETSHIELD ? 33 : op == OP_SETPOWER ? 34 : 35;
      action(2, [&](int32_t id, const int32_t* v) { Perform(code, id, v[1]); });
      break;
    }
    case OP_GETHULL:
    case OP_GETSHIELD:
    case OP_GETPOWER: {
      // The query codes are not in the order of the setters: hull 49, shield 48, power 50. The
      // object goes to Perform as it stands, without group expansion.
      const int32_t code = op == OP_GETHULL ? 49 : op == OP_GETSHIELD ? 48 : 50;
      const int32_t obj = arg(0, 1);
      drop(1);
      push(Perform(code, obj));
      break;
    }
    case OP_SPAWNPATH:
      spawnPath_ = arg(0, 1);
      drop(1);
      break;
    case OP_EXISTS: {
      bool result;
      if (!expandQuery(arg(0, 1), 45, 0, 0, &result)) return;
      drop(1);
      // The bool is pushed as 0 or 1.
      push(result);
      break;
    }
    case OP_EXPLODE:
    case OP_REMOVE: {
      const int32_t code = op == OP_EXPLODE ? 30 : 31;
      // The reference is dropped before the walk, so an error during the walk finds the stack
      // already reduced.
      const int32_t ref = arg(0, 1);
      drop(1);
      forEachObject(ref, [&](int32_t id) {
        Perform(code, id);
        return false;
      });
      break;
    }
    case OP_LAYREQUEST: {
      const int32_t x = arg(0, 6), y = arg(1, 6), z = arg(2, 6), obj = arg(3, 6), a = arg(4, 6),
                    b = arg(5, 6);
      drop(6);
      // The stack order x, y, z, obj, a, b is rearranged into obj, a, b, x, y, z for Perform.
      Perform(36, obj, a, b, x, y, z);
      break;
    }
    case OP_NEWPATH: {
      if (pc_ >= memoryWords_) {
        ScriptError("Illegal Address");
        return;
      }
      // The word after the opcode is an inline operand: its address goes to doNewPath and pc_
      // steps past it.
      const uint32_t at = pc_++;
      doNewPath(at, arg(0, 1));
      break;
    }
    case OP_PATHPOINT: {
      // The index is zero-based. After the three coordinates are dropped, the slot stays below and
      // the index becomes i + 1, so slot 2 with index 0 leaves 2 and then 1 for the next point.
      const int32_t slot = arg(0, 5), i = arg(1, 5);
      if (slot < 0 || size_t(slot) >= paths_.size() || !paths_[size_t(slot)] || i < 0 ||
          i >= paths_[size_t(slot)]->Count()) {
        ScriptError("Invalid Path Index");
        return;
      }
      paths_[size_t(slot)]->SetPoint(i, arg(2, 5), arg(3, 5), arg(4, 5));
      drop(3);
      stack_[top_] = i + 1;
      break;
    }
    case OP_GETPATHPOINT: {
      const int32_t slot = arg(0, 2), n = arg(1, 2);
      if (slot < 0 || size_t(slot) >= paths_.size() || !paths_[size_t(slot)]) {
        ScriptError("Invalid Path Index");
        return;
      }
      const Path& path = *paths_[size_t(slot)];
      // Here the point number is one-based. x, y and z are pushed in that order, so z ends up on
      // top.
      if (n < 1 || n > path.Count()) {
        ScriptError("Invalid Path Index %d (%d path points)", n, path.Count());
        return;
      }
      const WorldPoint p = path.Point(n - 1);
      drop(2);
      push(p.x);
      push(p.y);
      push(p.z);
      break;
    }
    case OP_NEWGROUP: {
      const int32_t ref = NewGroup();
      // NewGroup can fail on the group limit, and then nothing is pushed.
      if (stopped()) return;
      push(ref);
      break;
    }
    case OP_GROUPADD:
      if (!GroupAdd(arg(0, 2), uint32_t(arg(1, 2)))) return;
      // Dropping one word leaves the group reference, so GROUPADD calls can be chained.
      drop(1);
      break;
    case OP_GROUPGET: {
      size_t g;
      if (!checkedGroup(arg(0, 2), &g)) return;
      const int32_t n = arg(1, 2);
      int32_t value = -1;
      // The member number is one-based, and a number out of range gives -1 rather than an error:
      // n=3 on a two-member group pushes -1.
      if (n >= 1 && size_t(n) <= groups_[g].size() && !load(groups_[g][size_t(n - 1)], &value))
        return;
      drop(2);
      push(value);
      break;
    }
    case OP_GROUPSIZE: {
      size_t g;
      if (!checkedGroup(arg(0, 1), &g)) return;
      // The group reference is overwritten with the member count.
      stack_[top_] = int32_t(groups_[g].size());
      break;
    }
    case OP_NOTIFYWHEN: {
      // Unlike the actions, this opcode takes its reference as the second operand and consumes it.
      const int32_t v = arg(0, 2), ref = arg(1, 2);
      drop(2);
      forEachObject(ref, [&](int32_t id) {
        Perform(39, id, v);
        return false;
      });
      break;
    }
    case OP_ISSTART:
      // The kind must match exactly, not just share a bit.
      push((status_ & 0xFFFFF) == kKindStart);
      break;
    case OP_ISTICK:
      push((status_ & 0xFFFFF) == kKindTick);
      break;
    case OP_ISDEBUGKEY:
      push((status_ & 0xFFFFF) == kKindDebugKey);
      break;
    case OP_ISDESTROYED:
    case OP_ISDAMAGED: {
      const int32_t obj = arg(0, 2), by = arg(1, 2);
      bool hit, second = true;
      if (!eventTest(op == OP_ISDESTROYED ? kKindDestroyed : kKindDamaged, obj, eventObject_, &hit))
        return;
      // A second operand equal to INT32_MIN accepts any second party, and it is tested only when
      // the first matched.
      if (hit && by != int32_t(0x80000000u) && !groupMatches(by, eventSecond_, &second)) return;
      drop(2);
      push(hit && second);
      break;
    }
    case OP_ISMODACTIVATED:
    case OP_ISMODPICKED:
    case OP_ISMODDROPPED: {
      const uint32_t kind = op == OP_ISMODACTIVATED ? kKindModActivated
                            : op == OP_ISMODPICKED  ? kKindModPicked
                                                    : kKindModDropped;
      const int32_t obj = arg(0, 2), module = arg(1, 2);
      bool hit;
      if (!eventTest(kind, obj, eventObject_, &hit)) return;
      drop(2);
      // A module of -1 accepts any event value.
      push(hit && (module == -1 || module == eventValue_));
      break;
    }
    case OP_ISPATHEND: {
      bool hit = false;
      // A path event whose point register is -1 counts as reaching the end; any other point leaves
      // the answer false without testing the object.
      if (eventPathPoint_ == -1 && !eventTest(kKindPath, arg(0, 1), eventObject_, &hit)) return;
      drop(1);
      push(hit);
      break;
    }
    case OP_ISPATHPOINT: {
      const int32_t obj = arg(0, 2), point = arg(1, 2);
      bool hit = false;
      // A point of -1 accepts any point on the path.
      if (eventPathPoint_ != -1 && (point == -1 || point == eventPathPoint_) &&
          !eventTest(kKindPath, obj, eventObject_, &hit))
        return;
      drop(2);
      push(hit);
      break;
    }
    case OP_LOS:
    case OP_QUERY43:
    case OP_QUERY44:
    case OP_RANGEOBJ: {
      const int n = op == OP_RANGEOBJ ? 3 : 2;
      // The first reference is operand 0, the second the last operand, and the range the middle
      // operand for RANGEOBJ. Every pair is tried until one answers non-zero, and the inner walk,
      // run while the outer one is active, keeps its own marks.
      const int32_t a = arg(0, n), b = arg(n - 1, n), r = op == OP_RANGEOBJ ? arg(1, 3) : 0;
      const int32_t code = op == OP_LOS ? 42 : op == OP_QUERY43 ? 43 : op == OP_QUERY44 ? 44 : 41;
      bool result = false;
      const bool ok = forEachObject(a, [&](int32_t first) {
        forEachObject(b, [&](int32_t second) {
          if (Perform(code, first, second, r) != 0) result = true;
          return result;
        });
        return result || stopped();
      });
      if (!ok || stopped()) return;
      drop(n);
      push(result);
      break;
    }
    case OP_NEARPOINT: {
      const int32_t obj = arg(0, 5), r = arg(1, 5);
      // The point lives on the native stack and is passed by address, so it is valid only during
      // the call.
      const int32_t point[3] = {arg(2, 5), arg(3, 5), arg(4, 5)};
      bool result;
      if (!expandQuery(obj, 40, ptr(point), r, &result)) return;
      drop(5);
      push(result);
      break;
    }
    case OP_AREACOUNT: {
      const int32_t team = arg(0, 7), type = arg(1, 7), sub = arg(2, 7), r = arg(3, 7);
      const int32_t point[3] = {arg(4, 7), arg(5, 7), arg(6, 7)};
      // Neither team nor type goes through group expansion, and the count is reduced to 0 or 1.
      const int32_t result = Perform(46, team, type, sub, ptr(point), r);
      if (stopped()) return;
      drop(7);
      push(result != 0);
      break;
    }
    case OP_AREACOUNTOBJ: {
      const int32_t team = arg(0, 5), type = arg(1, 5), sub = arg(2, 5), r = arg(3, 5),
                    obj = arg(4, 5);
      bool result = false;
      if (!forEachObject(obj, [&](int32_t id) {
            if (Perform(47, team, type, sub, id, r) != 0) result = true;
            return result;
          }))
        return;
      drop(5);
      push(result);
      break;
    }
    case OP_ISTIMER:
    case OP_ISMENU: {
      int32_t value;
      // The operand is the address of a variable holding a timer or menu id, and the answer
      // replaces the operand. A timer variable holding -1 always tests true.
      if (!load(uint32_t(arg(0, 1)), &value)) return;
      bool result;
      if (op == OP_ISTIMER)
        result = value == -1 || ((status_ & 0xFFFFF) == kKindTimer && value == eventObject_);
      else
        result = (status_ & 0xFFFFF) == kKindMenu && value != -1 && value == eventObject_;
      stack_[top_] = result;
      break;
    }
    case OP_ISVOICESTARTED:
    case OP_ISVOICEDONE: {
      const int32_t id = arg(0, 1);
      const bool done = op == OP_ISVOICEDONE;
      // voiceCompleted_ separates the start report from the completion report of the same voice
      // event.
      stack_[top_] = (status_ & 0xFFFFF) == kKindVoice && voiceCompleted_ == done &&
                     (id == -1 || id == currentVoice_);
      break;
    }
    case OP_SETCLOCK: {
      const int32_t hour = arg(0, 1);
      drop(1);
      // The hour is reduced modulo 24, so 25 is sent as 1.
      Perform(13, hour % 24);
      break;
    }
    case OP_TEXTSTR: {
      const char* text = TextAt(uint32_t(arg(0, 1)));
      if (!text) return;
      drop(1);
      appendText(text);
      break;
    }
    case OP_TEXTNUM: {
      // Sixteen bytes hold any 32-bit value, including "-2147483648".
      char number[16];
      std::snprintf(number, sizeof number, "%ld", long(arg(0, 1)));
      drop(1);
      appendText(number);
      break;
    }
    case OP_SHOWTEXT: {
      char shown[kTextBufferSize];
      // Perform gets a copy, and the buffer is emptied first, so text built by script code that
      // Perform re-enters starts fresh.
      std::memcpy(shown, text_, sizeof shown);
      text_[0] = 0;
      Perform(17, 0, ptr(shown));
      break;
    }
    case OP_RADIOTEXT: {
      const int32_t obj = arg(0, 1);
      drop(1);
      char shown[kTextBufferSize];
      std::memcpy(shown, text_, sizeof shown);
      text_[0] = 0;
      // With a negative object the text is still discarded, and nothing is sent.
      if (obj >= 0) Perform(29, obj, ptr(shown));
      break;
    }
    case OP_QUEUEVOICE:
    case OP_PLAYVOICE: {
      const int32_t id = arg(0, 2);
      const char* name = TextAt(uint32_t(arg(1, 2)));
      if (!name) return;
      drop(2);
      if (op == OP_QUEUEVOICE) {
        QueueVoice(id, name);
      } else {
        // PLAYVOICE bypasses the queue and makes id the current voice at once.
        Perform(14, ptr(name));
        currentVoice_ = id;
      }
      break;
    }
    case OP_CANCELVOICE:
      CancelVoice(arg(0, 1));
      drop(1);
      break;
    case OP_FOCUS: {
      const int32_t obj = arg(0, 1);
      drop(1);
      if (obj >= 0) Perform(19, obj);
      break;
    }
    case OP_CONFIG: {
      const char* text = TextAt(uint32_t(arg(0, 1)));
      if (!text) return;
      drop(1);
      Perform(24, ptr(text));
      break;
    }
    case OP_ENABLEHANDLER:
    case OP_DISABLEHANDLER: {
      // The operand is the address of the handler's condition code, as registered by HANDLER.
      const uint32_t condition = uint32_t(arg(0, 1));
      drop(1);
      if (op == OP_ENABLEHANDLER)
        EnableHandler(condition);
      else
        DisableHandler(condition);
      break;
    }
    case OP_STARTTIMER:
    case OP_STOPTIMER: {
      const int n = op == OP_STARTTIMER ? 2 : 1;
      // The variable's address is the last operand. Any timer it holds is stopped first, then
      // STARTTIMER writes the new id through the out-word, while STOPTIMER leaves -1 in the
      // variable.
      const uint32_t addr = uint32_t(arg(n - 1, n));
      const int32_t seconds = n == 2 ? arg(0, 2) : 0;
      int32_t held;
      if (!load(addr, &held)) return;
      drop(n);
      if (held != -1) Perform(27, held);
      int32_t timer = -1;
      if (op == OP_STARTTIMER) Perform(26, seconds, ptr(&timer));
      // Perform may stop the machine, and then the variable is left untouched.
      if (!stopped()) store(addr, timer);
      break;
    }
    case OP_GETGLOBAL:
    case OP_SETGLOBAL: {
      const int n = op == OP_SETGLOBAL ? 2 : 1;
      const uint32_t addr = uint32_t(arg(n - 1, n));
      if (addr >= memoryWords_) {
        ScriptError("Illegal Address");
        return;
      }
      // The global's name is the text starting one word after the address; the word at the address
      // itself is not read. GETGLOBAL replaces the address with the value, or with 0 for a name
      // never set.
      const char* name = TextAt(addr + 1);
      if (!name) return;
      if (op == OP_SETGLOBAL) {
        if (!SetGlobal(name, arg(0, 2))) return;
        drop(2);
      } else {
        auto it = globals_.find(name);
        stack_[top_] = it == globals_.end() ? 0 : it->second;
      }
      break;
    }
    case OP_ADDINVENTORY: {
      const int32_t team = arg(0, 4), item = arg(1, 4), a = arg(2, 4), b = arg(3, 4);
      // Dropping three words leaves the team on the stack as the result.
      drop(3);
      Perform(38, team, item, a, b);
      break;
    }
    case OP_HASMODULE: {
      bool result;
      if (!expandQuery(arg(0, 2), 51, arg(1, 2), 0, &result)) return;
      drop(2);
      push(result);
      break;
    }
    case OP_ADDMENU:
    case OP_ADDMENUVALUE:
    case OP_REMOVEMENU: {
      const int n = op == OP_ADDMENUVALUE ? 3 : op == OP_ADDMENU ? 2 : 1;
      // The variable address is the last operand, with the text before it and, for ADDMENUVALUE,
      // the value first. The old entry is removed, and the new id, or -1 for REMOVEMENU, is stored
      // back.
      const uint32_t addr = uint32_t(arg(n - 1, n));
      const char* text = nullptr;
      if (n > 1 && !(text = TextAt(uint32_t(arg(n - 2, n))))) return;
      const int32_t value = n == 3 ? arg(0, 3) : -1;
      int32_t held;
      if (!load(addr, &held)) return;
      drop(n);
      if (held != -1) Perform(53, held);
      int32_t id = -1;
      if (n > 1) id = Perform(52, ptr(text), value);
      if (!stopped()) store(addr, id);
      break;
    }
    case OP_SECONDARY: {
      const int32_t on = arg(0, 2), n = arg(1, 2);
      // Conditions 1..32 map to bits 0..31: n=3 sets or clears the bit worth 4.
      if (n < 1 || n > 32) {
        ScriptError("Invalid Secondary Condition Index");
        return;
      }
      drop(2);
      if (on)
        secondary_ |= 1u << (n - 1);
      else
        secondary_ &= ~(1u << (n - 1));
      break;
    }
    case OP_ATTACH:
    case OP_DETACH: {
      const int32_t code = op == OP_ATTACH ? 54 : 55;
      const int32_t a = arg(0, 2), b = arg(1, 2);
      drop(2);
      // The first operand goes to Perform as it stands, while the second is expanded through
      // groups.
      forEachObject(b, [&](int32_t id) {
        Perform(code, a, id);
        return false;
      });
      break;
    }
    default:
      // Any other opcode leaves the stack and pc_ unchanged.
      break;
  }
}
