/*
 * Drives Inventory against ScriptedWorld, a fake InventoryWorld whose pods are FakePod records
 * handed out as Robot pointers. The tests cover counting under packed keys and reading a mission's
 * pod-slot file into pods, ravens, tanks and cargo. They also cover writing GamesOut.cfg with the
 * outcome, pilots and salvage, and writing a campaign's team .inv file. Each world call the
 * inventory makes lands in ScriptedWorld's public fields, which the tests compare with expected
 * values or text. Logging tests move into a temporary directory with gLogFile on so bug.lst can be
 * read back.
 */
#include "client/sim/inventory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/core/type_codes.h"
#include "client/sim/perf_stats.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"
#include "client/util/debug_log.h"
#include "tests/support/temp_dir.h"

namespace {

// Pods as plain records; the inventory only passes their pointers back.
struct FakePod {
  // Only name and team vary between pods. The rest starts at the defaults SetUp's pods rely on: no
  // values, type E_POD_MK1 and no modules.
  FakePod(std::string podName = {}, int32_t podTeam = 0) : name(std::move(podName)), team(podTeam) {}
  std::string name;
  int32_t team = 0;
  int32_t values[7] = {};
  bool filled = false;
  int32_t type = E_POD_MK1;
  std::vector<int32_t> modules;
  // emptied counts EmptyBays calls, and removed marks pods that RemovePod took, which the pod walk
  // then skips.
  int emptied = 0;
  bool removed = false;
};

// Answers the inventory's questions from public fields and records each change it makes, so a test
// sets inputs and reads outcomes on one object.
class ScriptedWorld : public InventoryWorld {
 public:
  bool Multiplayer() override { return multiplayer; }
  int32_t SkirmishFlag() override { return skirmish; }
  int32_t PlayerTeam() override { return team; }
  // Only the file named fileName exists, and only while fileThere is set; ReadFile then hands back
  // file whole.
  bool FileExists(const std::string& name) override { return name == fileName && fileThere; }
  bool ReadFile(const std::string& name, std::string* text) override {
    if (!FileExists(name)) return false;
    *text = file;
    return true;
  }
  // The player's pod is always pods[0], even when removed. The walk over other pods starts at
  // index 1 and skips removed pods.
  Robot* PlayerPod() override { return pods.empty() ? nullptr : robot(0); }
  Robot* FirstOtherPod() override { return nextAlive(1); }
  Robot* NextPod(Robot* pod) override { return nextAlive(indexOf(pod) + 1); }
  const char* PilotName(Robot* pod) override { return rec(pod).name.c_str(); }
  void SetPilotName(Robot* pod, const char* name) override { rec(pod).name = name; }
  int32_t PodTeam(Robot* pod) override { return rec(pod).team; }
  void EmptyBays(Robot* pod) override {
    rec(pod).modules.clear();
    ++rec(pod).emptied;
  }
  void SetPilotValues(Robot* pod, const int32_t v[7]) override {
    std::copy(v, v + 7, rec(pod).values);
  }
  void SetSlotFilled(Robot* pod) override { rec(pod).filled = true; }
  bool SlotFilled(Robot* pod) override { return rec(pod).filled; }
  void SetPodType(Robot* pod, int32_t type) override { rec(pod).type = type; }
  void AddModule(Robot* pod, int32_t type) override { rec(pod).modules.push_back(type); }
  void RemovePod(Robot* pod) override { rec(pod).removed = true; }
  void SetRavenCount(int32_t n) override { ravens.push_back(n); }
  void SetTankCount(int32_t n) override { tanks.push_back(n); }
  // The secondary value exceeds INT32_MAX, so the expected text 4000000000 shows that it is
  // written as unsigned.
  bool ScriptEndGame(int32_t* primary, uint32_t* secondary) override {
    *primary = 1;
    *secondary = 4000000000u;
    return true;
  }
  // Feeds each object in sweep to AddSalvage in order, along with the text the writer collects.
  void SalvageSweep(Inventory& inventory, std::string* lines) override {
    for (const SalvageObject& o : sweep) inventory.AddSalvage(o, lines);
  }
  // Clearing writable makes every write fail, for the tests of failed results.
  bool WriteWhole(const std::string& name, const std::string& text) override {
    if (!writable) return false;
    written[name] = text;
    return true;
  }
  // Only records the name, so a test can check which file the writer removed.
  bool Delete(const std::string& name) override {
    deleted.push_back(name);
    return true;
  }
  // Counts teamObjects through CountForTeamFile, then appends the text PodSlotBlock makes for each
  // slot record.
  void TeamSweep(Inventory& inventory, std::string* out) override {
    for (const auto& [type, objectTeam] : teamObjects) inventory.CountForTeamFile(type, objectTeam, nullptr, out);
    for (const PodSlotRecord& pod : slots) *out += PodSlotBlock(pod);
  }
  void Message(const char* text) override { shown.push_back(text); }
  std::vector<SalvageObject> sweep;
  std::vector<std::pair<int32_t, int32_t>> teamObjects;
  std::vector<PodSlotRecord> slots;
  std::vector<std::string> shown;
  int32_t team = 0;
  std::map<std::string, std::string> written;
  std::vector<std::string> deleted;
  bool writable = true;

  std::vector<FakePod> pods;
  std::vector<int32_t> ravens, tanks;
  bool multiplayer = false;
  int32_t skirmish = 0;
  std::string fileName = "mission1.CFG";
  std::string file;
  bool fileThere = true;

 private:
  // Each Robot pointer is the address of an element of pods, so these casts hold only while pods
  // is not resized or reassigned during a run.
  Robot* robot(size_t i) { return reinterpret_cast<Robot*>(&pods[i]); }
  FakePod& rec(Robot* pod) { return *reinterpret_cast<FakePod*>(pod); }
  size_t indexOf(Robot* pod) { return static_cast<size_t>(&rec(pod) - pods.data()); }
  // Returns the first pod at or after i that RemovePod has not marked, or null past the end.
  Robot* nextAlive(size_t i) {
    for (; i < pods.size(); ++i)
      if (!pods[i].removed) return robot(i);
    return nullptr;
  }
};

// A pod-slot file as the front end's loadout writer makes it.
std::string slot(const std::string& pilotLine, const std::string& model,
                 const std::vector<std::string>& modules) {
  // Lines end with CRLF and the block ends with an empty line; each module is written as its type
  // name followed by ",0".
  std::string out = "POD_SLOT_BEGIN\r\nLOCKED\r\n" + pilotLine + "\r\nUNIQUE=0\r\nMODEL=" + model +
                    "\r\nSET\r\n";
  for (const std::string& m : modules) out += m + ",0\r\n";
  return out + "USER\r\nPOD_SLOT_END\r\n\r\n";
}

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Six pods: the player's, one named Hawk, the placeholders "random" and "full", Lone, which no
    // pilot line names, and Enemy on team 1.
    world_.pods = {{"Player"}, {"Hawk"}, {"random"}, {"Lone"}, {"full"}, {"Enemy", 1}};
  }
  FakePod& pod(size_t i) { return world_.pods[i]; }
  ScriptedWorld world_;
};

// Add returns the count after adding and Remove the count after removing. The latter can go
// negative, 5 - 9 giving -4, while the stored count clamps at 0.
TEST_F(InventoryTest, AddCountRemove) {
  Inventory inv("mission1", &world_);
  EXPECT_EQ(inv.Add(E_RAVEN, 0, 2, 0, 0), 2);
  EXPECT_EQ(inv.Add(E_RAVEN, 0, 3, 0, 1), 5);
  // The 1 passed as the fifth argument by the second Add does not replace the first 0.
  EXPECT_EQ(inv.Items().begin()->second.flag, 0);  // the first flag stays
  EXPECT_EQ(inv.Count(E_RAVEN, 0, 0), 5);
  EXPECT_EQ(inv.Remove(E_RAVEN, 0, 9, 0), -4);
  EXPECT_EQ(inv.Count(E_RAVEN, 0, 0), 0);
  EXPECT_EQ(inv.Remove(E_RAVEN, 0, 1, 0), 0);
  // Tower modules count as towers in single-player games.
  inv.Add(M_LEECH, 0, 1, 0, 0);
  EXPECT_EQ(inv.Count(E_LEECHTOWER, 0, 0), 1);
  EXPECT_EQ(inv.Count(M_LEECH, 0, 0), 0);
  // In multiplayer the same module is counted under its own type instead.
  world_.multiplayer = true;
  inv.Add(M_LEECH, 0, 1, 0, 0);
  EXPECT_EQ(inv.Count(M_LEECH, 0, 0), 1);
  // Fields outside 0..1023 are refused, not spilled into the next field.
  EXPECT_EQ(inv.Add(1024, 0, 1, 0, 0), 0);
  EXPECT_EQ(inv.Add(E_RAVEN, 0, 1, 2000, 0), 0);
  EXPECT_EQ(inv.Add(E_RAVEN, -1, 1, 0, 0), 0);
  // Team sits in bits 20 and up, the third argument in bits 10 to 19 and the type in bits 0 to 9:
  // 2 << 20 | 3 << 10 | 5 is 2100229.
  EXPECT_EQ(InventoryKey(5, 2, 3), (2 << 20) | (3 << 10) | 5);
  // Dump only has to run.
  inv.Dump();
}

TEST_F(InventoryTest, PodSlotsNameModelAndEquipTheSquad) {
  world_.file = "RAVENS=3\r\nTANKS=2\r\n" +
                slot("PILOT=Ace,12.5,60,70,3,40,9,500,1", "2", {"M_PULSE", "M_NOSUCH"}) +
                slot("PILOT=hawk,1.0,1,2,3,4,5,6,0", "20", {"M_PULSE"}) +
                slot("PILOT=New Guy,1,1,1,1,1,1,1,1", "3", {"M_PULSE"}) +
                slot("PILOT=Rook,2,2,2,2,2,2,2,2", "9", {}) +
                slot("PILOT=Knight,2,2,2,2,2,2,2,2", "x", {}) +
                "RAVEN_BEGIN\r\nUSER\r\nE_RAVEN,4,1\r\nNOTHING,4,1\r\nRAVEN_END\r\n";
  Inventory inv("mission1", &world_);
  EXPECT_TRUE(inv.PodSlotFilePresent());
  // Besides naming pods, ReadPodSlots passes RAVENS and TANKS to the world and loads the raven
  // block's cargo into the inventory, skipping NOTHING.
  ASSERT_TRUE(inv.ReadPodSlots("mission1"));
  // The first pilot names the player's pod, whatever it is called.
  EXPECT_EQ(pod(0).name, "Ace");
  EXPECT_EQ(pod(0).values[6], 1250);
  EXPECT_EQ(pod(0).values[0], 60);
  EXPECT_EQ(pod(0).values[5], 500);
  EXPECT_EQ(pod(0).type, E_POD_MK2);
  EXPECT_EQ(pod(0).modules, (std::vector<int32_t>{M_PULSE}));
  // A name match keeps the pod's name; MODEL=20 counts its first digit.
  EXPECT_EQ(pod(1).name, "Hawk");
  EXPECT_EQ(pod(1).type, E_POD_MK2);
  // The record splits at commas only: "New Guy" keeps its blank (the front
  // end writes names whole) and takes the first "random" pod.
  EXPECT_EQ(pod(2).name, "New Guy");
  EXPECT_EQ(pod(2).type, E_POD_MK3);
  EXPECT_EQ(pod(2).modules, (std::vector<int32_t>{M_PULSE}));
  // Rook takes the "full" one, and 9 changes no model; Knight finds no pod
  // left and its block does nothing.
  EXPECT_EQ(pod(3).name, "Lone");
  EXPECT_EQ(pod(4).name, "Rook");
  EXPECT_EQ(pod(4).type, E_POD_MK1);
  // Squad pods no line named leave; other teams stay.
  EXPECT_TRUE(pod(3).removed);
  EXPECT_FALSE(pod(5).removed);
  EXPECT_FALSE(pod(1).removed);
  EXPECT_EQ(world_.ravens, (std::vector<int32_t>{3}));
  EXPECT_EQ(world_.tanks, (std::vector<int32_t>{2}));
  EXPECT_EQ(inv.Count(E_RAVEN, 0, 0), 4);
  EXPECT_EQ(inv.Items().size(), 1u);
}

// Ravens are clamped to 32, so 2000000000 becomes 32. Tanks are clamped to between 0 and 60, so -5
// gives 0 and 99999999999 gives 60.
TEST_F(InventoryTest, PodSlotEdges) {
  // No "random" or "full" pod left: the block does nothing. The last line
  // has no line feed; counts are clamped to the pools.
  world_.pods = {{"Player"}, {"Hawk"}};
  // Hawk's record has ten fields: ignored, so Hawk is not named.
  world_.file = slot("PILOT=Ace,1,1,1,1,1,1,1,1", "1", {}) +
                slot("PILOT=Hawk,1,1,1,1,1,1,1,1,1", "3", {"M_PULSE"}) +
                "POD_SLOT_BEGIN\nPILOT=Stranger,1,1,1,1,1,1,1,1\nMODEL=3\nM_PULSE,0\n"
                "POD_SLOT_END\nRAVENS=2000000000\nTANKS=-5\nRAVENS=" +
                std::string(2000, '9') + "\nTANKS=99999999999";
  Inventory inv("mission1", &world_);
  inv.ReadPodSlots("mission1");
  EXPECT_EQ(pod(1).name, "Hawk");
  EXPECT_EQ(pod(1).type, E_POD_MK1);
  EXPECT_TRUE(pod(1).modules.empty());
  EXPECT_TRUE(pod(1).removed);  // not named, and the player's pod was
  // The 2000-digit line is longer than the reader takes: skipped whole.
  EXPECT_EQ(world_.ravens, (std::vector<int32_t>{32}));
  EXPECT_EQ(world_.tanks, (std::vector<int32_t>{0, 60}));
}

// A name the type table lacks costs the pod a bay or the ravens their
// cargo; the log says which, and the lines around it still load.
TEST_F(InventoryTest, UnknownTypeNamesAreLoggedAndSkipped) {
  // Type names must match exactly, so 'm_pulse' is as unknown as 'M_LASER'.
  world_.file = slot("PILOT=Ace,1,1,1,1,1,1,1,1", "2", {"M_LASER", "M_PULSE", "m_pulse"}) +
                "RAVEN_BEGIN\r\nM_MISSILE,4,0\r\nM_REPAIR,2,0\r\nRAVEN_END\r\n";
  test_support::TempDir dir;
  const auto old = std::filesystem::current_path();
  // The log goes to bug.lst in the working directory, so the test moves into a temporary directory
  // and moves back before reading. gLogFile turns logging on, and debugLogReset on either side
  // resets the log state.
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  Inventory inv("mission1", &world_);
  inv.ReadPodSlots("mission1");
  debugLogReset();
  gLogFile = 0;
  std::filesystem::current_path(old);
  EXPECT_EQ(pod(0).modules, (std::vector<int32_t>{M_PULSE}));
  EXPECT_EQ(inv.Count(M_REPAIR, 0, 0), 2);
  const std::string log = test_support::readText(dir / "bug.lst");
  for (const char* line : {"mission1.CFG: unknown module type 'M_LASER' for Ace, skipped",
                           "mission1.CFG: unknown module type 'm_pulse' for Ace, skipped",
                           "mission1.CFG: unknown type 'M_MISSILE' in the raven cargo, skipped"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

TEST_F(InventoryTest, SkirmishAndMissingFiles) {
  // In a skirmish the RAVENS and TANKS lines are not applied.
  world_.skirmish = 1;
  world_.file = "RAVENS=2\nTANKS=2\n";
  Inventory inv("mission1", &world_);
  inv.ReadPodSlots("mission1");
  EXPECT_TRUE(world_.ravens.empty());
  EXPECT_TRUE(world_.tanks.empty());

  world_.fileThere = false;
  Inventory none("mission1", &world_);
  // A missing pod-slot file makes ReadPodSlots return false.
  EXPECT_FALSE(none.ReadPodSlots("mission1"));

  // Without a PILOT= line for the player nobody is removed.
  world_.fileThere = true;
  world_.skirmish = 0;
  world_.file = "TANKS=1\n";
  Inventory quiet("mission1", &world_);
  quiet.ReadPodSlots("mission1");
  for (const FakePod& p : world_.pods) EXPECT_FALSE(p.removed);
}

// Only type, subtype and team are set; every other field keeps its default.
SalvageObject object(int32_t type, int32_t subtype, int32_t team) {
  SalvageObject o;
  o.type = type;
  o.subtype = subtype;
  o.team = team;
  return o;
}

class ResultsTest : public InventoryTest {
 protected:
  // PerfStats and the ejected-pilot list are global, so each results test starts with them empty,
  // and TearDown empties the list again.
  void SetUp() override {
    InventoryTest::SetUp();
    PerfStats::Reset();
    ResetEjectedPilots();
  }
  void TearDown() override { ResetEjectedPilots(); }
};

// A skirmish reports how it ended and its statistics under its first line,
// but takes no pilots or salvage home.
TEST_F(ResultsTest, ASkirmishWritesItsOutcomeButNoSalvage) {
  // The found pod, the module and the ejected pilot Rook must not appear, and the pod-slot file
  // stays.
  world_.skirmish = 1;
  SalvageObject pod = object(E_VORANPOD, E_POD_MK2, 0);
  pod.podFound = true;
  world_.sweep = {pod, object(E_MODULE, M_PULSE, 0)};
  EjectedPilot ejected;
  ejected.name = "Rook";
  RecordEjectedPilot(ejected);
  Inventory inv("mission1", &world_);
  ASSERT_TRUE(inv.WriteGamesOut("mission1"));
  const std::string& out = world_.written["GamesOut.cfg"];
  const std::string head =
      "Skirmish Complete\r\nPRIMARY_END_GAME=1\r\nSECONDARY_END_GAME=4000000000\r\nPERF_START\r\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  const size_t perfEnd = out.find("PERF_END\r\n");
  ASSERT_NE(perfEnd, std::string::npos);
  EXPECT_EQ(out.substr(perfEnd), "PERF_END\r\nEND_GAMESOUT.CFG\r\n");
  EXPECT_EQ(out.find("ADD_"), std::string::npos) << out;
  EXPECT_TRUE(world_.deleted.empty());
}

// Pilot lines print the name with commas turned to spaces, then values[6] / 100 to six decimals,
// then values[0] to values[5], then the modulesKept flag. M_PULSE totals 3: the first pod's two
// bays plus the ground module. The kept pod's bays, the crate, the scripted module, the other
// team's raven and team 1 stock are left out. The tower whose creationWord has 2 in its top two
// bits is listed as E_LEECHTOWER.
TEST_F(ResultsTest, AMissionListsPilotsAndSalvageInKeyOrder) {
  SalvageObject pod = object(E_VORANPOD, E_POD_MK2, 0);
  pod.podFound = true;
  pod.bays[0] = M_PULSE;
  pod.bays[3] = M_PULSE;
  pod.pilotName = "Hawk, the second";
  const int32_t values[7] = {1, 2, 3, 4, 5, 6, 1250};
  std::copy(values, values + 7, pod.pilot);
  SalvageObject kept = pod;
  kept.modulesKept = true;
  kept.pilotName = "Kite";
  SalvageObject scripted = object(E_MODULE, M_CLOAK, 3);
  scripted.placedByScript = true;
  SalvageObject leech = object(E_TOWER, 0, 0);
  leech.creationWord = 2u << 30;
  world_.sweep = {pod,
                  kept,
                  object(E_MODULE, M_PULSE, 2),  // on the ground: any team
                  object(E_MODULE, M_CRATE, 0),
                  scripted,
                  object(E_RAVEN, 0, 0),
                  object(E_RAVEN, 0, 1),  // another team's
                  object(E_TOWER, 0, 0),
                  leech,
                  object(E_BASED, 0, 0),
                  object(E_HTANK, 0, 0)};
  EjectedPilot ejected;
  ejected.name = "Rook";
  ejected.values[6] = 300;
  RecordEjectedPilot(ejected);
  Inventory inv("mission1", &world_);
  inv.Add(E_RAVEN, 1, 5, 0, 0);  // another team's stock is not salvage
  ASSERT_TRUE(inv.WriteGamesOut("mission1"));
  const std::string& out = world_.written["GamesOut.cfg"];
  const std::string head = "PRIMARY_END_GAME=1\r\nSECONDARY_END_GAME=4000000000\r\nPERF_START\r\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  const size_t perfEnd = out.find("PERF_END\r\n");
  ASSERT_NE(perfEnd, std::string::npos);
  EXPECT_EQ(out.substr(perfEnd),
            "PERF_END\r\n"
            "ADD_PILOT_TO_SALVAGE=Hawk  the second,12.500000,1,2,3,4,5,6,0\r\n"
            "ADD_PILOT_TO_SALVAGE=Kite,12.500000,1,2,3,4,5,6,1\r\n"
            "ADD_PILOT_TO_SALVAGE=Rook,3.000000,0,0,0,0,0,0,0\r\n"
            "ADD_SALVAGE_BEGIN\r\n"
            "E_RAVEN,1\r\n"
            "E_HTANK,1\r\n"
            "E_BASED,1\r\n"
            "E_TOWER,1\r\n"
            "E_LEECHTOWER,1\r\n"
            "M_PULSE,3\r\n"
            "E_POD_MK2,2\r\n"
            "ADD_SALVAGE_END\r\n"
            "END_GAMESOUT.CFG\r\n");
  // Only after a successful mission write is the pod-slot file deleted.
  EXPECT_EQ(world_.deleted, (std::vector<std::string>{"mission1.CFG"}));
}

// A failed write keeps the pod-slot file. With skirmish 2 the results are written, but the file is
// still not deleted.
TEST_F(ResultsTest, ThePodSlotFileStaysWhenTheResultsFail) {
  world_.writable = false;
  Inventory inv("mission1", &world_);
  EXPECT_FALSE(inv.WriteGamesOut("mission1"));
  EXPECT_TRUE(world_.deleted.empty());
  world_.writable = true;
  world_.skirmish = 2;
  EXPECT_TRUE(inv.WriteGamesOut("mission1"));
  EXPECT_TRUE(world_.deleted.empty());
  EXPECT_NE(world_.written["GamesOut.cfg"].find("END_GAMESOUT.CFG"), std::string::npos);
}

// Results that cannot be written say so in the log, a campaign's and a
// skirmish's alike.
TEST_F(ResultsTest, AFailedResultsWriteIsLogged) {
  for (int32_t skirmish : {0, 1}) {
    SCOPED_TRACE(skirmish);
    world_.writable = false;
    world_.skirmish = skirmish;
    test_support::TempDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    debugLogReset();
    gLogFile = 1;
    Inventory inv("mission1", &world_);
    const bool written = inv.WriteGamesOut("mission1");
    debugLogReset();
    gLogFile = 0;
    std::filesystem::current_path(old);
    EXPECT_FALSE(written);
    const std::string log = test_support::readText(dir / "bug.lst");
    EXPECT_NE(log.find("Could not write GamesOut.cfg."), std::string::npos) << log;
  }
}

// Only 32 ejected pilots are kept and names are cut to 255 characters; indexes outside 0 to 31
// give null.
TEST(EjectedPilots, AtMostThirtyTwo) {
  ResetEjectedPilots();
  for (int i = 0; i < 40; ++i) RecordEjectedPilot({std::string(300, 'p'), {}, false});
  EXPECT_EQ(EjectedPilotCount(), 32);
  EXPECT_EQ(GetPilotRecord(0)->name.size(), 255u);
  EXPECT_EQ(GetPilotRecord(32), nullptr);
  EXPECT_EQ(GetPilotRecord(-1), nullptr);
  ResetEjectedPilots();
}

// Of an empty line, a plain line and a type-name line with an unknown type, only one is kept. The
// list stops at 2048 lines however many are added.
TEST(InvFileLinesTest, LinesAndTypeNames) {
  InvFileLines::Reset();
  InvFileLines::Add("");
  InvFileLines::Add("EXTRA=1");
  InvFileLines::AddTypeNames("NoSuchThing,3");
  EXPECT_EQ(InvFileLines::Count(), 1);
  for (int i = 0; i < 3000; ++i) InvFileLines::Add("x");
  EXPECT_EQ(InvFileLines::Count(), 2048);
  InvFileLines::Reset();
}

// The number in the name sets the header: camp12 gives campbr12.txt and camp12.vrx. The player's
// block is MUST_HAVE with PILOT=PLAYER, fixed bays under SET and the others under USER. A named
// pilot's block is LOCKED; 'Full' gives FULL and 'RANDOM' gives MUST_HAVE without a pilot line.
// values[6] and values[5] print divided by 100 to two decimals: 98765 becomes 987.65 and 1250
// becomes 12.50.
TEST_F(ResultsTest, TheTeamInventoryFile) {
  InvFileLines::Reset();
  InvFileLines::Add("HFREIGHT=2");
  PodSlotRecord player;
  player.player = true;
  player.podType = E_POD_MK3;
  player.bays[0] = M_PULSE;
  player.fixed[0] = true;
  player.bays[2] = M_CLOAK;
  PodSlotRecord named;
  named.pilotName = "Hawk, the second";
  const int32_t values[7] = {10, 20, 3, 40, 5, 1250, 98765};
  std::copy(values, values + 7, named.pilot);
  named.podType = E_POD_MK1;
  PodSlotRecord full;
  full.pilotName = "Full";
  PodSlotRecord random;
  random.pilotName = "RANDOM";
  world_.slots = {player, named, full, random};
  // RAVENS and TANKS count only team 0's objects, giving two ravens and one tank.
  world_.teamObjects = {{E_RAVEN, 0}, {E_RAVEN, 0}, {E_RAVEN, 1}, {E_HTANK, 0}};
  Inventory inv("camp12", &world_);
  inv.Add(M_PULSE, 0, 3, 0, 0);
  inv.Add(M_CLOAK, 0, 1, 0, 0);  // never listed
  inv.Add(M_CRATE, 0, 1, 0, 0);
  inv.Add(M_PULSE, 2, 7, 0, 0);  // another team's
  // The raven block lists only team 0 stock, E_TOWER 4 and M_PULSE 3; the crate, the cloak and
  // team 2's modules are left out.
  inv.Add(E_TOWER, 0, 4, 0, 0);
  // Set before the write, so the check after it shows that a successful write clears resultsPass.
  inv.resultsPass = true;
  ASSERT_TRUE(inv.WriteInventoryFile("camp12"));
  EXPECT_FALSE(inv.resultsPass);
  EXPECT_EQ(world_.written["camp12.inv"],
            "EVENTSFILE=campbr12.txt\n"
            "SCRIPTFILE=camp12.vrx\n"
            "HFREIGHT=2\n"
            "POD_SLOT_BEGIN\nMUST_HAVE\nPILOT=PLAYER\nUNIQUE=0\nMODEL=3\nSET\nM_PULSE,0\nUSER\n"
            "M_CLOAK,0\nPOD_SLOT_END\n\n"
            "POD_SLOT_BEGIN\nLOCKED\nPILOT=Hawk  the second,987.65,10,20,3,40,5,12.50,1\n"
            "UNIQUE=0\nMODEL=1\nSET\nUSER\nPOD_SLOT_END\n\n"
            "POD_SLOT_BEGIN\nFULL\nUNIQUE=0\nMODEL=2\nSET\nUSER\nPOD_SLOT_END\n\n"
            "POD_SLOT_BEGIN\nMUST_HAVE\nUNIQUE=0\nMODEL=2\nSET\nUSER\nPOD_SLOT_END\n\n"
            "RAVEN_BEGIN\nUSER\nE_TOWER,4\nM_PULSE,3\nRAVEN_END\n\n"
            "RAVENS=2\nTANKS=1\n");
  EXPECT_EQ(world_.shown, std::vector<std::string>{"Produced inv file."});

  // No number in the name, a number 0, or a team outside 0..3: no file.
  world_.written.clear();
  EXPECT_FALSE(inv.WriteInventoryFile("campaign"));
  EXPECT_FALSE(inv.WriteInventoryFile("camp0"));
  world_.team = 4;
  EXPECT_FALSE(inv.WriteInventoryFile("camp12"));
  EXPECT_TRUE(world_.written.empty());
  InvFileLines::Reset();
}

// WritePodSlot puts bay 1, which is marked fixed, under SET and bay 4 under USER. The pilot line
// divides values[6] 700 and values[5] 600 by 100 and ends with modulesKept. RecordEjectedPilot
// keeps only pilots on gPlayerTeam's team.
TEST_F(ResultsTest, APodsSlotBlockAndEjectedPilot) {
  resetSimState();
  gPlayerTeam = 2;
  Robot pod;
  pod.team = 2;
  pod.podType = E_POD_MK2;
  std::snprintf(pod.pilotName, sizeof pod.pilotName, "%s", "Kite");
  const int32_t values[7] = {1, 2, 3, 4, 5, 600, 700};
  std::copy(values, values + 7, pod.pilot);
  pod.bays[1].type = M_PULSE;
  pod.bayFixedMark[1] = 1;
  pod.bays[4].type = M_CLOAK;
  pod.modulesKept = 1;
  std::string out;
  WritePodSlot(pod, &out);
  EXPECT_EQ(out,
            "POD_SLOT_BEGIN\nLOCKED\nPILOT=Kite,7.00,1,2,3,4,5,6.00,1\nUNIQUE=0\nMODEL=2\n"
            "SET\nM_PULSE,0\nUSER\nM_CLOAK,0\nPOD_SLOT_END\n\n");
  RecordEjectedPilot(pod);
  pod.team = 1;  // another team's pilot is not recorded
  RecordEjectedPilot(pod);
  ASSERT_EQ(EjectedPilotCount(), 1);
  EXPECT_EQ(GetPilotRecord(0)->name, "Kite");
  EXPECT_EQ(GetPilotRecord(0)->values[6], 700);
  EXPECT_TRUE(GetPilotRecord(0)->modulesKept);
  // Reset again so gPlayerTeam does not reach later tests.
  resetSimState();
}

}  // namespace
