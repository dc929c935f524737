// What the client core calls of the simulation and the AI, by the names
// those subsystems give their operations. sim_least.cpp stands in until they
// are built: every call does nothing (and reports itself, see
// least_layer.h); queries answer "nothing there".
#pragma once

#include <cstdint>

#include "client/core/sfx.h"

class Transform;
struct InputState;

// The world of units, shots and effects. It lives in the simulation, above
// this library, which installs its entry points here at start-up; until
// then the calls do nothing.
struct WorldEntryPoints {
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
void InstallWorld(const WorldEntryPoints* world);

namespace WorldLink {
void Init();
void Shutdown();
void UpdateAll();
void DrawAll(const Transform& camera, int32_t view);
void SetEnvironmentTexture(const char* name);
void DumpUnitAi();
}  // namespace WorldLink

// The object grid the world's collision runs on; through the installed
// world's entry points, else nothing.
namespace WorldObjectGrid {
void Init();
void Free();
void DebugStep();
}  // namespace WorldObjectGrid

// Pods and the player. They live in the simulation, which installs their
// entry points here at start-up, as it does the world; until then the calls
// do nothing and the queries answer "no pod".
// Eye of a pod: position and heading.
struct PodEye {
  int32_t x = 0, y = 0, z = 0;
  int32_t heading = 0, pitch = 0;
};
struct PodEntryPoints {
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
  int32_t (*spawnByType)(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team,
                         int32_t owner, int32_t marked);
  bool (*playerBayHolds)(int32_t bay, int32_t moduleType);
  void (*dumpAllAI)();
  // The player's controls of one frame (id -1: the player's pod).
  void (*applyControls)(int32_t id, const InputState& input);
};
// Null puts the do-nothing pods back.
void InstallPods(const PodEntryPoints* pods);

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
}  // namespace PodLink

int32_t PlayerPodId();
// Whether the player's pod is in the state that suspends the script.
bool PlayerPodSuspendsScript();
// The followed pod, or -1 when no pod's view is followed.
int32_t FollowPodView();
PodEye PodEyeOf(int32_t podId);
void SetPodPosition(int32_t podId, int32_t x, int32_t y, int32_t z);
void SetPodType(int32_t podId, int32_t type);
void DestroyById(int32_t id);
// Callers without an owner or a mark pass none (-1, 0).
int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team,
                    int32_t owner = -1, int32_t marked = 0);
int32_t CreatePodNewId(int32_t type, const char* name, int32_t x, int32_t y, int32_t z,
                       int32_t team);
void SetTeam(int32_t id, int32_t team);
int32_t PlayerTeam();
// Whether the first (0) or second (1) help bay of the player's pod holds the
// module type.
bool PlayerBayHolds(int32_t bay, int32_t moduleType);
void DumpAllAI();

// The HUD's target marker, the ray display and the city's buildings live in
// the simulation, which installs their entry points at start-up; until then
// the calls do nothing.
struct FeedbackEntryPoints {
  void (*targetMarkerCreate)();
  void (*targetMarkerStep)();
  void (*targetMarkerUpdate)();
  void (*rayExpire)();
  void (*rayDraw)();
  bool (*cityPresent)();
  void (*cityUpdate)();
  // Binds the loaded city mesh's polygons to the city's buildings.
  void (*cityLoad)(int32_t city);
};
// Null puts the do-nothing calls back.
void InstallFeedback(const FeedbackEntryPoints* feedback);

namespace TargetMarkerLink {
void Create();
void Step();
void Update();
}  // namespace TargetMarkerLink

// The particles, the rain and the weather live in the simulation, which
// installs their calls here at start-up; until then the calls do nothing.
struct WeatherEntryPoints {
  void (*particleInit)();
  void (*particleUpdate)();
  void (*particleDraw)();
  void (*rainUpdate)(const Transform& camera);
  void (*weatherUpdate)();
};
// Null puts the do-nothing calls back.
void InstallWeather(const WeatherEntryPoints* weather);

namespace ParticleSystem {
void Init();
void Update();
void Draw();
}  // namespace ParticleSystem

// The glows live in the simulation, which installs their calls here at
// start-up; until then the calls do nothing.
struct GlowEntryPoints {
  void (*init)();
  void (*update)();
  void (*draw)();
  void (*free)();
  void (*removeLensFlares)();
  bool (*editKey)(int32_t key);
  // Loads "<map>.glo"; the number of glows made.
  int32_t (*load)(const char* map);
  // Chains the glows along a line into runway lights; their number.
  int32_t (*makeRunwayLights)(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX,
                              int32_t toY, int32_t toZ);
};
void InstallGlows(const GlowEntryPoints* glows);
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

// The ray queue and the sun, through the ground's entry points below.
namespace RayQueueLink {
void Init();
void Update();
}  // namespace RayQueueLink

namespace RayDisplayLink {
void Expire();
void Draw();
}  // namespace RayDisplayLink

// The threat scan of every awareness. It lives in the simulation, which
// installs its entry points at start-up; until then the calls do nothing.
struct ThreatEntryPoints {
  void (*initList)();
  void (*updateAll)();
  void (*freeList)();
};
// Null puts the do-nothing scan back.
void InstallThreats(const ThreatEntryPoints* threats);

namespace ThreatLink {
void InitList();
void UpdateAll();
void FreeList();
}  // namespace ThreatLink

namespace Rain {
void Update(const Transform& camera);
}

namespace WeatherLink {
void CreateSun();
}  // namespace WeatherLink

namespace Weather {
void Update();
}  // namespace Weather

// The camera's screen shake. The simulation installs it at start-up, as it
// does the world; until then no shake runs.
struct ShakeOffsets {
  int32_t x = 0, y = 0, z = 0;
  int32_t pitch = 0, heading = 0;
};
struct ScreenEffectEntryPoints {
  void (*start)(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude);
  bool (*getShake)(ShakeOffsets* out);
};
// Null puts the do-nothing shake back.
void InstallScreenEffect(const ScreenEffectEntryPoints* effect);

namespace ScreenEffect {
// Ignored while a shake runs.
void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude);
// True while a shake runs, with this frame's offsets of the camera; false
// (offsets 0) once it is over or when none runs.
bool GetShake(ShakeOffsets* out);
}  // namespace ScreenEffect

// The navigation graph of the city lives in the AI, which installs its
// loader here at start-up, as the simulation does the world; until then the
// call does nothing.
struct NavEntryPoints {
  // Reads MAP.AI (the map name capitalised) into the graph the AI queries.
  void (*loadForMap)(const char* mapName);
  // Drives the one route search of the AI's request queue for a step.
  void (*runSearchQueue)();
  // A random node whose horizontal distance to the point lies in
  // [min, max] (the band widening as the graph's picker does); its position
  // into out (x, y, z). False when the graph has none.
  bool (*pickRandomNode)(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]);
  // Disables the nodes on one side of a height (mode 1: at or above it).
  void (*clipByHeight)(int32_t height, int32_t mode);
};
// Null puts the do-nothing loader back.
void InstallNav(const NavEntryPoints* nav);

namespace NavLink {
void LoadForMap(const char* mapName);
void RunSearchQueue();
bool PickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]);
void ClipByHeight(int32_t height, int32_t mode);
}

// The AI's developer tools (path editor, point generator, visibility
// builder) and the view zoom ramp install their entry points here at
// start-up; until then the calls do nothing.
struct AiToolEntryPoints {
  bool (*pathCommand)(const char* line);
  void (*pathDraw)();
  void (*drawCircles)();
  // The camera position the tools work around, set every frame.
  void (*setViewer)(int32_t x, int32_t y, int32_t z);
  // "aipoint", "connect" and "pvs"; false for any other word.
  bool (*toolCommand)(const char* word);
  bool (*zoomStep)(float base);
  void (*zoomSetTarget)(float target);
  void (*addPoint)(int32_t x, int32_t y, int32_t z);
  void (*removeLastPoint)();
  void (*adjustNearestPoint)(int32_t x, int32_t y, int32_t z);
  bool (*editorActive)();
};
// Null puts the do-nothing tools back.
void InstallAiTools(const AiToolEntryPoints* tools);

namespace AiToolsLink {
// The path editor's console commands; false when the line is none of them.
bool PathCommand(const char* line);
void PathDraw();
void DrawCircles();
void SetViewer(int32_t x, int32_t y, int32_t z);
bool ToolCommand(const char* word);
// The zoom ramp's step; true while zoomed (no least layer: false).
bool ZoomStep(float base, bool* installed);
void ZoomSetTarget(float target);
void AddPoint(int32_t x, int32_t y, int32_t z);
void RemoveLastPoint();
void AdjustNearestPoint(int32_t x, int32_t y, int32_t z);
bool EditorActive();
}  // namespace AiToolsLink

namespace CityBuildingsLink {
bool Present();
void Update();
void MarkDestroyed();
void Load(int32_t city);
}  // namespace CityBuildingsLink

// The raven drop requests live in the simulation, which installs their
// mission calls here; until then the calls do nothing.
struct DropRequestEntryPoints {
  void (*init)();
  void (*shutdown)();
};
void InstallDropRequests(const DropRequestEntryPoints* drops);
namespace DropRequestsLink {
void Create();
void Init();
void Free();
}  // namespace DropRequestsLink

// The mission inventory lives in the simulation, which installs its entry
// points at start-up; until then the calls do nothing.
struct InventoryEntryPoints {
  void (*create)(const char* scriptName);
  void (*readPodSlots)(const char* scriptName);
  void (*add)(int32_t team, int32_t type, int32_t count);
  void (*writeFile)(const char* scriptName);
  // The results file of a single-player mission.
  void (*writeGamesOut)(const char* scriptName);
};
// Null puts the do-nothing calls back.
void InstallInventory(const InventoryEntryPoints* inventory);

namespace InventoryLink {
void Create(const char* scriptName);
void ReadPodSlots(const char* scriptName);
void Add(int32_t team, int32_t type, int32_t count);
void WriteFile(const char* scriptName);
void WriteGamesOut(const char* scriptName);
}  // namespace InventoryLink

// Sounds: client/core/sfx.h.

// The commands menu of the message panel (built on MenuList).
namespace CommandsMenu {
void Open();
void Update();
// A menu command for the key, or 0.
int32_t HandleKey(int32_t key);
}  // namespace CommandsMenu

// The skirmish director lives in the simulation, which installs its entry
// points at start-up; until then the calls answer as below.
struct SkirmishEntryPoints {
  bool (*create)();
  bool (*loadConfig)();
  int32_t (*setup)();
  int32_t (*cityNumber)();
  int32_t (*playerTeam)();
};
// Null puts the stand-in back.
void InstallSkirmish(const SkirmishEntryPoints* skirmish);

namespace SkirmishLink {
bool Create();
bool LoadConfig();
int32_t Setup();
int32_t CityNumber();
int32_t PlayerTeam();
}  // namespace SkirmishLink

// The ground collision hash and the height grid of the city live in the
// simulation, which installs them here at start-up, as it does the world;
// until then the calls do nothing.
struct GroundEntryPoints {
  void (*hashReset)();
  void (*hashFree)();
  void (*gridReset)();
  void (*gridFree)();
  // Builds the height grid and loads (or builds) the hash of the city.
  void (*loadCity)(int32_t cityNumber);
  void (*rayInit)();
  void (*rayUpdate)();
  void (*createSun)();
};
// Null puts the do-nothing ground back.
void InstallGround(const GroundEntryPoints* ground);

namespace GroundHashLink {
void Reset();
void Free();
}  // namespace GroundHashLink

namespace HeightGridLink {
void Reset();
void Free();
}  // namespace HeightGridLink

namespace GroundLink {
void LoadCity(int32_t cityNumber);
}  // namespace GroundLink
