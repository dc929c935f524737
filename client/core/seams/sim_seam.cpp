/*
 * Keeps one pointer per simulation table and forwards each core call through it. InstallSim is the
 * usual entry: it stores the whole SimExports and hands each of its sub-tables to the matching
 * Install function, so every forwarder below reads whichever table was installed last. A forwarder
 * whose table pointer is null does not call through it. Most then report their name to the call
 * probe and take their answer, if any, from it, while a few (pod packet ticks, ground loading,
 * performance counts) return quietly. MissingSimSeam checks the same pointers at start-up.
 */
#include "client/core/seams/sim_seam.h"

#include "client/core/seams/seam_check.h"
#include "client/util/call_probe.h"
#include "client/util/load_file.h"

namespace {
// Tables are not owned: each pointer must stay valid for as long as it is installed, and null
// means that library is absent.
const WorldExports* gWorld = nullptr;
const ScreenEffectExports* gScreenEffect = nullptr;
const GroundExports* gGround = nullptr;
const PodExports* gPods = nullptr;
const ThreatExports* gThreats = nullptr;
const TargetMarkerExports* gTargetMarker = nullptr;
const RayDisplayExports* gRays = nullptr;
const CityBuildingsExports* gBuildings = nullptr;
const InventoryExports* gInventory = nullptr;
const SkirmishExports* gSkirmish = nullptr;
}  // namespace

void InstallWorld(const WorldExports* world) {
  gWorld = world;
}

namespace WorldLink {
void Init() {
  // Returning the void call ends the forwarder here, so the probe below is reached only when no
  // world table is installed.
  if (gWorld) return gWorld->init();
  probeCall("World::Init");
}
void Shutdown() {
  if (gWorld) return gWorld->shutdown();
  probeCall("World::Shutdown");
}
void UpdateAll() {
  if (gWorld) return gWorld->updateAll();
  probeCall("World::UpdateAll");
}
void DrawAll(const Transform& camera, int32_t view) {
  if (gWorld) return gWorld->drawAll(camera, view);
  probeCall("World::DrawAll");
}
void SetEnvironmentTexture(const char* name) {
  if (gWorld) return gWorld->setEnvironmentTexture(name);
  probeCall("World::SetEnvironmentTexture");
}
void DumpUnitAi() {
  if (gWorld) return gWorld->dumpUnitAi();
  probeCall("World::DumpUnitAi");
}
}  // namespace WorldLink

namespace ObjectGridLink {
void Init() {
  // Checks the entry as well as the table, so a world table that leaves the grid entries null
  // falls back to the probe instead of calling through null.
  if (gWorld && gWorld->initObjectGrid) return gWorld->initObjectGrid();
  probeCall("ObjectGrid::Init");
}
void Free() {
  if (gWorld && gWorld->freeObjectGrid) return gWorld->freeObjectGrid();
  probeCall("ObjectGrid::Free");
}
void DebugStep() {
  if (gWorld && gWorld->stepObjectGrid) return gWorld->stepObjectGrid();
  probeCall("ObjectGrid::DebugStep");
}
}  // namespace ObjectGridLink

void InstallPods(const PodExports* pods) {
  gPods = pods;
}

namespace PodLink {
void Init() {
  if (gPods) return gPods->init();
  probeCall("InitPods");
}
void Shutdown() {
  if (gPods) return gPods->shutdown();
  probeCall("ShutdownPods");
}
void Update() {
  if (gPods) return gPods->update();
  probeCall("UpdatePods");
}
void Draw() {
  if (gPods) return gPods->draw();
  probeCall("DrawPods");
}
void SetPlayerId(int32_t id) {
  if (gPods) return gPods->setPlayerId(id);
  probeCall("SetPlayerId");
}
void ToggleTeamModel() {
  if (gPods) return gPods->toggleTeamModel();
  probeCall("ToggleTeamPodModel");
}
int32_t TicksSincePacket(int32_t podId) {
  if (gPods) return gPods->ticksSincePacket(podId);
  // Without pods this answers 0 and makes no probe report, unlike the other pod queries.
  return 0;
}
void ApplyControls(int32_t id, const InputState& input) {
  // As with the grid, the entry itself is checked; spawnByType, destroyById, playerBayHolds and
  // dumpAllAI below are guarded the same way.
  if (gPods && gPods->applyControls) return gPods->applyControls(id, input);
  probeCall("ApplyPodControls");
}
int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner,
                    bool marked) {
  if (gPods && gPods->spawnByType) return gPods->spawnByType(type, x, y, z, team, owner, marked);
  // The probe's int answer, offered -1 here, is passed straight back as the pod id.
  return probeCall("SpawnByType", -1);
}
}  // namespace PodLink

namespace PodLink {
int32_t PlayerPodId() {
  if (gPods) return gPods->playerPodId();
  return probeCall("PlayerPodId", -1);
}
bool PlayerPodSuspendsScript() {
  if (gPods) return gPods->suspendsScript();
  // The probe deals in ints, so its answer (offered 0) becomes false only when it is 0.
  return probeCall("PlayerPodSuspendsScript", 0) != 0;
}
int32_t FollowPodView() {
  if (gPods) return gPods->followPodView();
  return probeCall("FollowPodView", -1);
}
PodEye PodEyeOf(int32_t podId) {
  if (gPods) return gPods->eyeOf(podId);
  probeCall("PodEyeOf");
  // Empty braces give a PodEye with every field at its default 0.
  return {};
}
void SetPodPosition(int32_t podId, int32_t x, int32_t y, int32_t z) {
  if (gPods) return gPods->setPosition(podId, x, y, z);
  probeCall("SetPodPosition");
}
void SetPodType(int32_t podId, int32_t type) {
  if (gPods) return gPods->setType(podId, type);
  probeCall("SetPodType");
}
void DestroyById(int32_t id) {
  if (gPods && gPods->destroyById) return gPods->destroyById(id);
  probeCall("DestroyById");
}
int32_t CreatePodNewId(int32_t type, const char* name, int32_t x, int32_t y, int32_t z,
                       int32_t team) {
  if (gPods) return gPods->createNewId(type, name, x, y, z, team);
  return probeCall("CreatePodNewId", -1);
}
void SetTeam(int32_t id, int32_t team) {
  if (gPods) return gPods->setTeam(id, team);
  probeCall("SetTeam");
}
int32_t PlayerTeam() {
  if (gPods) return gPods->playerTeam();
  return probeCall("PlayerTeam", 0);
}
bool PlayerBayHolds(int32_t bay, int32_t moduleType) {
  if (gPods && gPods->playerBayHolds) return gPods->playerBayHolds(bay, moduleType);
  return probeCall("PlayerBayHolds", 0) != 0;
}
void DumpAllAI() {
  if (gPods && gPods->dumpAllAI) return gPods->dumpAllAI();
  probeCall("DumpAllAI");
}
}  // namespace PodLink

void InstallTargetMarker(const TargetMarkerExports* marker) {
  gTargetMarker = marker;
}
void InstallRayDisplay(const RayDisplayExports* rays) {
  gRays = rays;
}
void InstallCityBuildings(const CityBuildingsExports* buildings) {
  gBuildings = buildings;
}

namespace TargetMarkerLink {
void Create() {
  if (gTargetMarker) return gTargetMarker->create();
  probeCall("TargetMarker::Create");
}
void Step() {
  if (gTargetMarker) return gTargetMarker->step();
  probeCall("TargetMarker::Step");
}
void Update() {
  if (gTargetMarker) return gTargetMarker->update();
  probeCall("TargetMarker::Update");
}
}  // namespace TargetMarkerLink

namespace {
// Particles, rain, weather and the sun all read this one table, so InstallWeather switches all
// four groups of forwarders together.
const WeatherExports* gWeather = nullptr;
}  // namespace

void InstallWeather(const WeatherExports* weather) {
  gWeather = weather;
}

namespace ParticleLink {
void Init() {
  if (gWeather) return gWeather->particleInit();
  probeCall("ParticleSystem::Init");
}
void Update() {
  if (gWeather) return gWeather->particleUpdate();
  probeCall("ParticleSystem::Update");
}
void Draw() {
  if (gWeather) return gWeather->particleDraw();
  probeCall("ParticleSystem::Draw");
}
}  // namespace ParticleLink

namespace {
const GlowExports* gGlows = nullptr;
}  // namespace

void InstallGlows(const GlowExports* glows) {
  gGlows = glows;
}

namespace GlowsLink {
void Init() {
  if (gGlows) return gGlows->init();
  probeCall("Glows::Init");
}
void Update() {
  if (gGlows) return gGlows->update();
  probeCall("Glows::Update");
}
void Draw() {
  if (gGlows) return gGlows->draw();
  probeCall("Glows::Draw");
}
void Free() {
  if (gGlows) return gGlows->free();
  probeCall("Glows::Free");
}
void RemoveLensFlares() {
  if (gGlows) return gGlows->removeLensFlares();
  probeCall("Glows::RemoveLensFlares");
}
bool EditKey(int32_t key) {
  if (gGlows) return gGlows->editKey(key);
  return probeCall("Glows::EditKey", 0) != 0;
}
void Load(const char* map) {
  if (gGlows) {
    // The table's load returns the number of glows made; a void function cannot return it, so the
    // count is dropped and the call is written out.
    gGlows->load(map);
    return;
  }
  probeCall("Glows::Load");
}
void MakeRunwayLights(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY,
                      int32_t toZ) {
  // Entry-checked like the grid; the number of lights made is dropped, as in Load.
  if (gGlows && gGlows->makeRunwayLights) {
    gGlows->makeRunwayLights(fromX, fromY, fromZ, toX, toY, toZ);
    return;
  }
  probeCall("Glows::MakeRunwayLights");
}
}  // namespace GlowsLink

namespace RayQueueLink {
void Init() {
  // The ray queue lives in the ground table, so InstallGround switches it along with the hash and
  // the height grid.
  if (gGround) return gGround->rayInit();
  probeCall("RayQueue::Init");
}
void Update() {
  if (gGround) return gGround->rayUpdate();
  probeCall("RayQueue::Update");
}
}  // namespace RayQueueLink

namespace RayDisplayLink {
void Expire() {
  if (gRays) return gRays->expire();
  probeCall("RayDisplay::Expire");
}
void Draw() {
  if (gRays) return gRays->draw();
  probeCall("RayDisplay::Draw");
}
}  // namespace RayDisplayLink

void InstallThreats(const ThreatExports* threats) {
  gThreats = threats;
}

namespace ThreatLink {
void InitList() {
  if (gThreats) return gThreats->initList();
  probeCall("Threat::InitList");
}
void UpdateAll() {
  if (gThreats) return gThreats->updateAll();
  probeCall("Threat::UpdateAll");
}
void FreeList() {
  if (gThreats) return gThreats->freeList();
  probeCall("Threat::FreeList");
}
}  // namespace ThreatLink

namespace RainLink {
void Update(const Transform& camera) {
  if (gWeather) return gWeather->rainUpdate(camera);
  probeCall("Rain::Update");
}
}  // namespace RainLink

namespace WeatherLink {
void Update() {
  if (gWeather) return gWeather->weatherUpdate();
  probeCall("Weather::Update");
}
void CreateSun() {
  if (gWeather) return gWeather->createSun();
  probeCall("Weather::CreateSun");
}
}  // namespace WeatherLink

void InstallScreenEffect(const ScreenEffectExports* effect) {
  gScreenEffect = effect;
}

namespace ScreenEffectLink {
void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude) {
  if (gScreenEffect) return gScreenEffect->start(duration, positionAmplitude, angleAmplitude);
  probeCall("ScreenEffect::Start");
}
bool GetShake(ShakeOffsets* out) {
  *out = ShakeOffsets{};
  // out was zeroed above, before any check, so it must not be null, and the probe path hands back
  // zero offsets with its answer.
  if (gScreenEffect) return gScreenEffect->getShake(out);
  return probeCall("ScreenEffect::GetShake", 0) != 0;
}
}  // namespace ScreenEffectLink

namespace CityBuildingsLink {
bool Present() {
  if (gBuildings) return gBuildings->present();
  return probeCall("CityBuildings::Present", 0) != 0;
}
void Update() {
  if (gBuildings) return gBuildings->update();
  probeCall("CityBuildings::Update");
}
void MarkDestroyed() {
  if (gBuildings) return gBuildings->markAllDestroyed();
  probeCall("CityBuildings::MarkDestroyed");
}
void Load(int32_t city) {
  // load is entry-checked too, so a buildings table without it reports to the probe.
  if (gBuildings && gBuildings->load) return gBuildings->load(city);
  probeCall("CityBuildings::Init");
}
}  // namespace CityBuildingsLink

namespace {
const DropRequestExports* gDrops = nullptr;
}  // namespace

void InstallDropRequests(const DropRequestExports* drops) {
  gDrops = drops;
}

namespace DropRequestsLink {
// The list is made by Init at load; Create only names the step.
void Create() {
  // With the table installed this does nothing at all; only an absent table leaves a trace with
  // the probe.
  if (!gDrops) probeCall("DropRequests::Create");
}
void Init() {
  if (gDrops) return gDrops->init();
  probeCall("DropRequests::Init");
}
void Free() {
  if (gDrops) return gDrops->shutdown();
  probeCall("DropRequests::Free");
}
}  // namespace DropRequestsLink

void InstallInventory(const InventoryExports* inventory) {
  gInventory = inventory;
}

namespace InventoryLink {
void Create(const char* scriptName) {
  if (gInventory) return gInventory->create(scriptName);
  probeCall("Inventory::Create");
}
void ReadPodSlots(const char* scriptName) {
  if (gInventory) return gInventory->readPodSlots(scriptName);
  probeCall("Inventory::ReadPodSlots");
}
void Add(int32_t team, int32_t type, int32_t count) {
  if (gInventory) return gInventory->add(team, type, count);
  probeCall("Inventory::Add");
}
void WriteFile(const char* scriptName) {
  if (gInventory) return gInventory->writeFile(scriptName);
  probeCall("Inventory::WriteFile");
}
void WriteGamesOut(const char* scriptName) {
  // writeGamesOut is entry-checked, so an inventory table without it reports to the probe instead.
  if (gInventory && gInventory->writeGamesOut) return gInventory->writeGamesOut(scriptName);
  probeCall("Inventory::WriteGamesOut");
}
}  // namespace InventoryLink

void InstallSkirmish(const SkirmishExports* skirmish) {
  gSkirmish = skirmish;
}

namespace SkirmishLink {
bool Create() {
  if (gSkirmish) return gSkirmish->create();
  // Offered 1, the probe's answer turns to true unless it gives back 0.
  return probeCall("SkirmishDirector::Create", 1) != 0;
}
// Without the director: honest about its file at least, so a skirmish
// without skirmish.cfg fails as it would.
bool LoadConfig() {
  if (gSkirmish) return gSkirmish->loadConfig();
  // Example: with skirmish.cfg on disk the probe is offered 1, so LoadConfig answers true if the
  // probe passes that back; with no file it is offered 0 and answers false.
  return probeCall("SkirmishDirector::LoadConfig", FileExists("skirmish.cfg") ? 1 : 0) != 0;
}
int32_t Setup() {
  if (gSkirmish) return gSkirmish->setup();
  return probeCall("SkirmishDirector::Setup", 1);
}
int32_t CityNumber() {
  if (gSkirmish) return gSkirmish->cityNumber();
  return probeCall("SkirmishDirector::CityNumber", 7);
}
int32_t PlayerTeam() {
  if (gSkirmish) return gSkirmish->playerTeam();
  return probeCall("SkirmishDirector::PlayerTeam", 0);
}
}  // namespace SkirmishLink

void InstallGround(const GroundExports* ground) {
  gGround = ground;
}

namespace GroundHashLink {
void Reset() {
  if (gGround) return gGround->hashReset();
  probeCall("GroundHash::Reset");
}
void Free() {
  if (gGround) return gGround->hashFree();
  probeCall("GroundHash::Free");
}
}  // namespace GroundHashLink

namespace HeightGridLink {
void Reset() {
  if (gGround) return gGround->gridReset();
  probeCall("HeightGrid::Reset");
}
void Free() {
  if (gGround) return gGround->gridFree();
  probeCall("HeightGrid::Free");
}
}  // namespace HeightGridLink

namespace GroundLink {
void LoadCity(int32_t cityNumber, Object3D* cityMesh) {
  // Without a ground table the city load is skipped with no probe report.
  if (gGround) gGround->loadCity(cityNumber, cityMesh);
}
}  // namespace GroundLink

namespace {
const CityWorldExports* gCityWorld = nullptr;
}  // namespace

void InstallCityWorld(const CityWorldExports* world) {
  gCityWorld = world;
}

namespace CityWorldLink {
int32_t CreateElevator(int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                       int32_t secondHeight, int32_t team) {
  if (gCityWorld) return gCityWorld->createElevator(type, heading, x, y, z, secondHeight, team);
  return probeCall("World::CreateEntity", -1);
}
void CreateEffect(int32_t type, int32_t x, int32_t y, int32_t z) {
  if (gCityWorld) return gCityWorld->createEffect(type, x, y, z);
  probeCall("World::SpawnEffect");
}
void CreateStatic(int32_t type, int32_t maxHull, int32_t value, int32_t team) {
  if (gCityWorld) return gCityWorld->createStatic(type, maxHull, value, team);
  probeCall("World::CreateStaticObject");
}
void Environment(int32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag) {
  if (gCityWorld) return gCityWorld->environment(colour, a, b, c, flag);
  probeCall("World::SetEnvironment");
}
}  // namespace CityWorldLink

namespace {
const OrbitExports* gOrbit = nullptr;
}  // namespace

void InstallOrbit(const OrbitExports* orbit) {
  gOrbit = orbit;
}

namespace OrbitCameraLink {
void Attach(int32_t podId) {
  if (gOrbit) return gOrbit->attach(podId);
  probeCall("OrbitCamera::Attach");
}
bool Active() {
  if (gOrbit) return gOrbit->active();
  // Without an orbit camera the external view reads as off unless the probe answers otherwise.
  return probeCall("OrbitCamera::Active", 0) != 0;
}
void Update(Transform* eye) {
  if (gOrbit) return gOrbit->update(eye);
  probeCall("OrbitCamera::Update");
}
bool Toggle() {
  if (gOrbit) return gOrbit->toggle();
  return probeCall("OrbitCamera::Toggle", 0) != 0;
}
}  // namespace OrbitCameraLink

namespace {
const PerfCounterExports* gCounters = nullptr;
}  // namespace

void InstallPerfCounters(const PerfCounterExports* counters) {
  gCounters = counters;
}

namespace PerfLink {
void CountKill(int32_t victimId, int32_t killerId) {
  // Counting is optional: without counters both calls do nothing and leave no probe report.
  if (gCounters) gCounters->countKill(victimId, killerId);
}
void CountDamage(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount) {
  if (gCounters) gCounters->countDamage(victimId, attackerId, kind, amount);
}
}  // namespace PerfLink

namespace {
// The whole table, kept for its app entry and missingSeam; the SimExports passed to InstallSim
// must outlive its use, as only its address is stored.
const SimExports* gSim = nullptr;
}  // namespace

void InstallSim(const SimExports& sim) {
  // Stored first, then each sub-table goes to its own Install function; a null sub-table there
  // leaves that group's forwarders on their fallback.
  gSim = &sim;
  InstallWorld(sim.world);
  InstallPods(sim.pods);
  InstallAppSim(sim.app);
  InstallTargetMarker(sim.targetMarker);
  InstallRayDisplay(sim.rayDisplay);
  InstallCityBuildings(sim.cityBuildings);
  InstallCityWorld(sim.cityWorld);
  InstallWeather(sim.weather);
  InstallGlows(sim.glows);
  InstallThreats(sim.threats);
  InstallScreenEffect(sim.screenEffect);
  InstallDropRequests(sim.dropRequests);
  InstallInventory(sim.inventory);
  InstallSkirmish(sim.skirmish);
  InstallGround(sim.ground);
  InstallOrbit(sim.orbit);
  InstallPerfCounters(sim.perfCounters);
  // The effect sprite source goes straight to the renderer's ScreenBurst rather than to a pointer
  // in this file.
  ScreenBurst::SetEffectSprites(sim.effectSprite);
  // Runs after every table above is installed; a null entry skips the connection here, though the
  // start-up check would then report "simulation" with an entry number.
  if (sim.connectRenderer) sim.connectRenderer();
}

const char* MissingSimSeam() {
  // Until InstallSim runs, the check reports the simulation as a whole rather than its first
  // sub-table.
  if (!gSim) return "simulation";
  SeamCheck check;
  // Tables are checked in this order and the first gap wins: a pods table without applyControls,
  // its 21st pointer, reports "pods (entry 21)" even if later tables also have gaps. The game flow
  // table is read through gSim because this file keeps no pointer of its own to it, and the last
  // check covers every entry of SimExports itself.
  check.Table("world", gWorld)
      .Table("pods", gPods)
      .Table("game flow", gSim->app)
      .Table("target marker", gTargetMarker)
      .Table("ray display", gRays)
      .Table("city buildings", gBuildings)
      .Table("city world", gCityWorld)
      .Table("weather", gWeather)
      .Table("glows", gGlows)
      .Table("threats", gThreats)
      .Table("screen effect", gScreenEffect)
      .Table("drop requests", gDrops)
      .Table("inventory", gInventory)
      .Table("skirmish", gSkirmish)
      .Table("ground", gGround)
      .Table("orbit camera", gOrbit)
      .Table("performance counters", gCounters)
      .Table("simulation", gSim);
  // missing() is read twice; each call copies into the same static string, so the pointer returned
  // stays valid until a later check finds a gap.
  if (check.missing()) return check.missing();
  // Reached only after the check above found every SimExports entry filled, so missingSeam is
  // known to be non-null here.
  return gSim->missingSeam();
}
