// The team inventory file "<script>.inv": the team's items, ravens and
// tanks and the pod-slot block of every pod of the player's team, in the
// keywords of the front end's pod-slot files; and the sweeps by which the
// world's objects answer the inventory.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "client/core/game_message.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/inventory.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/robot.h"
#include "client/util/debug_log.h"

namespace {

// Flags of the two sweeps: everything that may be salvage, and what the
// team inventory lists (pods, ravens, tanks).
constexpr uint32_t kSalvageFlags = 0x7BFF;
constexpr uint32_t kTeamFlags = 0x4900;
// The mission script marks what it places in the objects' creation words
// (pods carry no such word).
constexpr uint32_t kPlacedByScript = 0x10000;

// Pods never count as placed by the script. The type test comes first, so a pod's value bits are
// never read as the script's mark.
bool placedByScript(const PhysicalObject& o) {
  return o.type != E_VORANPOD && (o.value & kPlacedByScript) != 0;
}

// The text being written while a sweep runs, for the answers to append to.
std::string* gSweepOut = nullptr;

// Names go into comma-separated records: separators become blanks.
std::string recordName(const char* name) {
  // A null name gives an empty string. For example, "Ace, Jr." becomes "Ace  Jr.", so the
  // comma-separated PILOT record keeps its field count.
  std::string out = name ? name : "";
  for (char& c : out)
    if (c == ',' || c == '\r' || c == '\n') c = ' ';
  return out;
}

// Unknown codes give an empty name rather than null, so callers can concatenate or print it
// directly.
const char* typeName(int32_t code) {
  const char* name = TypeCodeName(code);
  return name ? name : "";
}

// The pilot as the AI knows it: the traits the slot file set and the
// mission (kills, the script) changed since.
void refreshPilotValues(Robot& pod) {
  // A pod without an AI keeps its pilot array as it stands.
  if (pod.ai) pod.ai->GivePilotValues(pod.pilot);
}

PodSlotRecord slotRecordOf(Robot& pod) {
  // The values are refreshed before copying, so the block carries the mission's changes and not
  // only what the slot file set.
  refreshPilotValues(pod);
  PodSlotRecord r;
  r.player = pod.isPlayer != 0;
  r.pilotName = pod.pilotName;
  std::copy(pod.pilot, pod.pilot + kPilotValueCount, r.pilot);
  r.podType = pod.podType;
  // Both bounds are checked, so the copy never passes the record's ten bays whatever kBayCount is.
  for (int32_t bay = 0; bay < kBayCount && bay < 10; ++bay) {
    r.bays[bay] = pod.bays[bay].type;
    r.fixed[bay] = pod.bayFixedMark[bay] != 0;
  }
  return r;
}

SalvageObject salvageOf(const PhysicalObject& o) {
  SalvageObject s;
  s.type = o.type;
  s.subtype = o.subtype;
  s.team = o.team;
  s.creationWord = o.value;
  s.placedByScript = placedByScript(o);
  // Only pods are looked up in the pod list. A pod not found there keeps podFound false, and its
  // subtype stays the object's own rather than the pod model.
  if (o.type == E_VORANPOD) {
    if (Robot* pod = FindPod(o.id)) {
      refreshPilotValues(*pod);
      s.podFound = true;
      s.subtype = pod->podType;
      for (int32_t bay = 0; bay < kBayCount && bay < 10; ++bay) s.bays[bay] = pod->bays[bay].type;
      s.modulesKept = pod->modulesKept != 0;
      s.pilotName = pod->pilotName;
      std::copy(pod->pilot, pod->pilot + kPilotValueCount, s.pilot);
    }
  }
  return s;
}

MsgWord inventoryMessage(void* object, int32_t kind, const MsgArgs& a) {
  // Only MSG_INRANGE answers with an inventory and a non-zero object are counted. Every reply is
  // 0.
  if (kind != MSG_INRANGE || !object || a[0] == 0) return 0;
  auto* inventory = static_cast<Inventory*>(object);
  const auto* o = reinterpret_cast<const PhysicalObject*>(a[0]);
  if (placedByScript(*o)) {
    DebugPrint("Skipping item %s[%d] from salvage because it was placed by the script.\n",
               typeName(o->type), o->id);
    return 0;
  }
  // resultsPass picks which sweep is answering. WriteInventoryFile clears it before the team
  // sweep, so the same handler serves both passes.
  if (inventory->resultsPass)
    inventory->AddSalvage(salvageOf(*o), gSweepOut);
  else
    inventory->CountForTeamFile(o->type, o->team, o->type == E_VORANPOD ? FindPod(o->id) : nullptr,
                                gSweepOut);
  return 0;
}

void sweep(Inventory& inventory, std::string* out, uint32_t flags) {
  // Without a handle from registerInventory, the sweep does nothing and the output text is left
  // untouched.
  if (inventory.Handle() < 0) return;
  // gSweepOut points at the text only while the alert runs, so answers delivered during AreaAlert
  // append to it. Clearing it afterwards leaves later answers with no text to append to.
  gSweepOut = out;
  AwarenessLink::AreaAlert(inventory.Handle(), WorldPoint{0, 0, 0}, 0, flags, -1);
  gSweepOut = nullptr;
}

}  // namespace

void registerInventory(Inventory* inventory, int32_t* handle) {
  // Before the message system runs, the handle keeps its value (-1 by default), so every sweep is
  // skipped.
  if (!MessageSystem::initialised()) return;
  MessageSystem::setHandler(MSG_INVENTORY, &inventoryMessage);
  *handle = MessageSystem::Register(MSG_INVENTORY, inventory);
}

void InventoryWorld::SalvageSweep(Inventory& inventory, std::string* pilotLines) {
  sweep(inventory, pilotLines, kSalvageFlags);
}
void InventoryWorld::TeamSweep(Inventory& inventory, std::string* out) {
  sweep(inventory, out, kTeamFlags);
}
void InventoryWorld::Message(const char* text) {
  GameMessage(text);
}

std::string PodSlotBlock(const PodSlotRecord& pod) {
  std::string out = "POD_SLOT_BEGIN\n";
  char line[512];
  // The pilot line is chosen in this order: the player's pod, a pilot named "full" or "random"
  // (case ignored), and otherwise a locked pilot with its values.
  if (pod.player) {
    out += "MUST_HAVE\nPILOT=PLAYER\n";
  } else if (strcasecmp(pod.pilotName.c_str(), "full") == 0) {
    out += "FULL\n";
  } else if (strcasecmp(pod.pilotName.c_str(), "random") == 0) {
    out += "MUST_HAVE\n";
  } else {
    const int32_t* v = pod.pilot;
    // Price and wages are kept in hundredths, so a price of 1250 prints as 12.50. The fields run
    // name, price, bravery, gunnery, kills, evade, sorties, wages, then 1. %.255s keeps a long
    // name inside the 512-byte buffer.
    std::snprintf(line, sizeof line, "LOCKED\nPILOT=%.255s,%1.2f,%d,%d,%d,%d,%d,%1.2f,%d\n",
                  recordName(pod.pilotName.c_str()).c_str(), static_cast<double>(v[6]) / 100.0,
                  v[0], v[1], v[2], v[3], v[4], static_cast<double>(v[5]) / 100.0, 1);
    out += line;
  }
  std::snprintf(line, sizeof line, "UNIQUE=0\nMODEL=%d\n", pod.podType - 194);
  out += line;
  out += "SET\n";
  // Fixed bays go under SET and the others under USER. Empty bays (type 0) are left out, and each
  // module line ends in ",0".
  for (int32_t bay = 0; bay < 10; ++bay)
    if (pod.bays[bay] != 0 && pod.fixed[bay]) out += std::string(typeName(pod.bays[bay])) + ",0\n";
  out += "USER\n";
  for (int32_t bay = 0; bay < 10; ++bay)
    if (pod.bays[bay] != 0 && !pod.fixed[bay]) out += std::string(typeName(pod.bays[bay])) + ",0\n";
  out += "POD_SLOT_END\n\n";
  return out;
}

void WritePodSlot(Robot& pod, std::string* out) {
  // A null out drops the block.
  if (out) *out += PodSlotBlock(slotRecordOf(pod));
}

void RecordEjectedPilot(Robot& pod) {
  // Pods outside the player's team are not recorded.
  if (!pod.IsPlayerTeam()) return;
  refreshPilotValues(pod);
  EjectedPilot pilot;
  pilot.name = pod.pilotName;
  std::copy(pod.pilot, pod.pilot + kPilotValueCount, pilot.values);
  pilot.modulesKept = pod.modulesKept != 0;
  RecordEjectedPilot(pilot);
}

void Inventory::CountForTeamFile(int32_t type, int32_t team, Robot* pod, std::string* out) {
  // Objects of other teams add nothing to the counts or the text.
  if (team != world_->PlayerTeam()) return;
  if (type == E_RAVEN) {
    ++ravens_;
  } else if (type == E_HTANK) {
    ++tanks_;
  } else if (type == E_VORANPOD && pod && out) {
    // The pod answers MSG_INVFILE itself, appending its block through the text pointer carried in
    // the message. A pod with no Robot or no output text is skipped.
    MessageSystem::Send(pod->handle, MSG_INVFILE, reinterpret_cast<MsgWord>(out));
  }
}

bool Inventory::WriteInventoryFile(const char* scriptName) {
  const std::string name = scriptName ? scriptName : "";
  // The prefix is everything before the first digit, and the number is read from that digit.
  // "mis12b" gives "mis" and 12, so the events file is "misbr12.txt". A name with no digit, or a
  // number of 0, writes nothing.
  size_t digit = 0;
  while (digit < name.size() && !std::isdigit(static_cast<unsigned char>(name[digit]))) ++digit;
  if (digit == name.size()) return false;
  const std::string prefix = name.substr(0, digit);
  const long long number = std::strtoll(name.c_str() + digit, nullptr, 10);
  if (number <= 0) return false;
  const int32_t team = world_->PlayerTeam();
  if (team < 0 || team > 3) return false;
  // Clearing resultsPass routes the sweep's answers to CountForTeamFile instead of AddSalvage.
  resultsPass = false;
  std::string text = "EVENTSFILE=" + prefix + "br" + std::to_string(number) + ".txt\n";
  text += "SCRIPTFILE=" + name + ".vrx\n";
  for (int32_t i = 0; i < InvFileLines::Count(); ++i) text += InvFileLines::At(i) + "\n";
  // The counts start at zero, so RAVENS and TANKS hold only what this sweep finds.
  ravens_ = 0;
  tanks_ = 0;
  // The sweep runs before the item list, so the pods' blocks land ahead of RAVEN_BEGIN.
  world_->TeamSweep(*this, &text);
  text += "RAVEN_BEGIN\nUSER\n";
  for (const auto& [key, entry] : items_) {
    // The key holds the team from bit 20 up and the type in the low ten bits. Type 5, subtype 2,
    // team 1 is 5 + 2048 + 1048576, which reads back as team 1 and type 5.
    if (static_cast<int32_t>(key >> 20) != team) continue;
    const int32_t type = static_cast<int32_t>(key & 1023);
    // Cloaks and crates are left off the list.
    if (type == M_CLOAK || type == M_CRATE) continue;
    text += std::string(typeName(type)) + "," + std::to_string(entry.quantity) + "\n";
  }
  text += "RAVEN_END\n\n";
  text += "RAVENS=" + std::to_string(ravens_) + "\n";
  text += "TANKS=" + std::to_string(tanks_) + "\n";
  if (!world_->WriteWhole(name + ".inv", text)) {
    DebugPrint("Could not write %s.inv.\n", name.c_str());
    return false;
  }
  world_->Message("Produced inv file.");
  return true;
}
