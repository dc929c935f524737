// Every campaign file the front end reads (campaign scripts, saved games,
// mission inventories and the client's results) is one keyword format,
// applied here to the campaign state.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"

namespace {

// ParseCampaignLine returns these modes as bare numbers (1, 2, 4, 5, 6, 7), so the two must stay
// equal. Run sends any other value back to kModeNormal.
constexpr int32_t kModeNormal = 0;
constexpr int32_t kModeMarket = 1;
constexpr int32_t kModeStorageSet = 2;
constexpr int32_t kModeStorageAdd = 4;
constexpr int32_t kModePodSlot = 5;
constexpr int32_t kModeRaven = 6;
constexpr int32_t kModeSalvage = 7;

// Counts that repeat work per unit (ravens moved one by one, tanks bought
// one by one, random pilots) stay small; the counts of market, storage and
// salvage lines become one stack each and may be as large as a stack.
constexpr int32_t kMaxCount = 10000;
// Caps ADD_PILOTS_TO_MARKET and ADD_PILOTS_TO_STORAGE, which make one random pilot per unit.
constexpr int32_t kMaxRandomPilots = 100;

// The first fields of an item line (cut at commas and blanks); n counts
// them up to four.
struct Fields {
  std::string_view field[4];
  int32_t n = 0;
  const std::string_view& operator[](size_t i) const { return field[i]; }
  size_t size() const { return size_t(n); }
};

// Runs of commas and blanks separate fields, and anything past the fourth field is ignored:
// "E_LASER, 3,120" gives E_LASER, 3 and 120. The views point into line, so they live only as long
// as it does.
Fields fieldsOf(const char* line) {
  Fields out;
  const char* c = line;
  while (*c && out.n < 4) {
    while (*c == ',' || *c == ' ') c++;
    if (!*c) break;
    const char* start = c;
    while (*c && *c != ',' && *c != ' ') c++;
    out.field[out.n++] = std::string_view(start, size_t(c - start));
  }
  return out;
}

// atoi, kept within 32 bits.
int32_t number(const char* text) {
  if (!text) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
// A field inside its line: the number ends at the delimiter after it.
int32_t number(std::string_view field) { return number(field.data()); }

// An out-of-range count is logged with its line and pulled to the nearest bound: -5 becomes 0, and
// 20000 with most 10000 becomes 10000.
int32_t clampCount(int32_t value, const char* line, int32_t most = kMaxCount) {
  if (value >= 0 && value <= most) return value;
  DebugLogf("Count out of range (0 to %d) in script. - %s", most, line);
  return std::clamp(value, 0, most);
}

int32_t clampPrice(int32_t value, const char* line) {
  if (value >= 0) return value;
  DebugLogf("Negative price in script. - %s", line);
  return 0;
}

// This is a prefix test only, so the order of tests matters wherever one keyword begins another,
// as PILOT=PLAYER and PILOT= do.
bool startsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// A mission file name the save and the client's command line can carry:
// a bare name, no path, no blanks, nothing that splits a record.
bool bareFileName(const char* value) {
  // Names of 80 characters or more are refused, and "maps/m1.scr" is refused for its slash, while
  // "m1.scr" passes.
  if (!value || !*value || std::strlen(value) > 79) return false;
  for (const char* c = value; *c; c++) {
    if (std::strchr(" \t/\\:,;[]", *c) || std::iscntrl(static_cast<unsigned char>(*c))) {
      return false;
    }
  }
  return std::strcmp(value, ".") != 0 && std::strcmp(value, "..") != 0;
}

// The squad's loadout is written beside the mission script with the
// extension cfg; a script whose loadout would replace one of the game's own
// files (the settings, the results, the skirmish set-up, the client's
// tables), or the script itself, is refused.
bool loadoutNameIsFree(const char* script) {
  // The last three characters give way to cfg, so "m1.scr" gives "m1.cfg". "game.scr" gives the
  // refused "game.cfg", and a script named "x.cfg" is refused as its own loadout. Names under four
  // characters are refused outright.
  const size_t n = std::strlen(script);
  if (n < 4) return false;
  const std::string loadout = std::string(script, n - 3) + "cfg";
  static const char* const kOwnFiles[] = {"game.cfg",   "gamesout.cfg", "skirmish.cfg",
                                          "values.cfg", "mpvalues.cfg", "vr.cfg"};
  for (const char* own : kOwnFiles) {
    if (SLAPI::CompareNames(loadout.c_str(), own) == 0) return false;
  }
  return SLAPI::CompareNames(loadout.c_str(), script) != 0;
}

// Items of these types never enter the salvage, whatever the file lists.
bool isSkippedSalvage(const std::string& etype) {
  static const char* const kSkipped[] = {"M_BLESSING", "M_CRATE", "M_DETONATOR", "M_ALLMIGHTY",
                                         "M_PCRATE",   "M_BOMB",  "M_RETRIBUTION", "M_CONTAINER"};
  for (const char* skipped : kSkipped) {
    if (etype == skipped) return true;
  }
  return false;
}

// Only the part after the last slash or backslash is compared, so a directory in front does not
// hide the results file.
bool isResultsFile(const char* fileName) {
  const char* base = fileName;
  for (const char* c = fileName; *c; c++) {
    if (*c == '/' || *c == '\\') base = c + 1;
  }
  return SLAPI::CompareNames(base, "GAMESOUT.CFG") == 0;
}

}  // namespace

// The block lines of one file; the keyword lines are ParseCampaignLine's.
class CampaignReader {
 public:
  // One reader serves one text. slot_ starts at -1, so the first POD_SLOT_BEGIN selects slot 0 and
  // each later one moves on by one.
  CampaignReader(CampaignState& state, bool quiet) : s_(state), quiet_(quiet) {}

  void Run(const char* text, size_t size);

 private:
  // The catalogue type an item line's first field names, or null (logged).
  InventoryItem* TypeOfField(const Fields& fields, const char* line);
  int64_t UnitsOf(const InventoryItem& type, int32_t copies) const;
  void MarketLine(const char* line);
  void StorageLine(const char* line);
  void SalvageLine(const char* line);
  int32_t PodSlotLine(const char* line);
  int32_t RavenLine(const char* line);
  void SetSlotModel(PodLoadout& slot, int32_t model);

  CampaignState& s_;
  bool quiet_;
  int32_t slot_ = -1;
};

// A leading digit makes the field a catalogue position passed straight to Prototype, so "3" gives
// position 3. Any other field is an etype whose IdOf result counts from 1: an id of 5 gives
// position 4, and an id below 1 means unknown. Either failure is logged.
InventoryItem* CampaignReader::TypeOfField(const Fields& fields, const char* line) {
  if (fields.n == 0) return nullptr;
  const std::string_view field = fields[0];
  if (std::isdigit(static_cast<unsigned char>(field[0]))) {
    InventoryItem* type = s_.catalogue.Prototype(number(field));
    if (!type) DebugLogf("Item type out of the catalogue in script. - %s", line);
    return type;
  }
  const int32_t id = s_.catalogue.IdOf(std::string(field).c_str());
  InventoryItem* type = id >= 1 ? s_.catalogue.Prototype(id - 1) : nullptr;
  if (!type) DebugLogf("Bad EType In script. - %s", line);
  return type;
}

// For example, 3 copies of a prototype counting 20 give 60 units from a script, but only 3 once
// FDESCNAME has marked the text as a save. A negative prototype count counts as 0.
int64_t CampaignReader::UnitsOf(const InventoryItem& type, int32_t copies) const {
  // A save counts units; other files count copies of the prototype.
  if (s_.unitsCounts_) return copies;
  return int64_t(copies) * std::max(type.GetCount(), 0);
}

// The line needs type, copies and price. The price is written to the catalogue prototype before
// the zero test, so a line with 0 copies only reprices the type.
void CampaignReader::MarketLine(const char* line) {
  const Fields fields = fieldsOf(line);
  if (fields.size() < 3) return;
  InventoryItem* type = TypeOfField(fields, line);
  if (!type) return;
  const int32_t copies = clampCount(number(fields[1]), line, kMaxUnits);
  type->price = clampPrice(number(fields[2]), line);
  if (copies == 0) return;
  std::unique_ptr<InventoryItem> item = s_.NewItemOf(*type, UnitsOf(*type, copies));
  if (item) s_.market->Add(*item);
}

// The price is optional here. Only module and vehicle items may be stored; any other kind is
// traced and skipped.
void CampaignReader::StorageLine(const char* line) {
  const Fields fields = fieldsOf(line);
  if (fields.size() < 2) return;
  InventoryItem* type = TypeOfField(fields, line);
  if (!type) return;
  const int32_t copies = clampCount(number(fields[1]), line, kMaxUnits);
  if (fields.size() == 3) type->price = clampPrice(number(fields[2]), line);
  if (type->kind != kModuleItem && type->kind != kVehicleItem) {
    CampaignTrace("AddItemToStorage:: We should never get here!\n");
    return;
  }
  if (copies == 0) return;
  std::unique_ptr<InventoryItem> item = s_.NewItemOf(*type, UnitsOf(*type, copies));
  if (item) s_.storage->Add(*item);
}

// Salvage always multiplies by the prototype's count, whether or not the text is a save, and takes
// no price field.
void CampaignReader::SalvageLine(const char* line) {
  const Fields fields = fieldsOf(line);
  if (fields.size() < 2) return;
  InventoryItem* type = TypeOfField(fields, line);
  if (!type || isSkippedSalvage(type->etype)) return;
  const int32_t copies = clampCount(number(fields[1]), line, kMaxUnits);
  if (copies == 0) return;
  std::unique_ptr<InventoryItem> item =
      s_.NewItemOf(*type, int64_t(copies) * std::max(type->GetCount(), 0));
  if (item) s_.salvage->Add(*item);
}

void CampaignReader::SetSlotModel(PodLoadout& slot, int32_t model) {
  // A model names a pod type by one digit; any other number, or one
  // without a pod of that mark in the catalogue, leaves the slot's model
  // as it was (the post-load pass would otherwise put whatever stands at
  // that catalogue position, a hover tank say, into the slot).
  const std::string etype = "E_POD_MK" + std::to_string(model);
  // The catalogue is searched only for 1 to 9. The logged name is built for other numbers too, so
  // MODEL=12 logs E_POD_MK12.
  const int32_t id = model >= 1 && model <= 9 ? s_.catalogue.IdOf(etype.c_str()) : -1;
  const InventoryItem* type = id >= 1 ? s_.catalogue.Prototype(id - 1) : nullptr;
  if (!type || type->kind != kVehicleItem) {
    DebugLogf("No pod type %s in the catalogue.", etype.c_str());
    return;
  }
  slot.model = model;
  // A pod not found in storage is bought: its price comes off the money, and it is flagged held
  // and marked.
  std::unique_ptr<VehicleItem> pod = s_.TakeVehicleFromStorage(type->name.c_str());
  if (!pod) {
    pod.reset(static_cast<VehicleItem*>(CloneItem(*type).release()));
    pod->count = 1;
    s_.AddMoney(-int64_t(pod->price));
    CampaignTrace("Money: Purchasing VoranPod at $%d.  Current credits: %d\n", pod->price,
                  s_.Money());
    pod->held = true;
    pod->marked = true;
  }
  if (std::unique_ptr<VehicleItem> old = slot.TakeVehicle()) s_.ReturnToStorage(*old);
  if (slot.Vehicle()) {
    // A locked pod stays; the new one goes to storage.
    s_.ReturnToStorage(*pod);
    return;
  }
  slot.SetVehicle(std::move(pod));
}

// Each line edits the slot chosen by slot_. The keyword tests come first, in this order, and a
// line matching none is an item line "type,number". Every path except POD_SLOT_END keeps the
// pod-slot mode.
int32_t CampaignReader::PodSlotLine(const char* line) {
  PodLoadout& slot = s_.PodSlot(slot_);
  if (startsWith(line, "POD_SLOT_END")) return kModeNormal;
  if (startsWith(line, "MUST_HAVE")) {
    slot.status = kSlotMustHave;
  } else if (startsWith(line, "LOCKED")) {
    slot.status = kSlotLocked;
  } else if (startsWith(line, "FULL")) {
    slot.status = kSlotFull;
  } else if (startsWith(line, "EMPTY")) {
    slot.status = kSlotEmpty;
  } else if (startsWith(line, "MODEL=")) {
    SetSlotModel(slot, number(line + 6));
  } else if (startsWith(line, "UNIQUE=")) {
    slot.unique = number(line + 7) == 1;
  } else if (startsWith(line, "SET")) {
    slot.setFlag = 1;
  } else if (startsWith(line, "USER")) {
    slot.setFlag = 0;
  } else if (startsWith(line, "PILOT=PLAYER")) {
    if (s_.playerPilot) {
      slot.SetPilot(std::make_unique<PilotItem>(*s_.playerPilot));
      slot.LockPilot();
    }
  } else if (startsWith(line, "PILOT=")) {
    std::unique_ptr<PilotItem> pilot = ParsePilotRecord(line + 6);
    // held is read before the record moves into the slot. The slot's pilot is unlocked, then
    // locked again only when the new record is held.
    const bool held = pilot && pilot->held;
    slot.UnlockPilot();
    slot.SetPilot(std::move(pilot));
    if (held) slot.LockPilot();
  } else {
    const Fields fields = fieldsOf(line);
    if (fields.size() < 2) return kModePodSlot;
    InventoryItem* type = TypeOfField(fields, line);
    if (!type) return kModePodSlot;
    std::unique_ptr<InventoryItem> item;
    // A count of exactly 1 creates a new held item; any other number draws from storage instead.
    if (number(fields[1]) == 1) {
      // A save lists one line per unit; a script line brings the prototype's.
      item = s_.NewItemOf(*type, s_.unitsCounts_ ? 1 : -1);
      if (item) item->held = true;
    } else {
      item = s_.storage->Remove(type->name.c_str(), 1);
    }
    if (!item) return kModePodSlot;
    const bool fromStorage = number(fields[1]) != 1;
    if (slot.setFlag) item->marked = true;
    const int32_t before = item->GetCount();
    const int32_t taken = slot.Add(*item);
    // Only an item drawn from storage is given back; a refused part of a newly created item goes
    // with it when it is destroyed. For example, if 5 units are drawn and the pod takes 3, the
    // other 2 return to storage unmarked.
    if (fromStorage && taken < before) {
      // What the pod refuses goes back: no unit is lost.
      item->SetCount(before - taken);
      item->marked = false;
      s_.ReturnToStorage(*item);
    }
  }
  return kModePodSlot;
}

// SET and USER switch whether later ravens are marked. For an item line, each copy moves one
// storage item into the raven container. The loop stops when storage runs out or when the
// container refuses part of an item, whose rest goes back to storage unmarked.
int32_t CampaignReader::RavenLine(const char* line) {
  if (startsWith(line, "RAVEN_END")) return kModeNormal;
  if (startsWith(line, "SET")) {
    s_.ravens->setFlag = 1;
    return kModeRaven;
  }
  if (startsWith(line, "USER")) {
    s_.ravens->setFlag = 0;
    return kModeRaven;
  }
  const Fields fields = fieldsOf(line);
  if (fields.size() < 2) return kModeRaven;
  const InventoryItem* type = TypeOfField(fields, line);
  if (!type) return kModeRaven;
  const int32_t copies = clampCount(number(fields[1]), line);
  // ravenCount, whose address the container was given at RAVEN_BEGIN, reads 4 for the whole loop
  // and is restored afterwards, including after a break.
  const int32_t saved = s_.ravenCount;
  s_.ravenCount = 4;
  for (int32_t i = 0; i < copies; i++) {
    std::unique_ptr<InventoryItem> item = s_.storage->Remove(type->name.c_str(), 1);
    if (!item) break;
    if (s_.ravens->setFlag) item->marked = true;
    const int32_t before = item->GetCount();
    const int32_t taken = s_.ravens->Add(*item);
    if (taken < before) {
      item->SetCount(before - taken);
      item->marked = false;
      s_.ReturnToStorage(*item);
      break;
    }
  }
  s_.ravenCount = saved;
  return kModeRaven;
}

void CampaignReader::Run(const char* text, size_t size) {
  // A zero byte ends the text; runs of CR and LF end lines.
  std::string buffer(text, strnlen(text, size));
  int32_t mode = kModeNormal;
  char* next = buffer.data();
  while (*next) {
    next += std::strspn(next, "\r\n");
    if (!*next) break;
    char* line = next;
    next += std::strcspn(next, "\r\n");
    if (*next) *next++ = 0;
    switch (mode) {
      case kModeNormal:
        mode = s_.ParseCampaignLine(line, kModeNormal, quiet_);
        // slot_ counts pod blocks and becomes 0 on the first one. Once the last slot has been
        // reached, a further block is logged and refused, and its lines are read as keyword lines,
        // where POD_SLOT_END names no key.
        if (mode == kModePodSlot) {
          if (slot_ >= kPodSlots - 1) {
            DebugLog("Too many player pods in script.");
            slot_ = kPodSlots - 1;
            mode = kModeNormal;
          } else {
            slot_++;
          }
        }
        break;
      case kModeMarket:
      case kModeStorageSet:
      case kModeStorageAdd:
        // Any block line, even the end line, marks the stock as given, so later pod or raven
        // blocks do not replace it with the default stock. Any of the four end keywords closes any
        // of these blocks. When quiet, item lines are skipped but the end is still found.
        s_.stockReady = true;
        if (startsWith(line, "ADD_MARKET_END") || startsWith(line, "SET_MARKET_END") ||
            startsWith(line, "ADD_STORAGE_END") || startsWith(line, "SET_STORAGE_END")) {
          mode = kModeNormal;
        } else if (!quiet_) {
          if (mode == kModeMarket) {
            MarketLine(line);
          } else {
            StorageLine(line);
          }
        }
        break;
      case kModePodSlot:
        // A pod or raven block that comes before any stock line gets the default stock first,
        // which replaces market and storage.
        if (!s_.stockReady) s_.MakeDefaultStock();
        mode = PodSlotLine(line);
        break;
      case kModeRaven:
        if (!s_.stockReady) s_.MakeDefaultStock();
        mode = RavenLine(line);
        break;
      case kModeSalvage:
        // Salvage lines are read even when quiet.
        s_.stockReady = true;
        if (startsWith(line, "SET_SALVAGE_END") || startsWith(line, "ADD_SALVAGE_END")) {
          mode = kModeNormal;
        } else {
          SalvageLine(line);
        }
        break;
      // Mode 3, or any value these cases do not list, falls back to keyword lines.
      default:
        mode = kModeNormal;
        break;
    }
  }
}

// --- CampaignState's side of reading

bool CampaignState::ReadCampaignFile(const char* fileName, bool quiet) {
  stockReady = false;
  if (!catalogueLoaded) LoadCatalogue();
  if (!fileName) return false;
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes;
  // There are up to 10 loads, and each failure is followed by a 2 s CampaignSleep, so a missing or
  // partial file costs about 20 s. A load counts only if it is at least 18 bytes long and the 12
  // bytes starting 18 before its end read END_GAMESOUT.
  if (SLAPI::CompareNames(fileName, "GAMESOUT.CFG") == 0) {
    // The client may still be writing it: its last line tells it is whole.
    for (int32_t attempt = 0; attempt < 10 && !bytes; attempt++) {
      bytes = SLAPI::FLOAD(fileName, &size);
      if (!bytes) {
        CampaignTrace("SLAPI::FLOAD failed!\n");
      } else if (size < 18 || std::memcmp(bytes.get() + size - 18, "END_GAMESOUT", 12) != 0) {
        CampaignTrace("SLAPI::FLOAD not fully read in!\n");
        bytes.reset();
      }
      if (!bytes) CampaignSleep(2000);
    }
  } else {
    bytes = SLAPI::FLOAD(fileName, &size);
  }
  if (!bytes) {
    CampaignTrace("SLAPI::FLOAD completely failed!\n");
    return false;
  }
  // A negative size is read as an empty text.
  ReadCampaignText(reinterpret_cast<const char*>(bytes.get()), size_t(std::max(size, 0)), quiet,
                   isResultsFile(fileName));
  return true;
}

bool CampaignState::LoadSavedCampaign(const char* fileName, int32_t newClan) {
  if (!catalogueLoaded) LoadCatalogue();
  int32_t size = 0;
  const std::unique_ptr<uint8_t[]> bytes = fileName ? SLAPI::FLOAD(fileName, &size) : nullptr;
  if (!bytes) {
    CampaignTrace("Cannot read the saved game %s\n", fileName ? fileName : "");
    return false;
  }
  // ResetSquad and SetClan run before the save's lines, which then apply on top of them.
  ResetSquad();
  SetClan(newClan);
  // Salvage is not part of a saved game: a mission's salvage never passes
  // into another campaign.
  salvage->DetachList();
  ClearSalvage();
  // Nor is a launch in flight: the random skirmish left behind must not
  // send the loaded campaign's next debriefing down the skirmish's road
  // (another campaign's skirmsave.sav, no advance after a win).
  missionLaunched = false;
  ReadCampaignText(reinterpret_cast<const char*>(bytes.get()), size_t(std::max(size, 0)), false);
  return true;
}

void CampaignState::ReadCampaignText(const char* text, size_t size, bool quiet, bool resultsFile) {
  stockReady = false;
  if (!catalogueLoaded) LoadCatalogue();
  if (resultsFile) {
    // A crashed client must not leave an earlier outcome standing.
    primaryEndGame = -1;
    secondaryEndGame = 0;
    shutdownText.clear();
    shutdownSet = false;
  }
  userMessage.clear();
  // unitsCounts_ is false outside a read. Only an FDESCNAME line turns it on, and it is cleared
  // again afterwards, so no later text counts units by mistake.
  unitsCounts_ = false;
  CampaignReader reader(*this, quiet);
  reader.Run(text, size);
  unitsCounts_ = false;
  // shutdownSet is cleared only for results files. When it is set and this read found a USERMSG,
  // that message replaces the shutdown text.
  if (shutdownSet && !userMessage.empty()) shutdownText = userMessage;
  // PostLoadPass runs after every text, quiet or not.
  PostLoadPass();
}

int32_t CampaignState::ParseCampaignLine(const char* line, int32_t mode, bool quiet) {
  if (!line) return mode;
  // The line is split at '='. A missing value reaches number() as null and gives 0.
  const TokenList pieces(line, "=");
  if (pieces.Count() == 0) return mode;
  const std::string key = pieces.Get(0);
  const char* value = pieces.Get(1);
  // Salvage is accepted only when the primary end game is 1 or a mission is in flight. In a
  // results file that value starts at -1, so PRIMARY_END_GAME=1 must come before any salvage lines
  // in the text to open them.
  const bool salvageOpen = primaryEndGame == 1 || missionLaunched;
  auto addPilot = [&](ItemContainer& to) {
    if (std::unique_ptr<PilotItem> pilot = ParsePilotRecord(value)) to.Add(*pilot);
  };
  auto addRandomPilots = [&](ItemContainer& to) {
    const int32_t n = clampCount(number(value), line, kMaxRandomPilots);
    for (int32_t i = 0; i < n; i++) to.Add(*RandomPilot(false));
  };
  auto killPilot = [&](ItemContainer& from) {
    if (value) from.Remove(value, 0);
  };

  if (key == "FDESCNAME") {
    unitsCounts_ = true;
  } else if (key == "USERMSG") {
    // Everything after the first '=' is kept, so "USERMSG=a=b" gives "a=b".
    const char* text = std::strchr(line, '=');
    userMessage = text ? text + 1 : "";
  } else if (key == "SHUTDOWN") {
    // The client writes the reason first; the lines after it (the command
    // line it was started with) are for its log, not for the player.
    if (!shutdownSet) shutdownText = value ? value : "";
    shutdownSet = true;
  } else if (key == "EVENTSFILE" || key == "SCRIPTFILE") {
    if (!bareFileName(value) || (key == "SCRIPTFILE" && !loadoutNameIsFree(value))) {
      DebugLogf("Refused file name in script. - %s", line);
    } else if (key == "EVENTSFILE") {
      eventsFile = value;
    } else {
      scriptFile = value;
    }
  } else if (key == "NAME") {
    SetName(value ? value : "");
  } else if (key == "PLAYERPILOT") {
    SetPlayerPilot(value);
  } else if (key == "SET_MONEY") {
    if (!quiet) SetMoney(number(value));
  } else if (key == "ADD_MONEY") {
    if (!quiet) {
      AddMoney(number(value));
      CampaignTrace("Money: Adding %s to credits.  Current credits: %d\n", value ? value : "",
                    Money());
    }
  } else if (key == "MISSION") {
    SetMission(number(value));
  } else if (key == "RANK") {
    rank = number(value);
  } else if (key == "CLAN") {
    SetClan(number(value));
  } else if (key == "CAN_SHOP") {
    canShop = value && std::strcmp(value, "YES") == 0;
  } else if (key == "CAN_ARM") {
    // YES gives 2, SELF gives 1, and anything else or no value gives 0.
    canArm = !value ? 0 : std::strcmp(value, "YES") == 0 ? 2 : std::strcmp(value, "SELF") == 0 ? 1 : 0;
  } else if (key == "ADD_PILOTS_TO_MARKET") {
    if (!quiet) addRandomPilots(*market);
  } else if (key == "ADD_PILOTS_TO_STORAGE") {
    if (!quiet) addRandomPilots(*storage);
  } else if (key == "ADD_PILOT_TO_MARKET") {
    if (!quiet) addPilot(*market);
  } else if (key == "ADD_PILOT_TO_STORAGE") {
    if (!quiet) addPilot(*storage);
  } else if (key == "ADD_PILOT_TO_SALVAGE") {
    if (salvageOpen) {
      std::unique_ptr<PilotItem> pilot = ParsePilotRecord(value);
      // A record bearing the player pilot's name never enters the salvage.
      if (pilot && !(playerPilot && pilot->name == playerPilot->name)) salvage->Add(*pilot);
    }
  } else if (key == "KILL_PILOT_MARKET") {
    if (!quiet) killPilot(*market);
  } else if (key == "KILL_PILOT_STORAGE") {
    if (!quiet) killPilot(*storage);
  } else if (key == "MAX_TANKS") {
    maxTanks = number(value);
  } else if (key == "TANKS") {
    // A save lists every tank the squad had, so the number may be as large
    // as a stack; tanks bought one by one stay within the per-unit cap.
    tanksWanted = clampCount(number(value), line, kMaxUnits);
    if (tanksWanted >= 1) {
      const int32_t n = tanksWanted;
      // Storage is tried first. With no tanks there, tanks are bought one at a time, at most
      // kMaxCount of them, each paying its price. With too few, the missing ones are paid for at
      // the stack's price and the stack is raised: if 5 are wanted and storage holds 3 at 200, 400
      // is paid. A stack the tank container takes none of goes back to storage; otherwise
      // tankCount grows by the stack's count.
      std::unique_ptr<InventoryItem> found = storage->Remove("HoverTank", n);
      const InventoryItem* type = TypeOf("E_HTANK");
      if (!found) {
        if (!type) {
          DebugLog("No E_HTANK type in the catalogue.");
        } else {
          for (int32_t i = 0; i < std::min(n, kMaxCount); i++) {
            std::unique_ptr<InventoryItem> tank = NewItemOf(*type, 1);
            AddMoney(-int64_t(tank->price));
            CampaignTrace("Money: Purchasing HoverTank at $%d.  Current credits: %d\n",
                          tank->price, Money());
            tanks->Add(*tank);
          }
        }
      } else {
        if (found->GetCount() < n) {
          const int32_t missing = n - found->GetCount();
          AddMoney(-int64_t(missing) * found->price);
          CampaignTrace("Money: Purchasing %d HoverTanks at $%d.  Current credits: %d\n", missing,
                        found->price, Money());
          found->SetCount(n);
        }
        if (tanks->Add(*found) == 0) {
          ReturnToStorage(*found);
        } else {
          tankCount = AddUnits(tankCount, found->GetCount());
        }
      }
    }
  } else if (key == "RAVENS") {
    const int32_t n = clampCount(number(value), line);
    if (n >= 1) {
      // A stack found in storage goes to the raven container, or back to storage if the container
      // takes none. With no ravens in storage, a single raven is bought whatever number is asked.
      std::unique_ptr<InventoryItem> found = storage->Remove("Raven", n);
      if (!found) {
        if (const InventoryItem* type = TypeOf("E_RAVEN")) {
          std::unique_ptr<InventoryItem> raven = NewItemOf(*type, 1);
          AddMoney(-int64_t(raven->price));
          CampaignTrace("Money: Purchasing Raven at $%d.  Current credits: %d\n", raven->price,
                        Money());
          ravens->Add(*raven);
        } else {
          DebugLog("No E_RAVEN type in the catalogue.");
        }
      } else {
        const int32_t taken = ravens->Add(*found);
        if (taken == 0) {
          ReturnToStorage(*found);
        } else {
          ravenCount = AddUnits(ravenCount, found->GetCount());
        }
      }
    }
  } else if (key == "CLEAR_PILOTS_FROM_MARKET") {
    if (!quiet) {
      // The market is rebuilt from clones of every non-pilot item, so all pilots leave it.
      auto kept = std::make_unique<ItemContainer>();
      for (const auto& item : market->Items()) {
        if (!item->IsPilot()) kept->Add(*CloneItem(*item));
      }
      market = std::move(kept);
    }
  } else if (key == "SET_MARKET_BEGIN") {
    // SET_ blocks start from an empty container unless quiet, while ADD_ blocks keep the current
    // one. The numbers returned are the reader's mode constants.
    if (!quiet) market = std::make_unique<ItemContainer>();
    return 1;
  } else if (key == "ADD_MARKET_BEGIN") {
    return 1;
  } else if (key == "SET_STORAGE_BEGIN") {
    if (!quiet) storage = std::make_unique<ItemContainer>();
    return 2;
  } else if (key == "ADD_STORAGE_BEGIN") {
    return 4;
  } else if (key == "SET_SALVAGE_BEGIN") {
    // With salvage closed, the begin line changes nothing, and the block's lines are then read as
    // keyword lines.
    if (!salvageOpen) return mode;
    if (!quiet) salvage = std::make_unique<ItemContainer>();
    return 7;
  } else if (key == "ADD_SALVAGE_BEGIN") {
    if (salvageOpen) return 7;
  } else if (key == "POD_SLOT_BEGIN") {
    return 5;
  } else if (key == "RAVEN_BEGIN") {
    // What the old container held is owned by the player: back to storage.
    std::unique_ptr<RavenContainer> old = std::move(ravens);
    // The new container is given ravenCount's address, and ravenCount is then reset to 0 for the
    // block.
    ravens = std::make_unique<RavenContainer>(&ravenCount);
    for (const auto& item : old->Items()) {
      item->marked = false;
      ReturnToStorage(*item);
    }
    ravenCount = 0;
    return 6;
  } else if (key == "PRIMARY_END_GAME") {
    primaryEndGame = number(value);
  } else if (key == "SECONDARY_END_GAME") {
    secondaryEndGame = number(value);
  }
  return mode;
}

// Replaces both containers: the market becomes empty, and storage gets 50 times each catalogue
// prototype's count plus 10 random pilots. For example, a prototype counting 2 gives 100 units.
void CampaignState::MakeDefaultStock() {
  market = std::make_unique<ItemContainer>();
  storage = std::make_unique<ItemContainer>();
  for (const auto& type : catalogue.Items()) {
    std::unique_ptr<InventoryItem> item =
        NewItemOf(*type, int64_t(50) * std::max(type->GetCount(), 0));
    if (item) storage->Add(*item);
  }
  for (int32_t i = 0; i < 10; i++) storage->Add(*RandomPilot(false));
  stockReady = true;
}

// Slots whose status holds no pod are emptied. The others are given a pilot and a pod if they lack
// them, and a slot still without a pilot is cleared unless its pod is held.
void CampaignState::PostLoadPass() {
  for (int32_t i = 0; i < kPodSlots; i++) {
    PodLoadout& slot = *podSlots[size_t(i)];
    if (slot.status == kSlotNotAvailable || slot.status == kSlotEmpty) {
      slot.UnlockVehicle();
      if (std::unique_ptr<VehicleItem> pod = slot.TakeVehicle()) {
        // Status 0 and 2 hold no pod: an owned one goes back to storage,
        // a bought (held) one is dropped.
        if (!pod->held) {
          pod->marked = false;
          ReturnToStorage(*pod);
        }
      }
      continue;
    }
    // Pilots are sought in this order: the first unmarked pilot in storage, for free; then the
    // first unmarked one in the market, paid for; then a new random pilot, also paid for.
    if (!slot.Pilot()) {
      std::unique_ptr<InventoryItem> pilot;
      for (const auto& item : storage->Items()) {
        if (item->IsPilot() && !item->marked) {
          const std::string name = item->name;
          pilot = storage->Remove(name.c_str(), 0);
          break;
        }
      }
      if (!pilot) {
        for (const auto& item : market->Items()) {
          if (item->IsPilot() && !item->marked) {
            const std::string name = item->name;
            pilot = market->Remove(name.c_str(), 0);
            break;
          }
        }
        if (pilot) {
          AddMoney(-int64_t(pilot->price));
          CampaignTrace("Money: Purchasing a Pilot for %d credits. Current Credits: %d\n",
                        pilot->price, Money());
        }
      }
      if (!pilot) {
        pilot = RandomPilot(true);
        AddMoney(-int64_t(pilot->price));
        CampaignTrace("Money: Purchasing a *new* Pilot for %d credits. Current Credits: %d\n",
                      pilot->price, Money());
      }
      slot.SetPilot(std::unique_ptr<PilotItem>(static_cast<PilotItem*>(pilot.release())));
    }
    if (slot.Pilot() && !slot.Vehicle()) {
      // slot.model is used as a catalogue position here. The slot gets a pod only when that entry
      // is a pod vehicle, whose etype begins with E_POD_MK. The pod comes from storage, or else is
      // cloned with a count of one, without charge.
      const InventoryItem* type = TypeAt(slot.model);
      if (type && type->kind == kVehicleItem && type->etype.rfind("E_POD_MK", 0) == 0) {
        std::unique_ptr<VehicleItem> pod = TakeVehicleFromStorage(type->name.c_str());
        if (!pod) {
          pod.reset(static_cast<VehicleItem*>(CloneItem(*type).release()));
          pod->count = 1;
        }
        slot.SetVehicle(std::move(pod));
      } else {
        DebugLogf("No pod type at catalogue position %d.", slot.model);
      }
    }
    // Without a pilot, the slot's modules go back to storage unmarked. Unless the slot holds a
    // held pod, it is also emptied and its pod returned.
    if (!slot.Pilot()) {
      for (auto& module : slot.TakeAllModules()) {
        module->marked = false;
        ReturnToStorage(*module);
      }
      if (!slot.Vehicle() || !slot.Vehicle()->held) {
        slot.status = kSlotEmpty;
        slot.UnlockVehicle();
        if (std::unique_ptr<VehicleItem> pod = slot.TakeVehicle()) ReturnToStorage(*pod);
      }
    }
  }
}

void CampaignState::EnsurePlayerPod() {
  PodLoadout& slot = *podSlots[0];
  std::unique_ptr<VehicleItem> pod;
  // Slot 0 takes the first pod found in storage, trying mark 2, then 1, then 3, and the model
  // follows the pod found.
  for (int32_t model : {2, 1, 3}) {
    const InventoryItem* type = TypeOf(("E_POD_MK" + std::to_string(model)).c_str());
    if (!type) continue;
    pod = TakeVehicleFromStorage(type->name.c_str());
    if (pod) {
      slot.model = model;
      break;
    }
  }
  // With no pod in storage, a mark 1 is bought and flagged held and marked. Without that type in
  // the catalogue, the slot is left untouched.
  if (!pod) {
    slot.model = 1;
    const InventoryItem* type = TypeOf("E_POD_MK1");
    if (!type || type->kind != kVehicleItem) {
      DebugLog("No E_POD_MK1 type in the catalogue.");
      return;
    }
    pod.reset(static_cast<VehicleItem*>(CloneItem(*type).release()));
    pod->count = 1;
    pod->held = true;
    pod->marked = true;
    AddMoney(-int64_t(pod->price));
    CampaignTrace("Money: Purchasing a Mark1 Voranpod for %d credits. Current Credits: %d\n",
                  pod->price, Money());
  }
  // The previous pod is unlocked and returned unmarked before the new one goes in.
  slot.UnlockVehicle();
  if (std::unique_ptr<VehicleItem> old = slot.TakeVehicle()) {
    old->marked = false;
    ReturnToStorage(*old);
  }
  slot.SetVehicle(std::move(pod));
  // The slot becomes a must-have, non-unique slot whose pilot is a copy of the player pilot. The
  // pilot is locked even when there is no player pilot.
  slot.status = kSlotMustHave;
  slot.unique = false;
  slot.UnlockPilot();
  slot.TakePilot();
  if (playerPilot) slot.SetPilot(std::make_unique<PilotItem>(*playerPilot));
  slot.LockPilot();
}
