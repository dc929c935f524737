// What the client core calls of the simulation, which sits above it. The
// simulation builds one table of its exports (SimExports, client/sim/
// sim_exports.cpp) and `direct` installs it at start-up with InstallSim;
// the core calls through the forwarders below (the ...Link namespaces and
// the free functions named as the simulation names them). Where a table is
// not installed (tests of the core alone) a forwarder does nothing, answers
// "nothing there" and reports itself to the call probe (client/util/
// call_probe.h).
#pragma once

#include <cstdint>

#include "client/render/screen_burst.h"

class Object3D;
class Transform;
struct InputState;

// The world of units, shots and effects.
struct WorldExports {
  void (*init)();
  void (*shutdown)();
  void (*updateAll)();
  void (*drawAll)(const Transform& camera, int32_t view);
  void (*setEnvironmentTexture)(const char* name);
  void (*dumpUnitAi)();
  // The object grid the world's units collide through.
  void (*initObjectGrid)();
  void (*freeObjectGrid)();
  void (*stepObjectGrid)();
};
// Null puts the do-nothing world back.
void InstallWorld(const WorldExports* world);

namespace WorldLink {
void Init();
void Shutdown();
void UpdateAll();
void DrawAll(const Transform& camera, int32_t view);
void SetEnvironmentTexture(const char* name);
void DumpUnitAi();
}  // namespace WorldLink

namespace ObjectGridLink {
void Init();
void Free();
void DebugStep();
}  // namespace ObjectGridLink

// Pods and the player.
// Eye of a pod: position and heading.
struct PodEye {
  int32_t x = 0, y = 0, z = 0;
  int32_t heading = 0, pitch = 0;
};
struct PodExports {
  void (*init)();
  void (*shutdown)();
  void (*update)();
  void (*draw)();
  void (*setPlayerId)(int32_t id);
  int32_t (*playerPodId)();
  bool (*suspendsScript)();
  int32_t (*followPodView)();
  PodEye (*eyeOf)(int32_t podId);
  void (*setPosition)(int32_t podId, int32_t x, int32_t y, int32_t z);
  void (*setType)(int32_t podId, int32_t type);
  int32_t (*createNewId)(int32_t type, const char* name, int32_t x, int32_t y, int32_t z,
                         int32_t team);
  void (*setTeam)(int32_t id, int32_t team);
  int32_t (*playerTeam)();
  void (*toggleTeamModel)();
  int32_t (*ticksSincePacket)(int32_t podId);
  void (*destroyById)(int32_t id);
  int32_t (*spawnByType)(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner,
                         bool marked);
  bool (*playerBayHolds)(int32_t bay, int32_t moduleType);
  void (*dumpAllAI)();
  // The player's controls of one frame (id -1: the player's pod).
  void (*applyControls)(int32_t id, const InputState& input);
};
// Null puts the do-nothing pods back.
void InstallPods(const PodExports* pods);

namespace PodLink {
void Init();
// Removes every pod at the end of the game.
void Shutdown();
void Update();
void Draw();
// Creates the player's pod when id is -1.
void SetPlayerId(int32_t id);
void ToggleTeamModel();
// Ticks since the pod of the id last had a network packet.
int32_t TicksSincePacket(int32_t podId);
void ApplyControls(int32_t id, const InputState& input);
// Callers without an owner or a mark pass none (-1, false).
int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner = -1,
                    bool marked = false);
}  // namespace PodLink

namespace PodLink {
int32_t PlayerPodId();
// Whether the player's pod is in the state that suspends the script.
bool PlayerPodSuspendsScript();
// The followed pod, or -1 when no pod's view is followed.
int32_t FollowPodView();
PodEye PodEyeOf(int32_t podId);
void SetPodPosition(int32_t podId, int32_t x, int32_t y, int32_t z);
void SetPodType(int32_t podId, int32_t type);
void DestroyById(int32_t id);
int32_t CreatePodNewId(int32_t type, const char* name, int32_t x, int32_t y, int32_t z,
                       int32_t team);
void SetTeam(int32_t id, int32_t team);
int32_t PlayerTeam();
// Whether the first (0) or second (1) help bay of the player's pod holds the
// module type.
bool PlayerBayHolds(int32_t bay, int32_t moduleType);
void DumpAllAI();
}  // namespace PodLink

// What the game flow asks of the pods.
struct AppSimExports {
  bool (*playerJammed)();
  bool (*playerAboardDropship)();
  void (*markPlayerPosition)();
  // Pod::RequestDelivery: 1 when accepted.
  int32_t (*requestDelivery)(int32_t item, int32_t podId);
  void (*sendActionEvent)(int32_t podId, int32_t action);
  void (*pickUpModule)(int32_t podId);
  void (*selectWaypoint)(int32_t step);
  void (*sendPlayerState)();
  // The name of a pod, "" when there is none.
  const char* (*podName)(int32_t podId);
  // The pod after (step 1) or before (step -1) the one of the id in the pod
  // list, wrapping round; -1 without pods.
  int32_t (*stepPod)(int32_t podId, int32_t step);
  // The player only watches (a multi-player observer).
  bool (*playerObserves)();
};
// Null puts the reporting defaults back (client/core/app_connect.cpp calls
// through them). The caller keeps the table alive.
void InstallAppSim(const AppSimExports* calls);

// The HUD's target marker.
struct TargetMarkerExports {
  void (*create)();
  void (*step)();
  void (*update)();
};
void InstallTargetMarker(const TargetMarkerExports* marker);

namespace TargetMarkerLink {
void Create();
void Step();
void Update();
}  // namespace TargetMarkerLink

// The lines of the rays fired this frame.
struct RayDisplayExports {
  void (*expire)();
  void (*draw)();
};
void InstallRayDisplay(const RayDisplayExports* rays);

namespace RayDisplayLink {
void Expire();
void Draw();
}  // namespace RayDisplayLink

// The city's buildings.
struct CityBuildingsExports {
  bool (*present)();
  void (*update)();
  // Binds the loaded city mesh's polygons to the city's buildings.
  void (*load)(int32_t city);
  // The mission's first frame marks every building destroyed.
  void (*markAllDestroyed)();
};
void InstallCityBuildings(const CityBuildingsExports* buildings);

namespace CityBuildingsLink {
bool Present();
void Update();
void MarkDestroyed();
void Load(int32_t city);
}  // namespace CityBuildingsLink

// The world's objects of the per-city set-up.
struct CityWorldExports {
  // An E_ELEVATOR of the model type for the team at (x, y, z), whose other
  // stop is secondHeight; its id, or -1.
  int32_t (*createElevator)(int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                            int32_t secondHeight, int32_t team);
  // An effect (smoke rings as smoke emitters) at the point.
  void (*createEffect)(int32_t type, int32_t x, int32_t y, int32_t z);
  // A static object at the origin with its maximum hull, value and team.
  void (*createStatic)(int32_t type, int32_t maxHull, int32_t value, int32_t team);
  // The world's environment (zeros reset it).
  void (*environment)(int32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag);
};
void InstallCityWorld(const CityWorldExports* world);

namespace CityWorldLink {
int32_t CreateElevator(int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                       int32_t secondHeight, int32_t team);
void CreateEffect(int32_t type, int32_t x, int32_t y, int32_t z);
void CreateStatic(int32_t type, int32_t maxHull, int32_t value, int32_t team);
void Environment(int32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag);
}  // namespace CityWorldLink

// The particles, the rain, the weather and the sun.
struct WeatherExports {
  void (*particleInit)();
  void (*particleUpdate)();
  void (*particleDraw)();
  void (*rainUpdate)(const Transform& camera);
  void (*weatherUpdate)();
  void (*createSun)();
};
// Null puts the do-nothing calls back.
void InstallWeather(const WeatherExports* weather);

namespace ParticleLink {
void Init();
void Update();
void Draw();
}  // namespace ParticleLink

namespace RainLink {
void Update(const Transform& camera);
}  // namespace RainLink

namespace WeatherLink {
void Update();
void CreateSun();
}  // namespace WeatherLink

// The glows.
struct GlowExports {
  void (*init)();
  void (*update)();
  void (*draw)();
  void (*free)();
  void (*removeLensFlares)();
  bool (*editKey)(int32_t key);
  // Loads "<map>.glo"; the number of glows made.
  int32_t (*load)(const char* map);
  // Chains the glows along a line into runway lights; their number.
  int32_t (*makeRunwayLights)(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY,
                              int32_t toZ);
};
void InstallGlows(const GlowExports* glows);

namespace GlowsLink {
void Init();
void Update();
void Draw();
void Free();
void RemoveLensFlares();
// The glow editor in glow edit mode; true when it took the key.
bool EditKey(int32_t key);
void Load(const char* map);
void MakeRunwayLights(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY,
                      int32_t toZ);
}  // namespace GlowsLink

// The threat scan of every awareness.
struct ThreatExports {
  void (*initList)();
  void (*updateAll)();
  void (*freeList)();
};
// Null puts the do-nothing scan back.
void InstallThreats(const ThreatExports* threats);

namespace ThreatLink {
void InitList();
void UpdateAll();
void FreeList();
}  // namespace ThreatLink

// The camera's screen shake.
struct ShakeOffsets {
  int32_t x = 0, y = 0, z = 0;
  int32_t pitch = 0, heading = 0;
};
struct ScreenEffectExports {
  void (*start)(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude);
  bool (*getShake)(ShakeOffsets* out);
};
// Null puts the do-nothing shake back.
void InstallScreenEffect(const ScreenEffectExports* effect);

namespace ScreenEffectLink {
// Ignored while a shake runs.
void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude);
// True while a shake runs, with this frame's offsets of the camera; false
// (offsets 0) once it is over or when none runs.
bool GetShake(ShakeOffsets* out);
}  // namespace ScreenEffectLink

// The raven drop requests of a mission.
struct DropRequestExports {
  void (*init)();
  void (*shutdown)();
};
void InstallDropRequests(const DropRequestExports* drops);

namespace DropRequestsLink {
void Create();
void Init();
void Free();
}  // namespace DropRequestsLink

// The mission inventory.
struct InventoryExports {
  void (*create)(const char* scriptName);
  void (*readPodSlots)(const char* scriptName);
  void (*add)(int32_t team, int32_t type, int32_t count);
  void (*writeFile)(const char* scriptName);
  // The results file of a single-player mission.
  void (*writeGamesOut)(const char* scriptName);
};
// Null puts the do-nothing calls back.
void InstallInventory(const InventoryExports* inventory);

namespace InventoryLink {
void Create(const char* scriptName);
void ReadPodSlots(const char* scriptName);
void Add(int32_t team, int32_t type, int32_t count);
void WriteFile(const char* scriptName);
void WriteGamesOut(const char* scriptName);
}  // namespace InventoryLink

// The skirmish director.
struct SkirmishExports {
  bool (*create)();
  bool (*loadConfig)();
  int32_t (*setup)();
  int32_t (*cityNumber)();
  int32_t (*playerTeam)();
};
// Null puts the defaults back.
void InstallSkirmish(const SkirmishExports* skirmish);

namespace SkirmishLink {
bool Create();
bool LoadConfig();
int32_t Setup();
int32_t CityNumber();
int32_t PlayerTeam();
}  // namespace SkirmishLink

// The ground collision hash, the height grid of the city and the ray
// queue.
struct GroundExports {
  void (*hashReset)();
  void (*hashFree)();
  void (*gridReset)();
  void (*gridFree)();
  // Builds the height grid of the city's mesh (its level 0) and loads the
  // hash of the city from its cache, or builds it; a city without a mesh
  // (null) gets flat ground.
  void (*loadCity)(int32_t cityNumber, Object3D* cityMesh);
  void (*rayInit)();
  void (*rayUpdate)();
};
// Null puts the do-nothing ground back.
void InstallGround(const GroundExports* ground);

namespace GroundHashLink {
void Reset();
void Free();
}  // namespace GroundHashLink

namespace HeightGridLink {
void Reset();
void Free();
}  // namespace HeightGridLink

namespace GroundLink {
void LoadCity(int32_t cityNumber, Object3D* cityMesh);
}  // namespace GroundLink

namespace RayQueueLink {
void Init();
void Update();
}  // namespace RayQueueLink

// The external view's orbit camera.
struct OrbitExports {
  // Follows the pod of the id (none: detached).
  void (*attach)(int32_t podId);
  // Whether the external view is on.
  bool (*active)();
  // Moves the orbit point and sets the eye there, looking at the pod.
  void (*update)(Transform* eye);
  // Switches the external view; the new state.
  bool (*toggle)();
};
// Null puts the do-nothing camera back.
void InstallOrbit(const OrbitExports* orbit);

namespace OrbitCameraLink {
void Attach(int32_t podId);
bool Active();
void Update(Transform* eye);
// The external view on or off; the new state.
bool Toggle();
}  // namespace OrbitCameraLink

// The performance statistics of a single-player mission: the kills and
// damage the id registry reports.
struct PerfCounterExports {
  void (*countKill)(int32_t victimId, int32_t killerId);
  void (*countDamage)(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount);
};
// Null puts the do-nothing counters back. The caller keeps the table alive.
void InstallPerfCounters(const PerfCounterExports* counters);

namespace PerfLink {
void CountKill(int32_t victimId, int32_t killerId);
void CountDamage(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount);
}  // namespace PerfLink

// Everything the simulation exports, in one table.
struct SimExports {
  const WorldExports* world;
  const PodExports* pods;
  const AppSimExports* app;
  const TargetMarkerExports* targetMarker;
  const RayDisplayExports* rayDisplay;
  const CityBuildingsExports* cityBuildings;
  const CityWorldExports* cityWorld;
  const WeatherExports* weather;
  const GlowExports* glows;
  const ThreatExports* threats;
  const ScreenEffectExports* screenEffect;
  const DropRequestExports* dropRequests;
  const InventoryExports* inventory;
  const SkirmishExports* skirmish;
  const GroundExports* ground;
  const OrbitExports* orbit;
  const PerfCounterExports* perfCounters;
  // The renderer's screen burst draws the world's effect sprites.
  ScreenBurst::EffectSpriteSource effectSprite;
  // Connects the simulation's drawing to the renderer (its assets, the
  // cockpit markers, the city's marks), once, when the table is installed.
  void (*connectRenderer)();
  // The first of the simulation's own seams (those the AI, the network and
  // the HUD fill in) that is still empty, or null.
  const char* (*missingSeam)();
};
// Installs every table of the simulation and connects it to the renderer.
void InstallSim(const SimExports& sim);
// The first seam of the simulation still empty (its name), or null.
const char* MissingSimSeam();
