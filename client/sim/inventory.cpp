/*
 * Keeps the mission's inventory of item counts, keyed by type, team and subtype, and reads the
 * pod-slot file that fills the player's squad. Inventory reaches pods, files and world counts only
 * through InventoryWorld, which defaults to the real one. ReadPodSlotText splits the file into
 * lines for readLine, a small state machine over the top level, the raven cargo block and the
 * pod-slot block. Each PILOT= line binds a pod, the first to the player's pod, and the MODEL= and
 * module lines after it act on that pod. In single player, pods of the player's team that no
 * record filled are then removed. InventoryEntry gives the core a table of functions over one
 * owned inventory.
 */
#include "client/sim/inventory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/info_box.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/robot.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/token_file.h"
#include "platform/os/file.h"

// --- the real world --------------------------------------------------------------------

bool InventoryWorld::Multiplayer() {
  return clientServices().Multiplayer();
}
int32_t InventoryWorld::SkirmishFlag() {
  return gGame.skirmish;
}
int32_t InventoryWorld::PlayerTeam() {
  return PodLink::PlayerTeam();
}
bool InventoryWorld::FileExists(const std::string& name) {
  return platform::fileExists(name);
}
bool InventoryWorld::ReadFile(const std::string& name, std::string* text) {
  auto bytes = platform::readWholeFile(name);
  // False when the whole file cannot be read.
  if (!bytes) return false;
  text->assign(bytes->begin(), bytes->end());
  return true;
}
Robot* InventoryWorld::PlayerPod() {
  return FindPod(PodLink::PlayerPodId());
}
Robot* InventoryWorld::FirstOtherPod() {
  Robot* first = FirstPod();
  // Starts from the pod after the first one in the list.
  return first ? ::NextPod(first) : nullptr;
}
Robot* InventoryWorld::NextPod(Robot* pod) {
  return ::NextPod(pod);
}
const char* InventoryWorld::PilotName(Robot* pod) {
  return pod->pilotName;
}
void InventoryWorld::SetPilotName(Robot* pod, const char* name) {
  // snprintf truncates to the field's size and ends the name with a terminator.
  std::snprintf(pod->pilotName, sizeof pod->pilotName, "%s", name);
}
int32_t InventoryWorld::PodTeam(Robot* pod) {
  return pod->team;
}
void InventoryWorld::EmptyBays(Robot* pod) {
  // Every bay is emptied before the weapon is refreshed.
  for (int32_t bay = 0; bay < kBayCount; ++bay) RemoveBayModule(*pod, bay);
  RefreshWeapon(*pod);
}
void InventoryWorld::SetPilotValues(Robot* pod, const int32_t values[7]) {
  std::copy(values, values + kPilotValueCount, pod->pilot);
  // The AI's personality traits and the info box's label follow the pilot.
  if (pod->ai) pod->ai->TakePilotValues(pod->pilot);
  if (InfoBox* box = podServices().InfoBoxOf(pod->infoBox)) box->SetLabel(pod->pilotName);
}
void InventoryWorld::SetSlotFilled(Robot* pod) {
  pod->slotFilled = 1;
}
bool InventoryWorld::SlotFilled(Robot* pod) {
  return pod->slotFilled != 0;
}
void InventoryWorld::SetPodType(Robot* pod, int32_t type) {
  ::SetPodType(pod, type);
}
void InventoryWorld::AddModule(Robot* pod, int32_t type) {
  // An amount of 0 lets the bay take the type's own charge count (none for
  // an energy weapon), and the squad's modules are the player's choice, not
  // a fixed set: the arguments left out would read as -1 for both.
  MessageSystem::Send(pod->handle, MSG_ADDMOD, type, 0, 0);
}
void InventoryWorld::RemovePod(Robot* pod) {
  ::RemovePod(pod);
}
void InventoryWorld::SetRavenCount(int32_t n) {
  World::SetRavenCount(n);
}
void InventoryWorld::SetTankCount(int32_t n) {
  World::SetTankCount(n);
}

// --- items -------------------------------------------------------------------------------

int64_t InventoryKey(int32_t type, int32_t team, int32_t subtype) {
  // Each part must fit in 10 bits; type 5, team 1, subtype 0 pack to 1048576 + 5 = 1048581. The
  // key fits in 30 bits, so the callers' casts to uint32_t lose nothing.
  auto fits = [](int32_t v) { return v >= 0 && v <= 1023; };
  if (!fits(type) || !fits(team) || !fits(subtype)) return -1;
  return (int64_t{team} << 20) | (int64_t{subtype} << 10) | type;
}

namespace {

InventoryWorld gRealWorld;
Inventory* gInventory = nullptr;

int32_t clampedInt(const char* text, int32_t low, int32_t high) {
  errno = 0;
  // A null text reads as 0; strtoll saturates on overflow, and the clamp then brings the value
  // into range.
  const long long v = std::strtoll(text ? text : "", nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, low, high));
}

bool startsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// The front end writes a pilot's record with the name as the player typed
// it, blanks and all: the record splits at commas only. The number of
// fields (counting stops one past the record's nine); the first nine are
// kept.
constexpr size_t kPilotFields = 9;
size_t splitPilotRecord(const char* text, std::array<std::string, kPilotFields>* fields) {
  size_t count = 0;
  const char* start = text;
  // Counting goes up to ten, and ten means extra fields: "Ann,1.5,1,2,3,4,5,6,7" gives 9, while
  // one more comma gives 10 and the record is refused.
  while (count <= kPilotFields) {
    const char* end = std::strchr(start, ',');
    const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    // A field past the ninth is counted but not stored.
    if (count < kPilotFields) (*fields)[count].assign(start, length);
    ++count;
    if (!end) break;
    start = end + 1;
  }
  return count;
}

}  // namespace

Inventory* TheInventory() {
  return gInventory;
}
void SetTheInventory(Inventory* inventory) {
  gInventory = inventory;
}

Inventory::Inventory(const char* scriptName, InventoryWorld* world)
    : world_(world ? world : &gRealWorld) {
  podSlotFile_ = std::string(scriptName ? scriptName : "") + ".CFG";
  // Whether the file exists is checked once, when the inventory is built.
  podSlotPresent_ = world_->FileExists(podSlotFile_);
  registerInventory(this, &handle_);
}

Inventory::~Inventory() {
  // The handle is released only if one was obtained and the message system is still running.
  if (handle_ >= 0 && MessageSystem::initialised()) MessageSystem::Release(handle_);
  // The global is cleared only if it points here, so replacing the inventory does not clear its
  // successor.
  if (gInventory == this) gInventory = nullptr;
}

int32_t Inventory::Add(int32_t type, int32_t team, int32_t quantity, int32_t subtype,
                       int32_t flag) {
  // In single player these three module types are counted under their tower types.
  if (!world_->Multiplayer()) {
    if (type == M_TSHIELD)
      type = E_SHIELDTOWER;
    else if (type == M_LEECH)
      type = E_LEECHTOWER;
    else if (type == M_MEGATOWER)
      type = E_MEGATOWER;
  }
  const int64_t key = InventoryKey(type, team, subtype);
  // Any part outside 0..1023 is refused and logged.
  if (key < 0) {
    DebugPrint("Inventory key refused: type %d team %d subtype %d\n", type, team, subtype);
    return 0;
  }
  // A new entry takes the quantity and the flag; an existing one adds the quantity and keeps its
  // flag.
  auto [it, inserted] = items_.try_emplace(static_cast<uint32_t>(key));
  if (inserted) {
    it->second.quantity = quantity;
    it->second.flag = flag != 0 ? 1 : 0;
  } else {
    // Saturating addition keeps the count inside int32_t.
    it->second.quantity = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{it->second.quantity} + quantity, INT32_MIN, INT32_MAX));
  }
  return it->second.quantity;
}

int32_t Inventory::Count(int32_t type, int32_t team, int32_t subtype) const {
  const int64_t key = InventoryKey(type, team, subtype);
  if (key < 0) return 0;
  auto it = items_.find(static_cast<uint32_t>(key));
  return it == items_.end() ? 0 : it->second.quantity;
}

int32_t Inventory::Remove(int32_t type, int32_t team, int32_t quantity, int32_t subtype) {
  const int64_t key = InventoryKey(type, team, subtype);
  if (key < 0) return 0;
  auto it = items_.find(static_cast<uint32_t>(key));
  // An item not held gives 0 and changes nothing.
  if (it == items_.end()) return 0;
  const int32_t left = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{it->second.quantity} - quantity, INT32_MIN, INT32_MAX));
  // At zero or below the entry is erased; the value returned can then be negative.
  if (left <= 0)
    items_.erase(it);
  else
    it->second.quantity = left;
  return left;
}

void Inventory::Dump() const {
  DebugPrint("Inventory dump report.\n");
  int32_t index = 0;
  for (const auto& [key, entry] : items_) {
    // The key is unpacked with the same shifts and masks used to pack it.
    DebugPrint("Inv(%d) : ETYPE: %s TEAM: %d SUBTYPE: %s Quantity: %d \n", index++,
               TypeCodeName(static_cast<int32_t>(key & 1023)), static_cast<int32_t>(key >> 20),
               TypeCodeName(static_cast<int32_t>((key >> 10) & 1023)), entry.quantity);
  }
}

// --- the pod-slot file ---------------------------------------------------------------

bool Inventory::ReadPodSlots(const char*) {
  // The argument is ignored: the file was named by the constructor.
  if (!podSlotPresent_) return false;
  std::string text;
  if (!world_->ReadFile(podSlotFile_, &text)) return false;
  ReadPodSlotText(text);
  return true;
}

void Inventory::ReadPodSlotText(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
    if (line.size() >= kMaxLine) continue;  // too long for the reader: skipped whole
    const std::string copy(line);
    // A line with an embedded NUL is skipped, because readLine reads C strings.
    if (copy.find('\0') != std::string::npos) continue;
    readLine(copy.c_str());
  }
  if (world_->Multiplayer()) return;
  Robot* player = world_->PlayerPod();
  if (!player || !world_->SlotFilled(player)) return;
  const int32_t team = world_->PodTeam(player);
  for (Robot* pod = world_->FirstOtherPod(); pod;) {
    // The next pod is taken before the current one may be removed.
    Robot* next = world_->NextPod(pod);
    if (pod != player && world_->PodTeam(pod) == team && !world_->SlotFilled(pod))
      world_->RemovePod(pod);
    pod = next;
  }
}

Robot* Inventory::assignSlotPod(const char* name) {
  Robot* pod = nullptr;
  // The first record goes to the player's pod. Later records go to the pod whose pilot name
  // matches, and failing that to the first pod named "random" or "full".
  if (firstSlot_) {
    pod = world_->PlayerPod();
  } else {
    for (Robot* p = world_->FirstOtherPod(); p; p = world_->NextPod(p)) {
      if (strcasecmp(world_->PilotName(p), name) == 0) {
        // A pod matched by name keeps that name; only its bays are emptied.
        world_->EmptyBays(p);
        return p;
      }
    }
    for (Robot* p = world_->FirstOtherPod(); p && !pod; p = world_->NextPod(p)) {
      const char* n = world_->PilotName(p);
      if (strcasecmp(n, "random") == 0 || strcasecmp(n, "full") == 0) pod = p;
    }
  }
  if (!pod) return nullptr;
  world_->SetPilotName(pod, name);
  world_->EmptyBays(pod);
  return pod;
}

void Inventory::readLine(const char* line) {
  // Tokens are split at spaces.
  TokenFile tokens;
  tokens.SetSpaceSeparator();
  switch (block_) {
    case Block::Top:
      if (std::strcmp(line, "POD_SLOT_BEGIN") == 0) {
        block_ = Block::Slot;
      } else if (std::strcmp(line, "RAVEN_BEGIN") == 0) {
        block_ = Block::Raven;
      } else if (startsWith(line, "RAVENS=")) {
        // World counts from the file apply only outside skirmish and are clamped to the allowed
        // range.
        if (world_->SkirmishFlag() == 0)
          world_->SetRavenCount(clampedInt(line + 7, 0, kMaxRavens));
      } else if (startsWith(line, "TANKS=")) {
        if (world_->SkirmishFlag() == 0) world_->SetTankCount(clampedInt(line + 6, 0, kMaxTanks));
      }
      return;
    case Block::Raven:
      if (std::strcmp(line, "RAVEN_END") == 0) {
        block_ = Block::Top;
        return;
      }
      // A cargo line holds a type name, a quantity and a flag; lines of any other shape are
      // ignored.
      if (tokens.SplitLine(line) == 3) {
        const int32_t type = TypeCodeFromName(tokens.Token(0));
        if (type != 0)
          Add(type, world_->PlayerTeam(), clampedInt(tokens.Token(1), INT32_MIN, INT32_MAX), 0,
              clampedInt(tokens.Token(2), INT32_MIN, INT32_MAX) != 0);
        else
          DebugPrint("%s: unknown type '%s' in the raven cargo, skipped\n", podSlotFile_.c_str(),
                     tokens.Token(0));
      }
      return;
    case Block::Slot:
      break;
  }
  if (std::strcmp(line, "POD_SLOT_END") == 0) {
    // Clearing the pod stops later lines from adding to it.
    slotPod_ = nullptr;
    block_ = Block::Top;
  } else if (startsWith(line, "PILOT=")) {
    std::array<std::string, kPilotFields> fields;
    // A record with the wrong number of fields is ignored whole.
    if (splitPilotRecord(line + 6, &fields) != kPilotFields) return;
    Robot* pod = assignSlotPod(fields[0].c_str());
    // This is cleared even when no pod was found, so only the first record can take the player's
    // pod.
    firstSlot_ = false;
    slotPod_ = pod;
    // With no pod, MODEL= and module lines are skipped until the next record.
    if (!pod) return;
    // bravery, gunnery, kills, evade, sorties, wages, price
    int32_t values[7];
    // Fields 2 to 7 become the six values from bravery to wages.
    for (int i = 0; i < 6; ++i)
      values[i] = clampedInt(fields[static_cast<size_t>(i) + 2].c_str(), INT32_MIN, INT32_MAX);
    // The price is field 1 scaled by 100: "12.5" gives 1250; a value that is not finite gives 0,
    // and large ones are clamped.
    const double price = std::strtod(fields[1].c_str(), nullptr) * 100.0;
    values[6] = std::isfinite(price)
                    ? static_cast<int32_t>(std::clamp(price, -2147483648.0, 2147483647.0))
                    : 0;
    world_->SetPilotValues(pod, values);
    world_->SetSlotFilled(pod);
  } else if (startsWith(line, "UNIQUE=")) {
    return;
  } else if (startsWith(line, "MODEL=")) {
    const char d = line[6];
    // The digits 1 to 3 give the types 195 to 197; any other character is ignored.
    if (slotPod_ && d >= '1' && d <= '3') world_->SetPodType(slotPod_, 194 + (d - '0'));
  } else if (tokens.SplitLine(line) == 2) {
    const int32_t type = TypeCodeFromName(tokens.Token(0));
    if (type == 0) {
      // A name the type table lacks would leave the pod a bay short without
      // a word; say which.
      DebugPrint("%s: unknown module type '%s' for %s, skipped\n", podSlotFile_.c_str(),
                 tokens.Token(0), slotPod_ ? world_->PilotName(slotPod_) : "no pod");
    } else if (slotPod_) {
      DebugPrint("Adding module %s for %s\n", TypeCodeName(type), world_->PilotName(slotPod_));
      world_->AddModule(slotPod_, type);
    }
  }
}

// --- the core's entry points -----------------------------------------------------------

namespace InventoryEntry {
namespace {

std::unique_ptr<Inventory> gOwned;

void create(const char* scriptName) {
  // The new inventory is built before the old one is destroyed, so the old destructor sees
  // gInventory still pointing at itself and clears it; SetTheInventory then installs the new one.
  gOwned = std::make_unique<Inventory>(scriptName);
  SetTheInventory(gOwned.get());
}
void readPodSlots(const char* scriptName) {
  // Calls made before create do nothing.
  if (gOwned) gOwned->ReadPodSlots(scriptName);
}
void add(int32_t team, int32_t type, int32_t count) {
  // The arguments come team first, the reverse of Add's order, with subtype 0 and flag 0.
  if (gOwned) gOwned->Add(type, team, count, 0, 0);
}
void writeFile(const char* scriptName) {
  if (gOwned) gOwned->WriteInventoryFile(scriptName);
}
void writeGamesOut(const char* scriptName) {
  if (gOwned) gOwned->WriteGamesOut(scriptName);
}

constexpr InventoryExports kExports{&create, &readPodSlots, &add, &writeFile, &writeGamesOut};

}  // namespace

const InventoryExports& Exports() {
  return kExports;
}

}  // namespace InventoryEntry
