/*
 * Keeps the campaign state between missions. Each clan has a table that maps a mission index to a
 * library number. That number names both the mission's library and its inventory file. SetClan,
 * SetMission and StartMissionInventory all go through LogMissionLibrary, which unlogs the library
 * logged before, logs the new one and records which clan and mission it logged, so a repeat call
 * does nothing. Pilots are read from and written to comma-separated records, and their names pass
 * through CleanPilotName first. Money is clamped to the 32-bit range on every set and add.
 */
#include "frontend/screens/campaign/campaign_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/util/random.h"
#include "client/util/slapi.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/mem_text_file.h"

CampaignState* gCampaign = nullptr;

namespace {

// Ends a clan's mission list: MissionIndexOf stops scanning at the first entry equal to it, and
// NextMissionExists rejects any library number above 999, so reaching it means there is no next
// mission.
constexpr int32_t kTableEnd = 1000;
// Entry i is the library number for mission index i; e.g. clan 0 at mission 2 gives LibraryNumber
// 1 and the library terall1.slb.
constexpr int32_t kTerall[] = {22, 24, 1,  2,  3,  4,  6,  7,    5,  8,  9,  10, 11,
                               12, 13, 14, 21, 15, 16, 18, 19, 20, 1000, 60, 61, 1000};
constexpr int32_t kKnight[] = {0, 1000};
constexpr int32_t kDisc[] = {0,  1,  22, 2,  3,  4,  5,  6,  7,  24, 8,  9,   10,
                             11, 21, 12, 13, 23, 16, 17, 18, 14, 19, 20, 1000};
constexpr int32_t kLiber[] = {0, 1000};

// One clan's file-name prefix and mission table; size counts every entry, end markers included.
struct ClanTable {
  const char* prefix;
  const int32_t* entries;
  int32_t size;
};
// Position in this array is the clan number: 0 terall, 1 knight, 2 disc, 3 liber.
constexpr ClanTable kClans[] = {{"terall", kTerall, int32_t(std::size(kTerall))},
                                {"knight", kKnight, int32_t(std::size(kKnight))},
                                {"disc", kDisc, int32_t(std::size(kDisc))},
                                {"liber", kLiber, int32_t(std::size(kLiber))}};

// Null for any clan outside 0..3, the unset value -1 included; every caller here turns null into
// an empty name, -1 or no action.
const ClanTable* clanTable(int32_t clan) {
  return clan >= 0 && clan < int32_t(std::size(kClans)) ? &kClans[clan] : nullptr;
}

// Builds prefix, number and ".slb", e.g. clan 2 with number 22 gives disc22.slb; empty for an
// unknown clan.
std::string libraryName(int32_t clan, int32_t number) {
  const ClanTable* table = clanTable(clan);
  if (!table) return {};
  return std::string(table->prefix) + std::to_string(number) + ".slb";
}

// atoi over a whole field, kept within 32 bits.
int32_t fieldNumber(const char* text) {
  // strtoll stops at the first non-digit, so "12abc" gives 12 and an empty or non-numeric field
  // gives 0; overflow saturates before the clamp.
  const long long value = std::strtoll(text, nullptr, 10);
  return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// --- name bag

NameBag::NameBag() {
  // Each of 0..99 starts once; Draw only swaps entries, so the array stays a permutation of them.
  for (int32_t i = 0; i < 100; i++) numbers[size_t(i)] = i;
}

// Picks an index among the first left entries and swaps its number to position left-1, out of the
// live range; after 100 draws left resets to 100, so each block of 100 draws yields every number
// exactly once.
int32_t NameBag::Draw() {
  // A linear congruential step on the bag's own seed, separate from randomNext; bits 16..30 give
  // 0..32767 before the modulo.
  seed = seed * 214013u + 2531011u;
  // left is at least 1 here, because it is reset to 100 whenever it reaches zero, so this never
  // divides by zero.
  const int32_t index = int32_t((seed >> 16) & 32767) % left;
  const int32_t result = numbers[size_t(index)];
  left--;
  std::swap(numbers[size_t(index)], numbers[size_t(left)]);
  if (left == 0) left = 100;
  return result;
}

// --- pilot records

std::string CleanPilotName(const std::string& name) {
  std::string clean = name.substr(0, 255);
  for (char& c : clean) {
    // strchr also matches the string's terminating NUL, so without the c != 0 test embedded NUL
    // characters would be blanked as well.
    if (std::strchr(",=;[]\t\r\n", c) && c != 0) c = ' ';
  }
  return clean;
}

std::unique_ptr<PilotItem> ParsePilotRecord(const char* record) {
  if (!record) return nullptr;
  // Split on commas only. Field 1 is the wage factor, fields 2..6 the five skills, field 8 the
  // held flag; field 7 (wages) is not passed on.
  const TokenList fields(record, ",");
  if (fields.Count() < 9) return nullptr;
  double factor = std::strtod(fields.Get(1), nullptr);
  // A NaN or infinite factor, e.g. from "inf", is stored as 0.
  if (!std::isfinite(factor)) factor = 0;
  const std::string name = CleanPilotName(fields.Get(0));
  return std::make_unique<PilotItem>(0, kCategoryPilot, name.c_str(), factor, false,
                                     fieldNumber(fields.Get(8)) == 1, fieldNumber(fields.Get(2)),
                                     fieldNumber(fields.Get(3)), fieldNumber(fields.Get(4)),
                                     fieldNumber(fields.Get(5)), fieldNumber(fields.Get(6)));
}

std::string PilotRecordText(const PilotItem& p, bool forceHeld) {
  char numbers[512];
  // %lf prints six decimals, so 0.7 is written as 0.700000; the leading comma joins this to the
  // name.
  std::snprintf(numbers, sizeof numbers, ",%lf,%d,%d,%d,%d,%d,%d,%d", p.wageFactor, p.bravery,
                p.gunnery, p.kills, p.maneuvering, p.sorties, p.wages,
                forceHeld ? 1 : int(p.held));
  return p.name + numbers;
}

// --- state

CampaignState::CampaignState()
    : ravens(std::make_unique<RavenContainer>(&ravenCount)),
      tanks(std::make_unique<TankContainer>(&tanksWanted)),
      market(std::make_unique<ItemContainer>()),
      storage(std::make_unique<ItemContainer>()),
      salvage(std::make_unique<ItemContainer>()) {
  // Every slot points at the shared catalogue, which is declared before podSlots and so is already
  // constructed here.
  for (auto& slot : podSlots) slot = std::make_unique<PodLoadout>(&catalogue);
  CampaignTrace("Money: Reset to $0.\n");
}

CampaignState::~CampaignState() {
  if (gCampaign == this) gCampaign = nullptr;
}

void CampaignState::SetMoney(int64_t value) {
  // The clamp keeps Money()'s narrowing cast exact; e.g. 3,000,000,000 is stored as 2,147,483,647.
  money = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
  CampaignTrace("Money: Set to $%d.\n", Money());
}

void CampaignState::AddMoney(int64_t value) {
  // E.g. money 2,000,000,000 plus 500,000,000 saturates at 2,147,483,647.
  money = std::clamp<int64_t>(money + value, INT32_MIN, INT32_MAX);
}

void CampaignState::SetClan(int32_t value) {
  clan = value;
  // Runs even for clan -1: LogMissionLibrary then unlogs the previous library and stops, because
  // no file name can be built.
  LogMissionLibrary();
}

void CampaignState::SetMission(int32_t value) {
  mission = value;
  if (clan != -1) LogMissionLibrary();
}

void CampaignState::SetName(const char* name) {
  playerName = name ? CleanPilotName(name) : std::string();
}

void CampaignState::SetPlayerPilot(const char* record) { playerPilot = ParsePilotRecord(record); }

// Bounded only by the array, not by the end marker, so e.g. clan 1 at index 1 returns 1000.
int32_t CampaignState::LibraryNumber(int32_t clanNumber, int32_t index) {
  const ClanTable* table = clanTable(clanNumber);
  if (!table || index < 0 || index >= table->size) return -1;
  return table->entries[index];
}

std::string CampaignState::ClanPrefix(int32_t clanNumber) {
  const ClanTable* table = clanTable(clanNumber);
  return table ? table->prefix : "";
}

// Inverse of LibraryNumber up to the first end marker; e.g. for clan 0, library 1 gives index 2. A
// repeated number resolves to its first index.
int32_t CampaignState::MissionIndexOf(int32_t libraryNumber) const {
  const ClanTable* table = clanTable(clan);
  if (!table) return -1;
  for (int32_t i = 0; i < table->size && table->entries[i] != kTableEnd; i++) {
    if (table->entries[i] == libraryNumber) return i;
  }
  return -1;
}

void CampaignState::LogMissionLibrary() {
  // Also true after a log that found no file, since loggedClan and loggedMission are recorded
  // anyway, so a missing library is not retried until clan or mission changes.
  if (clan == loggedClan && mission == loggedMission) return;
  if (loggedLibrary != -1) {
    // A failed unlog is traced and its error cleared, and the new library is logged regardless.
    if (!SLAPI::UnlogLib(loggedLibrary)) {
      CampaignTrace("UnlogLib failed! (%d)\n", SLAPI::LastError());
      SLAPI::SetLastError(0);
    }
  }
  // Reset before the name is built, so an unknown clan leaves nothing recorded as logged;
  // loggedClan keeps its old value.
  loggedMission = -1;
  loggedLibrary = -1;
  const std::string name = libraryName(clan, LibraryNumber(mission));
  if (name.empty()) return;
  const std::string path = FindDataFile(name.c_str());
  // A missing file and a negative LogLib result both leave loggedLibrary at -1.
  loggedLibrary = path.empty() ? -1 : SLAPI::LogLib(path);
  if (loggedLibrary < 0) loggedLibrary = -1;
  loggedClan = clan;
  loggedMission = mission;
  CampaignTrace("Logging Mission Library: '%s'\n", name.c_str());
  // The duplicate check runs only when a library was actually logged.
  if (loggedLibrary != -1 && SLAPI::CheckDuplicates()) {
    FatalError("Duplicate file found in libraries, look at debug.out file for details.");
  }
}

bool CampaignState::NextMissionExists() const {
  // Keeps mission + 1 from overflowing.
  if (mission == INT32_MAX) return false;
  const int32_t next = LibraryNumber(mission + 1);
  // Rejects -1 from an out-of-range index, 0 and the end marker; e.g. clan 1 at mission 0 looks up
  // index 1, finds 1000 and reports no next mission.
  if (next < 1 || next > 999) return false;
  const std::string path = FindDataFile(libraryName(clan, next).c_str());
  return !path.empty() && DataFileExists(path.c_str());
}

bool CampaignState::AdvanceMission() {
  if (!NextMissionExists()) return false;
  // Only the index moves; the new library is logged by the next LogMissionLibrary call, such as
  // the one in StartMissionInventory.
  mission++;
  return true;
}

std::string CampaignState::InventoryFileName() const {
  const ClanTable* table = clanTable(clan);
  if (!table) return {};
  // E.g. clan 0 at mission 3 gives terall2.inv.
  return std::string(table->prefix) + std::to_string(LibraryNumber(mission)) + ".inv";
}

bool CampaignState::StartMissionInventory() {
  // Restarts at -1 so that the first MarkMissionLaunched brings it to 0.
  launchCount = -1;
  missionLaunched = false;
  LogMissionLibrary();
  return ReadCampaignFile(InventoryFileName().c_str(), false);
}

void CampaignState::ResetSquad() {
  // Ten fields: wage factor 0, then 55 for bravery, gunnery, kills, maneuvering, sorties, wages
  // and field 8; held is only a field 8 of exactly 1, so the pilot is not held.
  const std::string record = playerName + ",0,55,55,55,55,55,55,55,0";
  playerPilot = ParsePilotRecord(record.c_str());
  rank = 1;
  // Every slot is rebuilt as unavailable with model 1, dropping whatever it held.
  for (auto& slot : podSlots) {
    slot = std::make_unique<PodLoadout>(&catalogue);
    slot->status = kSlotNotAvailable;
    slot->model = 1;
  }
  // Replaced only when not empty, and only then is the matching count zeroed.
  if (!ravens->Empty()) {
    ravens = std::make_unique<RavenContainer>(&ravenCount);
    ravenCount = 0;
  }
  if (!tanks->Empty()) {
    tanks = std::make_unique<TankContainer>(&tanksWanted);
    tankCount = 0;
  }
}

void CampaignState::ResetPodSlots() {
  // Slots 0..6 become empty; slot 7 gets status 0.
  for (int32_t i = 0; i < kPodSlots; i++) podSlots[size_t(i)]->status = i < 7 ? kSlotEmpty : 0;
}

int32_t CampaignState::UsedPodSlots() const {
  int32_t used = 0;
  for (const auto& slot : podSlots) {
    // Counts every slot that is neither unavailable nor empty, with or without a pilot.
    if (slot->status != kSlotNotAvailable && slot->status != kSlotEmpty) used++;
  }
  return used;
}

void CampaignState::PaySalaries() {
  // Each pilot in storage costs its price; other stored items cost nothing.
  for (const auto& item : storage->Items()) {
    if (!item->IsPilot()) continue;
    AddMoney(-int64_t(item->price));
    CampaignTrace(
        "Money: In storage, pilot %s's salary of $%d was deducted.  Current Money: %d\n",
        item->name.c_str(), item->price, Money());
  }
  // Starts at 1, so slot 0 is never charged; the save writes that slot's pilot as PLAYER.
  for (int32_t i = 1; i < kPodSlots; i++) {
    const PodLoadout& slot = *podSlots[size_t(i)];
    if (slot.status == kSlotNotAvailable || slot.status == kSlotEmpty || !slot.Pilot()) continue;
    // Money can go negative; AddMoney only clamps it to the 32-bit range.
    AddMoney(-int64_t(slot.Pilot()->price));
    CampaignTrace(
        "Money: In loadout, pilot %s's salary of $%d was deducted.  Current Money: %d\n",
        slot.Pilot()->name.c_str(), slot.Pilot()->price, Money());
  }
}

void CampaignState::MoveSalvageToStorage() {
  // Each pass removes or drops the first entry, so every entry is either moved, discarded or
  // dropped before the loop ends.
  while (!salvage->Empty()) {
    InventoryItem* first = salvage->At(0);
    const std::string name = first->name;
    std::unique_ptr<InventoryItem> item = salvage->Remove(name.c_str(), 0);
    if (!item) {
      // A marked entry cannot be removed by name; it is dropped whole.
      std::unique_ptr<ItemContainer> rest = std::make_unique<ItemContainer>();
      // Rebuilds the container without its first entry so the loop cannot stall on it.
      for (size_t i = 1; i < salvage->Size(); i++) rest->Add(*salvage->At(i));
      salvage = std::move(rest);
      continue;
    }
    // A held item is destroyed here instead of being moved.
    if (item->held) continue;
    // Each pilot trains once on the way into storage.
    if (item->IsPilot()) static_cast<PilotItem&>(*item).Train();
    storage->Add(*item);
  }
}

void CampaignState::ClearSalvage() { salvage = std::make_unique<ItemContainer>(); }

bool CampaignState::NameInUse(const std::string& name) const {
  // Only pilots are compared, so a module with the same name is not a conflict.
  auto inContainer = [&](const ItemContainer& c) {
    for (const auto& item : c.Items()) {
      if (item->IsPilot() && item->name == name) return true;
    }
    return false;
  };
  if (inContainer(*market) || inContainer(*storage)) return true;
  // Slot pilots are checked whatever the slot's status.
  for (const auto& slot : podSlots) {
    if (slot->Pilot() && slot->Pilot()->name == name) return true;
  }
  return false;
}

std::string CampaignState::RandomPilotName() {
  // The file is read once; every attempt still draws as the game always has.
  std::vector<std::string> lines;
  MemTextFile file("names.txt");
  char line[128];
  while (file.GetLine(line, sizeof line)) {
    lines.emplace_back(line);
    std::string& kept = lines.back();
    // Cuts at the first CR or LF, so CR LF line endings leave no trailing CR.
    kept = kept.substr(0, kept.find_first_of("\r\n"));
  }
  // Without the file, one draw is still taken from each generator, the same draws a first attempt
  // would take.
  if (!file.IsOpen()) {
    nameBag.Draw();
    randomNext();
  } else {
    for (int32_t attempt = 0; attempt < 1000; attempt++) {
      // The +1 skips the file's first line, so only indices 1..100 can be picked; e.g. with 50
      // lines, any draw of 49 or more is skipped.
      const int32_t n = nameBag.Draw() + 1;
      randomNext();
      if (size_t(n) >= lines.size()) continue;
      const std::string name = CleanPilotName(lines[size_t(n)]);
      if (!NameInUse(name)) return name;
    }
  }
  // After 1000 attempts, the first free name of the form "Pilot n", from Pilot 1 up.
  for (int32_t n = 1;; n++) {
    const std::string name = "Pilot " + std::to_string(n);
    if (!NameInUse(name)) return name;
  }
}

bool CampaignState::LoadCatalogue() {
  // Parsed once; a failed load leaves the flag clear so the next call tries again.
  if (catalogueLoaded) return true;
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = SLAPI::FLOAD("Modules.dat", &size);
  if (!bytes) return false;
  catalogue.Clear();
  // A negative size becomes an empty span.
  catalogue.Parse({bytes.get(), size_t(std::max(size, 0))});
  catalogueLoaded = true;
  return true;
}

const InventoryItem* CampaignState::TypeAt(int32_t position) const {
  return catalogue.Prototype(position);
}

const InventoryItem* CampaignState::TypeOf(const char* etype) const {
  const int32_t id = catalogue.IdOf(etype);
  // Ids are one-based and positions zero-based, so id 5 maps to position 4; an id below 1 means
  // the type is unknown.
  return id >= 1 ? catalogue.Prototype(id - 1) : nullptr;
}

std::unique_ptr<InventoryItem> CampaignState::NewItemOf(const InventoryItem& type,
                                                        int64_t units) const {
  std::unique_ptr<InventoryItem> item = CloneItem(type);
  // A negative units keeps the count cloned from the prototype.
  if (item && units >= 0) item->SetCount(AddUnits(units, 0));
  return item;
}

std::unique_ptr<PilotItem> CampaignState::RandomPilot(bool slotPilot) {
  const std::string name = RandomPilotName();
  double factor = 0;
  // Slot pilots get a wage factor in tenths from 0.7 up, e.g. a value of 3 from randomNext() % 6
  // gives 1.0.
  if (slotPilot) factor = (7 + randomNext() % 6) / 10.0;
  int32_t draws[6];
  // draws[5] becomes bravery, [4] gunnery, [3] kills, [2] maneuvering and [1] sorties, each 20 +
  // randomNext() % 80.
  for (int32_t& d : draws) d = 20 + randomNext() % 80;
  // Market pilots draw their factor after the skills, so the generator order differs between the
  // two kinds.
  if (!slotPilot) factor = 500 + randomNext() % 200;
  // draws[0] is not used.
  return std::make_unique<PilotItem>(0, kCategoryPilot, name.c_str(), factor, false, false,
                                     draws[5], draws[4], draws[3], draws[2], draws[1]);
}

void CampaignState::ReturnToStorage(InventoryItem& item) {
  // An empty item is never offered to storage.
  if (item.IsEmpty()) return;
  // A refused pilot leaves no debug line; only refused non-pilot items are logged.
  if (storage->Add(item) == 0 && !item.IsPilot()) {
    DebugLogf("Storage refused %d of %s.", item.GetCount(), item.name.c_str());
  }
}

std::unique_ptr<VehicleItem> CampaignState::TakeVehicleFromStorage(const char* name) {
  for (const auto& entry : storage->Items()) {
    // Matches only unmarked vehicle entries with exactly this name.
    if (entry->name != name || entry->kind != kVehicleItem || entry->marked) continue;
    // Remove takes the first unmarked entry of the name, which is this one.
    std::unique_ptr<InventoryItem> item = storage->Remove(name, 1);
    if (!item) return nullptr;
    // If Remove yields something other than a vehicle, it goes back to storage and nothing is
    // returned.
    if (item->kind != kVehicleItem) {
      storage->Add(*item);
      return nullptr;
    }
    // The kind check above makes this downcast match the object; ownership passes to the caller.
    return std::unique_ptr<VehicleItem>(static_cast<VehicleItem*>(item.release()));
  }
  return nullptr;
}
