// What the player's side owns during one mission, counted by type, team and
// subtype, and the reader of the mission's pod-slot file, which the front
// end writes before it starts the client: it names the squad's pilots, sets
// their pods' models and modules and the team's ravens and tanks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/core/type_codes.h"

class Inventory;
class Robot;

// What the inventory asks of the game and the pods; the real one reaches
// the simulation, tests script it.
class InventoryWorld {
 public:
  virtual ~InventoryWorld() = default;
  virtual bool Multiplayer();
  // The skirmish flag of the command line (0 a campaign mission).
  virtual int32_t SkirmishFlag();
  virtual int32_t PlayerTeam();
  virtual bool FileExists(const std::string& name);
  virtual bool ReadFile(const std::string& name, std::string* text);

  // Pods: the player's first, then the list in order.
  virtual Robot* PlayerPod();
  virtual Robot* FirstOtherPod();
  virtual Robot* NextPod(Robot* pod);
  virtual const char* PilotName(Robot* pod);
  virtual void SetPilotName(Robot* pod, const char* name);
  virtual int32_t PodTeam(Robot* pod);
  virtual void EmptyBays(Robot* pod);
  // Values: bravery, gunnery, kills, evade, sorties, wages, price.
  virtual void SetPilotValues(Robot* pod, const int32_t values[7]);
  virtual void SetSlotFilled(Robot* pod);
  virtual bool SlotFilled(Robot* pod);
  virtual void SetPodType(Robot* pod, int32_t type);
  virtual void AddModule(Robot* pod, int32_t type);
  virtual void RemovePod(Robot* pod);
  virtual void SetRavenCount(int32_t n);
  virtual void SetTankCount(int32_t n);

  // The results file.
  // The mission script's end-game codes; false without a script.
  virtual bool ScriptEndGame(int32_t* primary, uint32_t* secondary);
  // Every object of the world answers the salvage sweep through
  // Inventory::AddSalvage.
  virtual void SalvageSweep(Inventory& inventory, std::string* pilotLines);
  // The team inventory pass: every object of the player's team answers
  // through Inventory::CountForTeamFile; pods append their pod-slot blocks.
  virtual void TeamSweep(Inventory& inventory, std::string* out);
  virtual void Message(const char* text);
  virtual bool WriteWhole(const std::string& name, const std::string& text);
  virtual bool Delete(const std::string& name);
};

// An object answering the salvage sweep.
struct SalvageObject {
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t team = 0;
  uint32_t creationWord = 0;  // a tower's kind in its two top bits
  bool placedByScript = false;
  // Pods: found in the pod list, their bays' modules (0 empty), whether
  // they keep their modules, and the pilot.
  bool podFound = false;
  int32_t bays[10] = {};
  bool modulesKept = false;
  std::string pilotName;
  int32_t pilot[7] = {};  // bravery, gunnery, kills, evade, sorties, wages, price
};

// Pilots who ejected during the mission, for the results file.
struct EjectedPilot {
  std::string name;
  int32_t values[7] = {};  // bravery, gunnery, kills, evade, sorties, wages, price
  bool modulesKept = false;
};
inline constexpr int32_t kMaxEjectedPilots = 32;
// Ignored once 32 are recorded.
void RecordEjectedPilot(const EjectedPilot& pilot);
const EjectedPilot* GetPilotRecord(int32_t index);
int32_t EjectedPilotCount();
void ResetEjectedPilots();

// Lines the mission script adds to the team inventory file.
namespace InvFileLines {
inline constexpr int32_t kMax = 2048;
void Add(const char* text);
void AddTypeNames(const char* text);
int32_t Count();
const std::string& At(int32_t index);
void Reset();
}  // namespace InvFileLines

// What a pod's pod-slot block of the team inventory file says of it.
struct PodSlotRecord {
  bool player = false;
  std::string pilotName;
  int32_t pilot[7] = {};  // bravery, gunnery, kills, evade, sorties, wages, price
  int32_t podType = E_POD_MK2;
  int32_t bays[10] = {};  // module types, 0 empty
  bool fixed[10] = {};    // the bay belongs to the pod's fixed set
};
// The block, "POD_SLOT_BEGIN" to "POD_SLOT_END" and an empty line (LF ends).
std::string PodSlotBlock(const PodSlotRecord& pod);
// A pod's answer to MSG_INVFILE: its block appended to the file's text.
void WritePodSlot(Robot& pod, std::string* out);
// Records the pod's pilot (a pod of the player's team) for the results.
void RecordEjectedPilot(Robot& pod);

// "ADD_PILOT_TO_SALVAGE=..." for a pilot, with its line end.
std::string SalvagePilotLine(const char* name, const int32_t values[7], bool modulesKept);

// The key of an item: the type in bits 0-9, the subtype in 10-19, the team
// in 20-31; -1 when a field is outside 0..1023.
int64_t InventoryKey(int32_t type, int32_t team, int32_t subtype);

class Inventory {
 public:
  struct Entry {
    int32_t quantity = 0;
    uint8_t flag = 0;
  };
  // The pool capacities that bound the team's ravens and tanks.
  static constexpr int32_t kMaxRavens = 32;
  static constexpr int32_t kMaxTanks = 60;
  // Longer pod-slot lines are skipped whole.
  static constexpr size_t kMaxLine = 1000;

  // Learns whether the pod-slot file ("<script>.CFG") exists.
  explicit Inventory(const char* scriptName, InventoryWorld* world = nullptr);

  // The new quantity; a refused key adds nothing and answers 0.
  int32_t Add(int32_t type, int32_t team, int32_t quantity, int32_t subtype, int32_t flag);
  int32_t Count(int32_t type, int32_t team, int32_t subtype) const;
  // The quantity left; an entry that reaches 0 or less is erased.
  int32_t Remove(int32_t type, int32_t team, int32_t quantity, int32_t subtype);
  void Dump() const;

  // False when the pod-slot file was not there at construction.
  bool ReadPodSlots(const char* scriptName);
  // The file's text, line by line.
  void ReadPodSlotText(std::string_view text);

  // Writes "GamesOut.cfg": a skirmish's "Skirmish Complete" line with how it
  // ended and its performance block, or the mission's codes, performance
  // block, pilots and salvage. The pod-slot file of a campaign
  // mission goes once the results are in place.
  bool WriteGamesOut(const char* scriptName);
  // An object's answer to the salvage sweep; a pod's pilot line is appended
  // to pilotLines when given.
  void AddSalvage(const SalvageObject& object, std::string* pilotLines);

  // Writes "<script>.inv": the team's items, ravens, tanks and the pod-slot
  // block of every pod of the player's team. Nothing for a script name
  // without a number or a team outside 0..3; false when nothing was written.
  bool WriteInventoryFile(const char* scriptName);
  // An object's answer to the team inventory pass.
  void CountForTeamFile(int32_t type, int32_t team, Robot* pod, std::string* out);
  // The message handle of the sweeps (MSG_INVENTORY), -1 without the
  // message system.
  int32_t Handle() const { return handle_; }
  ~Inventory();
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;

  const std::map<uint32_t, Entry>& Items() const { return items_; }
  const std::string& PodSlotFile() const { return podSlotFile_; }
  bool PodSlotFilePresent() const { return podSlotPresent_; }
  bool resultsPass = false;

 private:
  enum class Block { Top, Slot, Raven };
  void readLine(const char* line);
  Robot* assignSlotPod(const char* name);

  InventoryWorld* world_;
  std::map<uint32_t, Entry> items_;
  std::string podSlotFile_;
  bool podSlotPresent_ = false;
  bool firstSlot_ = true;
  Robot* slotPod_ = nullptr;
  Block block_ = Block::Top;
  int32_t handle_ = -1;
  int32_t ravens_ = 0;
  int32_t tanks_ = 0;
};

// Gives the inventory its MSG_INVENTORY handle, once the message system runs.
void registerInventory(Inventory* inventory, int32_t* handle);

// The one inventory of the game, or null before the game starts.
Inventory* TheInventory();
void SetTheInventory(Inventory* inventory);

struct InventoryExports;
namespace InventoryEntry {
// Create makes the game's inventory and keeps it until the next Create.
const InventoryExports& Exports();
}  // namespace InventoryEntry
