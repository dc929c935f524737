// A skirmish: a generated battle in place of a scripted mission. The front
// end writes the player's choices into "skirmish.cfg"; the director reads
// them, which fixes the city, the player's team and the forces, and names
// the pods it places.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the set-up asks of the game; the real one reaches the pods, the
// units, the navigation graph and the inventory, tests script it.
class SkirmishWorld {
 public:
  virtual ~SkirmishWorld() = default;
  virtual uint32_t Ticks();
  // The nine numbers of the local date and time.
  virtual void LocalTime(int32_t out[9]);
  // A random node whose distance to the point lies in [min, max]; false
  // when the graph has none.
  virtual bool PickNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]);
  virtual int32_t PlayerId();
  virtual void PlacePlayer(const int32_t at[3], int32_t podType, const char* name);
  // A new pod; name null keeps the pod's own.
  virtual int32_t CreatePod(const int32_t at[3], int32_t podType, const char* name, int32_t team);
  virtual int32_t Spawn(int32_t type, const int32_t at[3], int32_t team);
  virtual void ScriptEvent(int32_t id, int32_t a, int32_t b, int32_t c);
  virtual void ApplyArmament(int32_t id, int32_t level);
  virtual void AddInventory(int32_t team, int32_t type, int32_t count);
  // Orders one pod of a team other than the player's that is not attacking
  // to attack; false when every such pod already attacks.
  virtual bool SendOneToAttack(int32_t playerTeam);
  virtual int32_t Register();
  // The vehicle factory's per-team flag.
  virtual void SetTeamFlag(int32_t team, bool on);
  virtual void Schedule(int32_t handle, int32_t delay);
  [[noreturn]] virtual void Fatal(const char* text);
};

class SkirmishDirector {
 public:
  static constexpr int32_t kNames = 7;
  static constexpr size_t kNameSize = 127;  // a pod name's room
  static constexpr int32_t kMaxPods = 64;
  static constexpr int32_t kMaxRavens = 32;
  static constexpr int32_t kMaxTanks = 60;
  static constexpr int32_t kMaxTurrets = 200;
  static constexpr int32_t kEventTicks = 3600;

  // Stored values; those marked +1 are one higher than written in the file.
  struct Record {
    int32_t timeOfDay = 0;  // +1
    int32_t mapIndex = 0;
    int32_t playerClan = 0;  // +1
    int32_t friendlyIntel = 0;  // +1
    int32_t friendlyArmament = 0;
    int32_t friendlyPowerGrid = 0;  // +1
    int32_t enemyForce = 0;  // +1
    int32_t playerPodType = 0;  // +1
    int32_t friendlyTurretType = 0;  // +1
    int32_t friendlyPods = 0, friendlyRavens = 0, friendlyTanks = 0;
    int32_t friendlyPodType = 0;  // +1
    int32_t friendlyTurrets = 0;
    int32_t enemyClan = 0;  // +1
    int32_t enemyTurretType = 0;  // +1
    int32_t enemyIntel = 0;  // +1
    int32_t enemyArmament = 0;
    int32_t enemyPowerGrid = 0;  // +1
    int32_t enemyRavens = 0, enemyTanks = 0, enemyTurrets = 0;
    int32_t friendlyNamed = 0, enemyNamed = 0;
    std::string names[kNames] = {"FULL", "FULL", "FULL", "FULL", "FULL", "FULL", "FULL"};
    int32_t mode = 1;  // 2: the pod slots come with the file
  };

  // False when "skirmish.cfg" is not there (the defaults stay).
  bool LoadConfig();
  void LoadConfigText(std::string_view text);

  static int32_t TeamOfClan(int32_t storedClan);
  static int32_t PodClass(int32_t stored);
  static int32_t TurretType(int32_t stored);
  static int32_t TowerCount(int32_t storedGrid);
  static int32_t CityOfMap(int32_t mapIndex);
  // Enemy pods for the stored force and the number of friendly pods.
  static int32_t EnemyPods(int32_t storedForce, int32_t friendlyPods);

  int32_t CityNumber() const { return CityOfMap(record_.mapIndex); }
  int32_t PlayerTeam() const { return TeamOfClan(record_.playerClan); }
  int32_t EnemyTeam() const { return TeamOfClan(record_.enemyClan); }
  // The next pod's name: friendly pods take NAME0.. in order, later ones
  // and every enemy pod their team's name and a running number.
  std::string NextPodName(bool friendly, int32_t team);
  // Per-team flags of the vehicle factory, set by LoadConfig from the city.
  bool TeamFlag(int32_t team) const { return team >= 0 && team < 4 && teamFlags_[team]; }

  const Record& Current() const { return record_; }

  // Places the player, the squad, the enemy, ravens, towers, turrets and
  // tanks around a random point of the navigation graph, and schedules the
  // timed event. Returns 1.
  int32_t Setup(SkirmishWorld* world = nullptr);
  // MSG_TEVENT: one idle enemy pod is sent to attack; the delay of the next
  // event.
  int32_t OnTimedEvent(SkirmishWorld* world = nullptr);
  int32_t Handle() const { return handle_; }

 private:
  // A pod of the side, placed and named.
  int32_t placePod(SkirmishWorld& w, const int32_t at[3], int32_t podType, bool friendly,
                   int32_t team, int32_t armament);
  Record record_;
  bool teamFlags_[4] = {};
  int32_t handle_ = -1;
};

SkirmishDirector& TheSkirmishDirector();

struct SkirmishExports;
namespace SkirmishEntry {
const SkirmishExports& Exports();
}  // namespace SkirmishEntry
