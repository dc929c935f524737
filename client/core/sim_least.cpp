// Stand-in for the simulation and the AI until they are built.
#include "client/core/sim_least.h"

#include "client/core/city_buildings_link.h"
#include "client/core/least_layer.h"
#include "client/core/render_least.h"
#include "client/util/load_file.h"

namespace {
// Each pointer is set by its Install function and is not owned. A null pointer sends every call in
// its group to leastLayerCall instead.
const WorldEntryPoints* gWorld = nullptr;
const ScreenEffectEntryPoints* gScreenEffect = nullptr;
const GroundEntryPoints* gGround = nullptr;
const NavEntryPoints* gNav = nullptr;
const PodEntryPoints* gPods = nullptr;
const ThreatEntryPoints* gThreats = nullptr;
const FeedbackEntryPoints* gFeedback = nullptr;
const InventoryEntryPoints* gInventory = nullptr;
const SkirmishEntryPoints* gSkirmish = nullptr;
}  // namespace

// Replaces any table installed before; passing null turns the world calls back to leastLayerCall.
void InstallWorld(const WorldEntryPoints* world) {
  gWorld = world;
}

namespace WorldLink {
// Forwards to the installed table's function. Otherwise it hands leastLayerCall the step's name,
// the pattern every function below follows.
void Init() {
  if (gWorld) return gWorld->init();
  leastLayerCall("World::Init");
}
void Shutdown() {
  if (gWorld) return gWorld->shutdown();
  leastLayerCall("World::Shutdown");
}
void UpdateAll() {
  if (gWorld) return gWorld->updateAll();
  leastLayerCall("World::UpdateAll");
}
void DrawAll(const Transform& camera, int32_t view) {
  if (gWorld) return gWorld->drawAll(camera, view);
  leastLayerCall("World::DrawAll");
}
void SetEnvironmentTexture(const char* name) {
  if (gWorld) return gWorld->setEnvironmentTexture(name);
  leastLayerCall("World::SetEnvironmentTexture");
}
void DumpUnitAi() {
  if (gWorld) return gWorld->dumpUnitAi();
  leastLayerCall("World::DumpUnitAi");
}
}  // namespace WorldLink

namespace WorldObjectGrid {
void Init() {
  // The three grid entries are checked one by one, so a world table may leave any of them null.
  if (gWorld && gWorld->initObjectGrid) return gWorld->initObjectGrid();
  leastLayerCall("ObjectGrid::Init");
}
void Free() {
  if (gWorld && gWorld->freeObjectGrid) return gWorld->freeObjectGrid();
  leastLayerCall("ObjectGrid::Free");
}
void DebugStep() {
  if (gWorld && gWorld->stepObjectGrid) return gWorld->stepObjectGrid();
  leastLayerCall("ObjectGrid::DebugStep");
}
}  // namespace WorldObjectGrid

// The same pods table serves PodLink and the free pod functions below.
void InstallPods(const PodEntryPoints* pods) {
  gPods = pods;
}

namespace PodLink {
void Init() {
  if (gPods) return gPods->init();
  leastLayerCall("InitPods");
}
void Shutdown() {
  if (gPods) return gPods->shutdown();
  leastLayerCall("ShutdownPods");
}
void Update() {
  if (gPods) return gPods->update();
  leastLayerCall("UpdatePods");
}
void Draw() {
  if (gPods) return gPods->draw();
  leastLayerCall("DrawPods");
}
void SetPlayerId(int32_t id) {
  if (gPods) return gPods->setPlayerId(id);
  leastLayerCall("SetPlayerId");
}
void ToggleTeamModel() {
  if (gPods) return gPods->toggleTeamModel();
  leastLayerCall("ToggleTeamPodModel");
}
// Without a pods table it returns 0 directly and makes no leastLayerCall.
int32_t TicksSincePacket(int32_t podId) {
  if (gPods) return gPods->ticksSincePacket(podId);
  return 0;
}
void ApplyControls(int32_t id, const InputState& input) {
  // applyControls may be null in an installed table; such a table is treated like none for this
  // call.
  if (gPods && gPods->applyControls) return gPods->applyControls(id, input);
  leastLayerCall("ApplyPodControls");
}
}  // namespace PodLink

int32_t PlayerPodId() {
  if (gPods) return gPods->playerPodId();
  // Hands leastLayerCall the name and -1 and returns whatever it gives back.
  return leastLayerCall("PlayerPodId", -1);
}
bool PlayerPodSuspendsScript() {
  if (gPods) return gPods->suspendsScript();
  // Converts leastLayerCall's integer result to a bool, so any nonzero counts as true.
  return leastLayerCall("PlayerPodSuspendsScript", 0) != 0;
}
int32_t FollowPodView() {
  if (gPods) return gPods->followPodView();
  return leastLayerCall("FollowPodView", -1);
}
PodEye PodEyeOf(int32_t podId) {
  if (gPods) return gPods->eyeOf(podId);
  leastLayerCall("PodEyeOf");
  // After reporting the call, returns a value-initialised PodEye.
  return {};
}
void SetPodPosition(int32_t podId, int32_t x, int32_t y, int32_t z) {
  if (gPods) return gPods->setPosition(podId, x, y, z);
  leastLayerCall("SetPodPosition");
}
void SetPodType(int32_t podId, int32_t type) {
  if (gPods) return gPods->setType(podId, type);
  leastLayerCall("SetPodType");
}
void DestroyById(int32_t id) {
  // destroyById and spawnByType are optional members, checked before they are called.
  if (gPods && gPods->destroyById) return gPods->destroyById(id);
  leastLayerCall("DestroyById");
}
int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner,
                    int32_t marked) {
  if (gPods && gPods->spawnByType) return gPods->spawnByType(type, x, y, z, team, owner, marked);
  // Hands leastLayerCall -1 and returns its result as the id.
  return leastLayerCall("SpawnByType", -1);
}
int32_t CreatePodNewId(int32_t type, const char* name, int32_t x, int32_t y, int32_t z,
                       int32_t team) {
  if (gPods) return gPods->createNewId(type, name, x, y, z, team);
  return leastLayerCall("CreatePodNewId", -1);
}
void SetTeam(int32_t id, int32_t team) {
  if (gPods) return gPods->setTeam(id, team);
  leastLayerCall("SetTeam");
}
int32_t PlayerTeam() {
  if (gPods) return gPods->playerTeam();
  return leastLayerCall("PlayerTeam", 0);
}
bool PlayerBayHolds(int32_t bay, int32_t moduleType) {
  if (gPods && gPods->playerBayHolds) return gPods->playerBayHolds(bay, moduleType);
  return leastLayerCall("PlayerBayHolds", 0) != 0;
}
void DumpAllAI() {
  if (gPods && gPods->dumpAllAI) return gPods->dumpAllAI();
  leastLayerCall("DumpAllAI");
}

// The feedback table also drives RayDisplayLink and CityBuildingsLink except MarkDestroyed.
void InstallFeedback(const FeedbackEntryPoints* feedback) {
  gFeedback = feedback;
}

namespace TargetMarkerLink {
void Create() {
  if (gFeedback) return gFeedback->targetMarkerCreate();
  leastLayerCall("TargetMarker::Create");
}
void Step() {
  if (gFeedback) return gFeedback->targetMarkerStep();
  leastLayerCall("TargetMarker::Step");
}
void Update() {
  if (gFeedback) return gFeedback->targetMarkerUpdate();
  leastLayerCall("TargetMarker::Update");
}
}  // namespace TargetMarkerLink

namespace {
// The weather table serves ParticleSystem, Rain and Weather.
const WeatherEntryPoints* gWeather = nullptr;
}  // namespace

void InstallWeather(const WeatherEntryPoints* weather) {
  gWeather = weather;
}

namespace ParticleSystem {
void Init() {
  if (gWeather) return gWeather->particleInit();
  leastLayerCall("ParticleSystem::Init");
}
void Update() {
  if (gWeather) return gWeather->particleUpdate();
  leastLayerCall("ParticleSystem::Update");
}
void Draw() {
  if (gWeather) return gWeather->particleDraw();
  leastLayerCall("ParticleSystem::Draw");
}
}  // namespace ParticleSystem

namespace {
// Set only by InstallGlows and used only by GlowsLink.
const GlowEntryPoints* gGlows = nullptr;
}  // namespace

void InstallGlows(const GlowEntryPoints* glows) {
  gGlows = glows;
}

namespace GlowsLink {
void Init() {
  if (gGlows) return gGlows->init();
  leastLayerCall("Glows::Init");
}
void Update() {
  if (gGlows) return gGlows->update();
  leastLayerCall("Glows::Update");
}
void Draw() {
  if (gGlows) return gGlows->draw();
  leastLayerCall("Glows::Draw");
}
void Free() {
  if (gGlows) return gGlows->free();
  leastLayerCall("Glows::Free");
}
void RemoveLensFlares() {
  if (gGlows) return gGlows->removeLensFlares();
  leastLayerCall("Glows::RemoveLensFlares");
}
bool EditKey(int32_t key) {
  if (gGlows) return gGlows->editKey(key);
  return leastLayerCall("Glows::EditKey", 0) != 0;
}
void Load(const char* map) {
  if (gGlows) {
    // The call and return are written as separate statements here.
    gGlows->load(map);
    return;
  }
  leastLayerCall("Glows::Load");
}
void MakeRunwayLights(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY,
                      int32_t toZ) {
  // makeRunwayLights is optional within an installed glows table.
  if (gGlows && gGlows->makeRunwayLights) {
    gGlows->makeRunwayLights(fromX, fromY, fromZ, toX, toY, toZ);
    return;
  }
  leastLayerCall("Glows::MakeRunwayLights");
}
}  // namespace GlowsLink

namespace RayQueueLink {
void Init() {
  // The ray queue reads from the ground table, not a table of its own.
  if (gGround) return gGround->rayInit();
  leastLayerCall("RayQueue::Init");
}
void Update() {
  if (gGround) return gGround->rayUpdate();
  leastLayerCall("RayQueue::Update");
}
}  // namespace RayQueueLink

namespace RayDisplayLink {
// Ray display reads from the feedback table.
void Expire() {
  if (gFeedback) return gFeedback->rayExpire();
  leastLayerCall("RayDisplay::Expire");
}
void Draw() {
  if (gFeedback) return gFeedback->rayDraw();
  leastLayerCall("RayDisplay::Draw");
}
}  // namespace RayDisplayLink

void InstallThreats(const ThreatEntryPoints* threats) {
  gThreats = threats;
}

namespace ThreatLink {
void InitList() {
  if (gThreats) return gThreats->initList();
  leastLayerCall("Threat::InitList");
}
void UpdateAll() {
  if (gThreats) return gThreats->updateAll();
  leastLayerCall("Threat::UpdateAll");
}
void FreeList() {
  if (gThreats) return gThreats->freeList();
  leastLayerCall("Threat::FreeList");
}
}  // namespace ThreatLink

namespace Rain {
void Update(const Transform& camera) {
  if (gWeather) return gWeather->rainUpdate(camera);
  leastLayerCall("Rain::Update");
}
}  // namespace Rain

namespace Weather {
void Update() {
  if (gWeather) return gWeather->weatherUpdate();
  leastLayerCall("Weather::Update");
}
}  // namespace Weather

void InstallScreenEffect(const ScreenEffectEntryPoints* effect) {
  gScreenEffect = effect;
}

namespace ScreenEffect {
void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude) {
  if (gScreenEffect) return gScreenEffect->start(duration, positionAmplitude, angleAmplitude);
  leastLayerCall("ScreenEffect::Start");
}
bool GetShake(ShakeOffsets* out) {
  *out = ShakeOffsets{};
  if (gScreenEffect) return gScreenEffect->getShake(out);
  return leastLayerCall("ScreenEffect::GetShake", 0) != 0;
}
}  // namespace ScreenEffect

void InstallNav(const NavEntryPoints* nav) {
  gNav = nav;
}

namespace NavLink {
void LoadForMap(const char* mapName) {
  if (gNav) return gNav->loadForMap(mapName);
  leastLayerCall("NavGraph::LoadForMap");
}
void RunSearchQueue() {
  if (gNav) return gNav->runSearchQueue();
  leastLayerCall("IMotion::RunSearchQueue");
}
bool PickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]) {
  // pickRandomNode and clipByHeight are optional within an installed nav table.
  if (gNav && gNav->pickRandomNode) return gNav->pickRandomNode(point, min, max, out);
  return leastLayerCall("NavGraph::PickRandomNode", 0) != 0;
}
void ClipByHeight(int32_t height, int32_t mode) {
  if (gNav && gNav->clipByHeight) return gNav->clipByHeight(height, mode);
  leastLayerCall("NavGraph::ClipByHeight");
}
}  // namespace NavLink

namespace {
// Set only by InstallAiTools and read only by AiToolsLink.
const AiToolEntryPoints* gAiTools = nullptr;
}  // namespace

void InstallAiTools(const AiToolEntryPoints* tools) {
  gAiTools = tools;
}

namespace AiToolsLink {
bool PathCommand(const char* line) {
  if (gAiTools) return gAiTools->pathCommand(line);
  return leastLayerCall("PathEditor::Command", 0) != 0;
}
void PathDraw() {
  if (gAiTools) return gAiTools->pathDraw();
  leastLayerCall("PathEditor::Draw");
}
void DrawCircles() {
  if (gAiTools) return gAiTools->drawCircles();
  leastLayerCall("AiPoints::DrawCircles");
}
void SetViewer(int32_t x, int32_t y, int32_t z) {
  // The viewer, zoom and point calls do nothing without a tools table and never reach
  // leastLayerCall.
  if (gAiTools) gAiTools->setViewer(x, y, z);
}
bool ToolCommand(const char* word) {
  // Returns false without a table, so a caller can try other handlers for the word.
  return gAiTools && gAiTools->toolCommand(word);
}
bool ZoomStep(float base, bool* installed) {
  *installed = gAiTools != nullptr;
  return gAiTools && gAiTools->zoomStep(base);
}
void ZoomSetTarget(float target) {
  if (gAiTools) gAiTools->zoomSetTarget(target);
}
void AddPoint(int32_t x, int32_t y, int32_t z) {
  if (gAiTools) gAiTools->addPoint(x, y, z);
}
void RemoveLastPoint() {
  if (gAiTools) gAiTools->removeLastPoint();
}
void AdjustNearestPoint(int32_t x, int32_t y, int32_t z) {
  if (gAiTools) gAiTools->adjustNearestPoint(x, y, z);
}
bool EditorActive() {
  return gAiTools && gAiTools->editorActive();
}
}  // namespace AiToolsLink

namespace CityBuildingsLink {
bool Present() {
  if (gFeedback) return gFeedback->cityPresent();
  return leastLayerCall("CityBuildings::Present", 0) != 0;
}
void Update() {
  if (gFeedback) return gFeedback->cityUpdate();
  leastLayerCall("CityBuildings::Update");
}
namespace {
// A separate function pointer, installed apart from the feedback table.
void (*gMarkAllDestroyed)() = nullptr;
}  // namespace
void InstallMarkAllDestroyed(void (*mark)()) {
  gMarkAllDestroyed = mark;
}
void MarkDestroyed() {
  if (gMarkAllDestroyed) return gMarkAllDestroyed();
  leastLayerCall("CityBuildings::MarkDestroyed");
}
void Load(int32_t city) {
  // cityLoad is optional, and the fallback report is made under the name "CityBuildings::Init".
  if (gFeedback && gFeedback->cityLoad) return gFeedback->cityLoad(city);
  leastLayerCall("CityBuildings::Init");
}
}  // namespace CityBuildingsLink

namespace {
const DropRequestEntryPoints* gDrops = nullptr;
}  // namespace

void InstallDropRequests(const DropRequestEntryPoints* drops) {
  gDrops = drops;
}

namespace DropRequestsLink {
// The list is made by Init at load; Create only names the step.
void Create() {
  // With a table installed this does nothing; only its absence is reported.
  if (!gDrops) leastLayerCall("DropRequests::Create");
}
void Init() {
  if (gDrops) return gDrops->init();
  leastLayerCall("DropRequests::Init");
}
void Free() {
  // Free forwards to the table's shutdown entry.
  if (gDrops) return gDrops->shutdown();
  leastLayerCall("DropRequests::Free");
}
}  // namespace DropRequestsLink

void InstallInventory(const InventoryEntryPoints* inventory) {
  gInventory = inventory;
}

namespace InventoryLink {
void Create(const char* scriptName) {
  if (gInventory) return gInventory->create(scriptName);
  leastLayerCall("Inventory::Create");
}
void ReadPodSlots(const char* scriptName) {
  if (gInventory) return gInventory->readPodSlots(scriptName);
  leastLayerCall("Inventory::ReadPodSlots");
}
void Add(int32_t team, int32_t type, int32_t count) {
  if (gInventory) return gInventory->add(team, type, count);
  leastLayerCall("Inventory::Add");
}
void WriteFile(const char* scriptName) {
  if (gInventory) return gInventory->writeFile(scriptName);
  leastLayerCall("Inventory::WriteFile");
}
void WriteGamesOut(const char* scriptName) {
  // writeGamesOut is optional in an installed inventory table.
  if (gInventory && gInventory->writeGamesOut) return gInventory->writeGamesOut(scriptName);
  leastLayerCall("Inventory::WriteGamesOut");
}
}  // namespace InventoryLink

namespace CommandsMenu {
void Open() {
  // The HUD table comes from InstalledHud at each call rather than from a pointer kept in this
  // part.
  if (const HudEntryPoints* hud = InstalledHud()) return hud->openCommands();
  leastLayerCall("CommandsMenu::Open");
}
void Update() {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->updateCommands();
  leastLayerCall("CommandsMenu::Update");
}
int32_t HandleKey(int32_t key) {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->commandsHandleKey(key);
  return leastLayerCall("CommandsMenu::HandleKey", 0);
}
}  // namespace CommandsMenu

void InstallSkirmish(const SkirmishEntryPoints* skirmish) {
  gSkirmish = skirmish;
}

namespace SkirmishLink {
bool Create() {
  if (gSkirmish) return gSkirmish->create();
  // Hands leastLayerCall 1, so without a director creation reads as success unless leastLayerCall
  // returns 0.
  return leastLayerCall("SkirmishDirector::Create", 1) != 0;
}
// Without the director: honest about its file at least, so a skirmish
// without skirmish.cfg fails as it would.
bool LoadConfig() {
  if (gSkirmish) return gSkirmish->loadConfig();
  // The value handed to leastLayerCall is 1 only when skirmish.cfg exists.
  return leastLayerCall("SkirmishDirector::LoadConfig", FileExists("skirmish.cfg") ? 1 : 0) != 0;
}
int32_t Setup() {
  if (gSkirmish) return gSkirmish->setup();
  return leastLayerCall("SkirmishDirector::Setup", 1);
}
int32_t CityNumber() {
  if (gSkirmish) return gSkirmish->cityNumber();
  // Hands leastLayerCall 7 and returns its result as the city number.
  return leastLayerCall("SkirmishDirector::CityNumber", 7);
}
int32_t PlayerTeam() {
  if (gSkirmish) return gSkirmish->playerTeam();
  return leastLayerCall("SkirmishDirector::PlayerTeam", 0);
}
}  // namespace SkirmishLink

// The ground table also serves RayQueueLink, GroundHashLink, HeightGridLink,
// WeatherLink::CreateSun and GroundLink.
void InstallGround(const GroundEntryPoints* ground) {
  gGround = ground;
}

namespace GroundHashLink {
void Reset() {
  if (gGround) return gGround->hashReset();
  leastLayerCall("GroundHash::Reset");
}
void Free() {
  if (gGround) return gGround->hashFree();
  leastLayerCall("GroundHash::Free");
}
}  // namespace GroundHashLink

namespace HeightGridLink {
void Reset() {
  if (gGround) return gGround->gridReset();
  leastLayerCall("HeightGrid::Reset");
}
void Free() {
  if (gGround) return gGround->gridFree();
  leastLayerCall("HeightGrid::Free");
}
}  // namespace HeightGridLink

namespace WeatherLink {
void CreateSun() {
  if (gGround) return gGround->createSun();
  leastLayerCall("Weather::CreateSun");
}
}  // namespace WeatherLink

namespace GroundLink {
void LoadCity(int32_t cityNumber) {
  // Does nothing without a ground table and makes no leastLayerCall.
  if (gGround) gGround->loadCity(cityNumber);
}
}  // namespace GroundLink
