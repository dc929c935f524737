// What the cockpit and multi-player panels read of the game: the pods'
// status, bays and scores, the current target, the other objects for the
// radar, the AI of a unit for the debug panel, the settings the bay keys
// keep, the mouse, and the wall clock. The simulation installs the real
// world at start-up (client/hud_link); until then the default answers below
// stand in (no pod, nothing there), and tests put fakes in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/pod_status_record.h"

// One module bay of a pod, fetched when it is used.
struct PanelBay {
  int32_t type = 0;  // 0: empty
  uint8_t flag = 0;  // drawn in another colour
  int32_t count = 0;
  std::string name;
  bool on = false;  // switched on (the group keys compare this)
};

// A pod as the panels see it.
struct PanelPod {
  int32_t id = -1;
  int32_t team = 0;
  int32_t podType = 0;  // E_POD_MK1 ...
  std::string name;
  int32_t bayCount = 0;
  int32_t activeBay = -1;
  bool dead = false;
  int32_t x = 0, y = 0, z = 0;
  int32_t heading = 0;  // 12-bit
  int32_t scoreCounters[2] = {};
  int32_t bounty = 0;
  int32_t credits = 0;
  int32_t rates[2] = {};
  int32_t score = 0;
};

// Any object by id, as its physics record answers.
struct PanelObject {
  int32_t id = -1;
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t team = 0;
  int32_t x = 0, y = 0, z = 0;
  int32_t hullPercent = 0;
  // Modules: the module type, its class and count.
  int32_t moduleType = 0;
  int32_t moduleClass = 0;
  int32_t count = 0;
  std::string name;  // a pod's name, a module type's name
};

// An object on the radar.
struct PanelBlip {
  int32_t id = -1;
  int32_t type = 0;
  int32_t team = 0;
  int32_t x = 0, z = 0;
  bool flicker = false;  // drawn with the random flicker (jammed, cloaked)
};

// The AI of a unit, for the debug panel; each part is present or not.
struct PanelAiInfo {
  std::string className, name, kind;
  int32_t team = 0;
  bool hold = false;  // the "[HF]" mark
  int32_t x = 0, y = 0, z = 0;
  int32_t hp[2] = {};
  int32_t velocity = 0, altitude = 0;
  std::string stateText;
  int32_t heading = 0, headingGoal = 0, turn = 0, turnGoal = 0, speed = 0, speedGoal = 0;
  int32_t accel = 0, travelSpeed = 0;
  bool hasAi = false;
  char code[4] = {'-', '-', '-', '-'};
  int32_t stand = 0, ouch = 0, targetId = -1, oh = 0, od = 0;
  std::string so;
  bool hasFireControl = false;
  bool fireActive = false, shooting = false, phantom = false, noPower = false, locked = false;
  bool hasTracker = true;
  int32_t fireTarget = -1;
  std::string fireTargetName;
  int32_t hpBody[2] = {}, hpHead[2] = {}, seekHp[2] = {}, fcAt[2] = {};
  int32_t rateHz = 0, rateA = 0, rateB = 0;
  bool engagedMotion = false, engaged = false, leader = false;
  int32_t formationState = 0;  // 0 none, 1 respond, 2 denied, 3 ok
  int32_t respond = 0;
  int32_t motionState = 0;  // 0 idle, 1 go position, 2 jumping, other unknown
  int32_t motionMode = 0;   // 0 formation, 1 idle, 2 jumping, 3 go position, 4 path, 5 engaged
  int32_t engagedDelta = 0;
  bool followingPath = false, prepJump = false, catchUp = false, inFormation = false;
  uint32_t follow = 0;
  int32_t current = 0, currentPos[3] = {}, fw = 0, ho = 0;
  std::string currentA, currentB;
  int32_t formationId = 0, formationPos[3] = {}, formationDist = 0;
  std::string formationText;
  int32_t searchState = 0;  // 0 follow, 1 searching, 2 queued, 3 failed, 4 circle, 5 error,
                            // 6 on path, other unknown
  int32_t searchValue = -1;
  bool hasDesire = false;
  int32_t desire[3] = {};
  int32_t circleCount = 0;
  bool searchBusy = false, queued = false, failed = false;
  int32_t queuePosition = 0;
  char searchMark = ' ';
};

// The mouse as the planner reads it: motion since the last frame and the
// buttons held.
struct PanelMouse {
  bool available = false;
  int32_t dx = 0, dy = 0;
  bool button1 = false, button3 = false;
};

class PanelWorld {
 public:
  virtual ~PanelWorld() = default;

  // The game.
  virtual bool Multiplayer();
  virtual bool Observing();
  virtual bool DroppedIn();
  virtual uint32_t Ticks();
  // Wall-clock seconds (the score clock, the line timer, the pings).
  virtual uint32_t WallSeconds();
  virtual int32_t PlayerId();
  virtual int32_t ViewPod();
  virtual int32_t CurrentTarget();

  // Pods.
  // GetPodStatus with the percentages; false without a pod.
  virtual bool PodStatus(int32_t id, PodStatusRecord* out);
  virtual bool Pod(int32_t id, PanelPod* out);
  // The pod's ten bays; false without a pod.
  virtual bool PodBays(int32_t id, PanelBay out[10]);
  virtual std::vector<PanelPod> Pods();
  virtual int32_t ObserverCount();
  virtual std::vector<std::string> ObserverNames();
  // The seconds between the score pair and the bounty in the roster; -1
  // shows only the pair, 0 only the bounty.
  virtual int32_t AlternationInterval();
  // The credit factor (tenths) a received score line is multiplied by.
  virtual int32_t CreditFactor();

  // The player's pod's bays.
  virtual void ActivateBay(int32_t bay);
  virtual void EjectBay(int32_t bay);
  virtual bool RavenFree();
  virtual bool RequestDelivery(int32_t type);
  // Whether the type is a kind of module the bays take.
  virtual bool ModuleKind(int32_t type);
  virtual std::string TypeName(int32_t type);
  virtual void Message(const char* text);
  virtual void SaveSettings();

  // Objects.
  virtual bool Object(int32_t id, PanelObject* out);
  virtual bool Scanning();
  virtual std::vector<PanelBlip> Blips();
  // Team positions the server sent since the last call (multi-player):
  // four points and a range; false when none arrived.
  virtual bool TeamPositions(int32_t xz[4][2], int32_t* range);
  // The city's map number.
  virtual int32_t CityNumber();
  virtual int32_t GroundHeight(int32_t x, int32_t z);
  virtual void MovePickMarker(int32_t x, int32_t y, int32_t z);
  virtual PanelMouse Mouse();

  // The debug panel: the unit's AI; false when there is no such unit.
  virtual bool AiInfo(int32_t id, PanelAiInfo* out);
};

PanelWorld& panelWorld();
// Null puts the unlinked world back. The caller keeps the world alive.
void setPanelWorld(PanelWorld* world);
bool PanelWorldConnected();
