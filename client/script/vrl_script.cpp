/*
 * Runs the loaded mission script against the game. Start registers the object as the MSG_SCRIPT
 * receiver and loads the mission's .vrx file, which must parse and pass verifyScript before
 * Install. OnMessage either updates bookkeeping (remembered objects, area counts, timers) or turns
 * a message into an event for HandleEvent, which stores the event's values for the script and runs
 * the matching handlers. While handlers run, the script calls back through CreateObject,
 * DestroyObject, EndGame and Perform, which turn ids into handles through the remembered table and
 * send messages.
 */
#include "client/script/vrl_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "client/ai/ai_core.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/script/script_game.h"
#include "client/script/script_verifier.h"
#include "client/sim/physical_object.h"
#include "client/util/debug_log.h"
#include "client/util/slapi.h"

// Also handed to AICORE::SetScriptHandle; the destructor resets both to -1 only while they still
// hold this object's handle.
int32_t gScriptHandle = -1;

namespace {

// The registered object is the VRLScript passed to Register in Start; a null object answers 0.
MsgWord scriptHandler(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<VRLScript*>(object)->OnMessage(kind, args) : 0;
}

const char* textOf(MsgWord word) {
  return reinterpret_cast<const char*>(word);
}

// Keeps the low 32 bits of a message word, e.g. 0x100000005 gives 5.
int32_t word32(MsgWord w) {
  return int32_t(uint32_t(uint64_t(w)));
}

// Keeps the busy flag honest even when a script error unwinds a test.
class BusyGuard {
 public:
  explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyGuard() { busy_ = false; }

 private:
  bool& busy_;
};

}  // namespace

// The remembered table maps object ids to message handles; its deleter pairs with
// TimedMemory::Create.
VRLScript::VRLScript() : remembered_(TimedMemory::Create(), &TimedMemory::Destroy) {}

VRLScript::~VRLScript() {
  // The handle is released only while the message system still maps it to this object, so a handle
  // now held by another receiver is left alone.
  if (handle_ != -1 && MessageSystem::initialised() && MessageSystem::objectOf(handle_) == this)
    MessageSystem::Release(handle_);
  if (gScriptHandle == handle_) {
    gScriptHandle = -1;
    AICORE::SetScriptHandle(-1);
  }
}

std::unique_ptr<MissionScript> CreateVRLScript() {
  return std::make_unique<VRLScript>();
}

// --- start and loading ----------------------------------------------------------

int32_t VRLScript::Start(const char* missionName) {
  // Registration comes before Load, so the handle exists even when loading fails and Start returns
  // 0.
  running_ = true;
  MessageSystem::setHandler(MSG_SCRIPT, scriptHandler);
  handle_ = MessageSystem::Register(MSG_SCRIPT, this);
  gScriptHandle = handle_;
  AICORE::SetScriptHandle(handle_);
  char fileName[300];
  // ".vrx" is appended to the mission name; a null name gives just ".vrx", and snprintf cuts a
  // name too long for the buffer.
  std::snprintf(fileName, sizeof fileName, "%s%s", missionName ? missionName : "", ".vrx");
  return Load(fileName) ? 1 : 0;
}

bool VRLScript::Load(const char* fileName) {
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(fileName, &size);
  if (!file) {
    // errno may still be 0 after a failed open; the error then reads as ENOENT.
    ScriptError("%s: %s", fileName, std::strerror(errno ? errno : ENOENT));
    return false;
  }
  // A negative size reads as an empty file, and a short read counts as an invalid file.
  std::vector<uint8_t> bytes(size_t(size < 0 ? 0 : size));
  const bool complete = file->read(bytes.data(), bytes.size()) == bytes.size();
  SLAPI::FCLOSE(file);
  if (!complete) {
    ScriptError("%s: Invalid File", fileName);
    return false;
  }
  return LoadBytes(fileName, bytes.data(), bytes.size());
}

bool VRLScript::LoadBytes(const char* fileName, const uint8_t* bytes, size_t size) {
  ScriptFile parsed;
  // Parsing and verification both finish before Install, so a refused file installs nothing.
  if (!parseScriptFile({bytes, size}, parsed) || !verifyScript(parsed.memory, parsed.stackWords)) {
    ScriptError("%s: Invalid File", fileName);
    return false;
  }
  Install(std::move(parsed));
  // Announcing -1 sets the player special to -1 and, when a spawn path is set, uses up its first
  // point without moving anything, since spawnStep moves only a real id.
  announcePlayer(-1);
  // Fresh groups that announceObject fills with pods (type 19) and tanks (type 3).
  SetSpecial(kSpecialPods, NewGroup());
  SetSpecial(kSpecialTanks, NewGroup());
  return true;
}

// --- events -------------------------------------------------------------------

uint32_t VRLScript::PostStart() {
  HandleEvent(kEventStart);
  // The counter restarts after the start event, so the first PostTick delivers tick 1.
  ticks_ = 0;
  return uint32_t(handle_);
}

void VRLScript::PostTick() {
  // running_ goes false when a type-39 timer event ends the game, which stops ticks.
  if (!running_) return;
  ++ticks_;
  HandleEvent(kEventTick, ticks_);
}

void VRLScript::PostMenuChoice(int32_t value) {
  HandleEvent(kEventMenu, value);
}

void VRLScript::SetPrimaryEndGameOnce(int32_t code) {
  // A code is set only while PrimaryEndGame still reads -1, so the first code stays.
  if (ScriptMachine::PrimaryEndGame() == -1) setPrimary(code);
}

void VRLScript::HandleEvent(int32_t code, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  // An event that arrives while handlers are running is dropped, not queued.
  if (busy_) return;
  if (memoryWords() == 0) return;  // nothing loaded
  BusyGuard guard(busy_);
  // Each event starts with a fresh opcode budget.
  ResetOpcodeBudget();
  switch (code) {
    case kEventStart:
      // The start event resets the machine and runs the code at address 0 before the start
      // handlers.
      Reset();
      Execute(0);
      RunHandlers(kKindStart);
      break;
    case kEventTick:
      SetSpecial(kSpecialTick, a);
      RunHandlers(kKindTick);
      // At most one queued voice starts per tick: its wave plays through Perform code 14 and the
      // voice handlers run with voiceCompleted_ false; voicePending_ is cleared either way.
      if (voicePending_ && !voices_.empty() && !stopped()) {
        Voice front = TakeVoice();
        currentVoice_ = front.id;
        Perform(14, reinterpret_cast<MsgWord>(front.name.c_str()));
        voiceCompleted_ = false;
        RunHandlers(kKindVoice);
      }
      voicePending_ = false;
      break;
    case kEventDestroyed:
    case kEventDamaged:
      eventObject_ = a;
      eventSecond_ = b;
      RunHandlers(code == kEventDestroyed ? kKindDestroyed : kKindDamaged);
      break;
    case kEventModActivated:
    case kEventModPicked:
    case kEventModDropped:
      eventObject_ = a;
      eventValue_ = b;
      RunHandlers(code == kEventModActivated ? kKindModActivated
                  : code == kEventModPicked  ? kKindModPicked
                                             : kKindModDropped);
      break;
    case kEventPathPoint:
      eventObject_ = a;
      // Point numbers the script sees start at 1: message index 0 becomes 1, while -1 marks the
      // path's end.
      eventPathPoint_ = int32_t(uint32_t(b) + 1);
      RunHandlers(kKindPath);
      break;
    case kEventPathEnd:
      eventObject_ = a;
      eventPathPoint_ = -1;
      RunHandlers(kKindPath);
      break;
    case kEventVoiceDone:
      voiceCompleted_ = true;
      RunHandlers(kKindVoice);
      // When another voice is queued, it starts on the next tick.
      if (!voices_.empty()) voicePending_ = true;
      currentVoice_ = -1;
      break;
    case kEventTimer:
      eventObject_ = a;
      RunHandlers(kKindTimer);
      break;
    case kEventMenu:
      eventObject_ = a;
      RunHandlers(kKindMenu);
      break;
    case kEventDebugKey:
      RunHandlers(kKindDebugKey);
      break;
    default:
      std::printf("VRLScript: Unknown event %d\n", code);
      break;
  }
}

MsgWord VRLScript::OnMessage(int32_t kind, const MsgArgs& a) {
  // Most messages carry an object id and a second value in their first two words, cut to 32 bits.
  const int32_t a1 = word32(a[0]), a2 = word32(a[1]);
  switch (kind) {
    case MSG_REACHED:
      HandleEvent(kEventPathPoint, a1, a2);
      break;
    case MSG_COMPLETE:
      HandleEvent(kEventPathEnd, a1);
      break;
    case MSG_INRANGE: {
      // A reply counts only when it matches the type, team and, if nonzero, subtype that areaCount
      // stored before AreaAlert.
      const auto* object = reinterpret_cast<const PhysicalObject*>(a[0]);
      if (object && object->type == areaType_ && object->team == areaTeam_ &&
          (areaSubtype_ == 0 || object->subtype == areaSubtype_))
        ++areaCount_;
      break;
    }
    case MSG_DESTROY:
      HandleEvent(kEventDestroyed, a1, a2);
      break;
    case MSG_DAMAGE:
      HandleEvent(kEventDamaged, a1, a2);
      break;
    case MSG_DEBUG:
      HandleEvent(kEventDebugKey);
      break;
    case MSG_TEVENT:
      // The second word picks the meaning: 35 is a finished voice, 39 ends the game with code 9
      // and stops ticks, anything else is a script timer whose serial leaves timers_ before its
      // handlers run.
      if (a2 == 35) {
        HandleEvent(kEventVoiceDone);
      } else if (a2 == 39) {
        running_ = false;
        scriptGame().EndGame(9, 0, nullptr);
      } else {
        timers_.erase(a1);
        HandleEvent(kEventTimer, a1);
      }
      break;
    case MSG_MYID:
      // The player's id is remembered first so that spawnStep's move can find its handle.
      remember(a1);
      announcePlayer(a1);
      break;
    case MSG_DROPMOD:
      HandleEvent(kEventModDropped, a1, a2);
      break;
    case MSG_PICKUPMOD:
      HandleEvent(kEventModPicked, a1, a2);
      break;
    case MSG_OBJECTGONE:
      // A removed id no longer resolves to a handle, so later operations on it do nothing.
      remembered_->Remove(a1);
      break;
    case MSG_ADDBUDDY:
      // Known before it is announced, as the player is: the spawn step
      // places the object through its handle.
      remember(a1);
      announceObject(a1, a2);
      break;
    case MSG_ACTIVATEMOD:
      HandleEvent(kEventModActivated, a1, a2);
      break;
    default:
      break;
  }
  return 0;
}

// --- announcements and the spawn path ---------------------------------------------

void VRLScript::remember(int32_t id) {
  // Ids unknown to IdRegistry are not remembered, and handleOf gives 0 for them.
  const IdEntry* entry = IdRegistry::Find(id);
  if (entry) remembered_->SetPermanent(id, entry->handle);
}

int32_t VRLScript::handleOf(MsgWord id) const {
  // A word outside int32 range gives 0 rather than being cut to an id.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
    return 0;
  int32_t handle = 0;
  if (!remembered_->Get(int32_t(id), &handle)) return 0;
  return handle;
}

void VRLScript::announcePlayer(int32_t id) {
  if (memoryWords() == 0) return;
  SetSpecial(kSpecialPlayer, id);
  spawnStep(id);
}

void VRLScript::announceObject(int32_t id, int32_t type) {
  if (memoryWords() == 0 || stopped()) return;
  // Each announced object takes the next variable after imageWords_; once memory is full the id is
  // not stored, though spawnStep still runs.
  if (imageWords_ < memoryWords()) {
    const uint32_t address = imageWords_++;
    setMemory(address, uint32_t(id));
    if (type == 19 || type == 3) {
      // The script may have stored something else in its group variable:
      // the object then joins no group, but is announced all the same.
      const int32_t group = Special(type == 19 ? kSpecialPods : kSpecialTanks);
      if (IsGroupRef(group)) {
        GroupAdd(group, address);
      } else {
        DebugPrint("VRLScript: announced object %d has no group to join\n", id);
      }
    }
  } else {
    DebugPrint("VRLScript: no free variable for announced object %d\n", id);
  }
  if (!stopped()) spawnStep(id);
}

void VRLScript::spawnStep(int32_t id) {
  // Spawn points go out in order, one per announcement: with a 3-point spawn path, the fourth and
  // later announcements place nothing.
  if (spawnPath_ < 0 || size_t(spawnPath_) >= paths_.size()) return;
  const Path* path = paths_[size_t(spawnPath_)].get();
  if (!path || spawnUsed_ >= uint32_t(path->Count())) return;
  const WorldPoint p = path->Point(int32_t(spawnUsed_));
  // Perform code 21 sends the move to the object's handle as script event 21.
  if (id != -1) Perform(21, id, p.x, p.y, p.z);
  ++spawnUsed_;
}

// --- the four operations -------------------------------------------------------------

int32_t VRLScript::CreateObject(int32_t type, int32_t, int32_t x, int32_t y, int32_t z,
                                const char* name, int32_t team) {
  ScriptGame& game = scriptGame();
  int32_t id;
  // Pods (type 19) have their own creation call; every other type becomes an entity.
  if (type == 19) {
    id = game.CreatePod(x, y, z, name, team);
  } else {
    int32_t entity = type, module = 0;
    // Types 37 through 106 are created as entity 1 carrying the type as its module.
    if (type >= 37 && type <= 106) {
      entity = 1;
      module = type;
    }
    const uint32_t t = uint32_t(team);
    uint32_t teamWord;
    // The team word adds flags to the team: 21, 22 and 23 become entity 20 with top bits 01, 10
    // and 11, and all but 2 and 3 get 0x10000; e.g. type 22 with team 5 gives 0x80010005.
    switch (entity) {
      case 21:
        entity = 20;
        teamWord = (t & 0x3FFFFFFF) | 0x40000000 | 0x10000;
        break;
      case 22:
        entity = 20;
        teamWord = (t & 0x3FFFFFFF) | 0x80000000 | 0x10000;
        break;
      case 23:
        entity = 20;
        teamWord = t | 0xC0000000 | 0x10000;
        break;
      case 204:
        // Type 204 is created only when CityNumber is 11; otherwise the result is -1.
        if (game.CityNumber() != 11) return -1;
        teamWord = t | 0x10000;
        break;
      case 2:
      case 3:
        teamWord = t;
        break;
      default:
        teamWord = t | 0x10000;
        break;
    }
    // y is lowered by 400 in unsigned 32-bit arithmetic, so it wraps rather than overflowing.
    id = game.CreateEntity(entity, module, x, int32_t(uint32_t(y) - 400), z, teamWord, team);
  }
  // The new id is remembered so the script can act on it at once.
  remember(id);
  return id;
}

int32_t VRLScript::DestroyObject(int32_t id) {
  const int32_t h = handleOf(id);
  // An id with no remembered handle answers 0 and sends nothing.
  if (!h) return 0;
  return int32_t(MessageSystem::Send(h, MSG_DESTROY, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
}

void VRLScript::EndGame(const char* text, int32_t detail) {
  scriptGame().EndGame(7, detail, text);
}

MsgWord VRLScript::sendWords(int32_t handle, int32_t kind, MsgWord a1, MsgWord a2, MsgWord a3,
                             MsgWord a4, MsgWord a5, MsgWord a6) {
  // Script-supplied words pass messageAcceptsUntrustedWords first; a refused kind is logged and
  // answers 0.
  if (!messageAcceptsUntrustedWords(kind, a1)) {
    DebugPrint("VRLScript: refused message %d from script words\n", kind);
    return 0;
  }
  return MessageSystem::Send(handle, kind, a1, a2, a3, a4, a5, a6);
}

void VRLScript::configLine(const char* text) {
  ScriptGame& game = scriptGame();
  // "create_voranpod" sends the player, "inv " followed by text adds an inventory file line, "itm
  // " adds type names, and anything else, a bare "inv " included, goes to the console.
  if (std::strcmp(text, "create_voranpod") == 0)
    game.SendPlayerToScript();
  else if (std::strlen(text) > 4 && std::strncmp(text, "inv ", 4) == 0)
    game.AddInvFileLine(text + 4);
  else if (std::strncmp(text, "itm ", 4) == 0)
    game.AddInvTypeNames(text + 4);
  else
    game.ConsoleCommand(text);
}

int32_t VRLScript::areaCount(int32_t team, int32_t type, int32_t subtype,
                             const int32_t position[3], int32_t radius) {
  const uint32_t flags = scriptGame().SearchFlagsFor(type, team);
  // Zero search flags mean nothing can match, and no alert is sent.
  if (flags == 0) return 0;
  // These fields are set before AreaAlert because the MSG_INRANGE replies counted in OnMessage
  // read them; the answer is 1 when any object matched.
  areaCount_ = 0;
  areaType_ = type;
  areaSubtype_ = subtype;
  areaTeam_ = team;
  scriptGame().AreaAlert(handle_, position, radius, flags);
  return areaCount_ != 0;
}

int32_t VRLScript::Perform(int32_t code, MsgWord a1, MsgWord a2, MsgWord a3, MsgWord a4,
                           MsgWord a5, MsgWord a6, MsgWord) {
  ScriptGame& game = scriptGame();
  switch (code) {
    case 13:
      // Hours become seconds: 6 gives 21600.
      game.SetTimeOfDay(int32_t(uint32_t(word32(a1)) * 3600u));
      return 0;
    case 14:
      game.PlayWave(a1 ? textOf(a1) : "", 1, 127);
      return 0;
    case 15:
    case 16: {
      const int32_t h = handleOf(a1);
      if (!h) return 0;
      const uint32_t module = uint32_t(word32(a2));
      // The module word's top bit becomes a separate flag: 0x80000005 adds module 5 with flag 1.
      if (code == 15)
        sendWords(h, MSG_ADDMOD, module & 0x7FFFFFFF, a3, (module & 0x80000000) ? 1 : 0);
      else
        sendWords(h, MSG_DELMOD, a2, a3);
      return 0;
    }
    case 17:
      if (a2) game.ShowMessage(textOf(a2));
      return 0;
    // These codes reach the object as script events, the code first and the remaining words after
    // it.
    case 18: case 20: case 21: case 22: case 23: case 28: case 32: case 33: case 34:
    case 36: case 39: case 51: case 54: case 55: {
      const int32_t h = handleOf(a1);
      if (!h) return 0;
      return int32_t(sendWords(h, MSG_SCRIPTEVENT, code, a2, a3, a4, a5, a6));
    }
    case 19: {
      // Code 19 targets the player's object; a1 fills the slot a2 has in the other codes.
      const int32_t h = handleOf(game.PlayerObjectId());
      if (!h) return 0;
      return int32_t(sendWords(h, MSG_SCRIPTEVENT, code, a1, a3, a4, a5, a6));
    }
    case 24:
      if (a1) configLine(textOf(a1));
      return 0;
    case 25: {
      // The machine's own path, never a script word.
      const int32_t h = handleOf(a1);
      if (h) MessageSystem::Send(h, MSG_SETPATH, a2);
      return 0;
    }
    case 26: {
      if (!a2) return 0;
      // Once kMaxTimers timers are live, the script gets LimitError and no timer.
      if (timers_.size() >= kMaxTimers) {
        LimitError("timers", kMaxTimers);
        return 0;
      }
      // Each unit of a1 is 120 ticks, clamped to 0 through INT32_MAX: 2 gives 240, -1 gives 0.
      const int64_t ticks = int64_t(word32(a1)) * 120;
      const int32_t delay = int32_t(std::clamp<int64_t>(ticks, 0, std::numeric_limits<int32_t>::max()));
      const int32_t serial = game.ScheduleTimer(delay, handle_);
      timers_.insert(serial);
      *reinterpret_cast<int32_t*>(a2) = serial;
      return 0;
    }
    case 27:
      // Cancelling also drops the serial from timers_, so it no longer counts toward the limit.
      timers_.erase(word32(a1));
      game.CancelTimer(word32(a1));
      return 0;
    case 29:
      if (a2) game.ReceiveChatText(word32(a1), textOf(a2));
      return 0;
    case 30:
    case 31:
      // Code 30 passes the id in the destroy message, code 31 passes -2.
      IdRegistry::SendToId(word32(a1), MSG_DESTROY, code == 30 ? a1 : -2, 0);
      return 0;
    case 37: {
      const int32_t id = game.AttachToXMesh(word32(a1), word32(a2), word32(a3), word32(a4),
                                            word32(a5));
      // Only ids of 1 and above are remembered; the result is returned either way.
      if (id >= 1) remember(id);
      return id;
    }
    case 38: {
      const int32_t team = word32(a1);
      // For the player's team, inventory is skipped in the first ten ticks when a config file
      // exists; a4 is passed before a3.
      if (team == game.PlayerTeam() && game.ConfigFileExists() && ticks_ < 10) return 0;
      game.AddInventory(word32(a2), team, word32(a4), word32(a3));
      return 0;
    }
    case 40: {
      // The point is the machine's own.
      const int32_t h = handleOf(a1);
      if (!h) return 0;
      return int32_t(MessageSystem::Send(h, MSG_QUERY, code, a2, a3));
    }
    case 41: case 42: case 43: case 44: case 45: case 48: case 49: case 50: {
      const int32_t h = handleOf(a1);
      if (!h) return 0;
      return int32_t(sendWords(h, MSG_QUERY, code, a2, a3));
    }
    case 46:
      // a4 is read as the address of an x, y, z triple.
      return areaCount(word32(a1), word32(a2), word32(a3), reinterpret_cast<const int32_t*>(a4),
                       word32(a5));
    case 47: {
      const int32_t h = handleOf(a4);
      if (!h) return 0;
      // Code 47 centres the search on the object named by a4, using the physics record its handle
      // returns.
      const auto* record =
          reinterpret_cast<const PhysicalObject*>(MessageSystem::Send(h, MSG_RPHYSICS));
      if (!record) return 0;
      const int32_t position[3] = {record->position.x, record->position.y, record->position.z};
      return areaCount(word32(a1), word32(a2), word32(a3), position, word32(a5));
    }
    case 52:
      // Without text, nothing is added and the answer is 0.
      return a1 ? game.AddMenuCommand(textOf(a1), word32(a2)) : 0;
    case 53:
      game.RemoveMenuCommand(word32(a1));
      return 0;
    default:
      return 0;
  }
}
