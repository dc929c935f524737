// Stand-in for the simulation and the AI until they are built.
#include "client/core/seams/sim_seam.h"

#include "client/core/city_buildings_link.h"
#include "client/util/call_probe.h"
#include "client/core/render_services.h"
#include "client/util/load_file.h"

namespace {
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

void InstallWorld(const WorldEntryPoints* world) {
  gWorld = world;
}

namespace WorldLink {
void Init() {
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

namespace WorldObjectGrid {
void Init() {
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
}  // namespace WorldObjectGrid

void InstallPods(const PodEntryPoints* pods) {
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
  return 0;
}
void ApplyControls(int32_t id, const InputState& input) {
  if (gPods && gPods->applyControls) return gPods->applyControls(id, input);
  probeCall("ApplyPodControls");
}
}  // namespace PodLink

int32_t PlayerPodId() {
  if (gPods) return gPods->playerPodId();
  return probeCall("PlayerPodId", -1);
}
bool PlayerPodSuspendsScript() {
  if (gPods) return gPods->suspendsScript();
  return probeCall("PlayerPodSuspendsScript", 0) != 0;
}
int32_t FollowPodView() {
  if (gPods) return gPods->followPodView();
  return probeCall("FollowPodView", -1);
}
PodEye PodEyeOf(int32_t podId) {
  if (gPods) return gPods->eyeOf(podId);
  probeCall("PodEyeOf");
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
int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner,
                    int32_t marked) {
  if (gPods && gPods->spawnByType) return gPods->spawnByType(type, x, y, z, team, owner, marked);
  return probeCall("SpawnByType", -1);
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

void InstallFeedback(const FeedbackEntryPoints* feedback) {
  gFeedback = feedback;
}

namespace TargetMarkerLink {
void Create() {
  if (gFeedback) return gFeedback->targetMarkerCreate();
  probeCall("TargetMarker::Create");
}
void Step() {
  if (gFeedback) return gFeedback->targetMarkerStep();
  probeCall("TargetMarker::Step");
}
void Update() {
  if (gFeedback) return gFeedback->targetMarkerUpdate();
  probeCall("TargetMarker::Update");
}
}  // namespace TargetMarkerLink

namespace {
const WeatherEntryPoints* gWeather = nullptr;
}  // namespace

void InstallWeather(const WeatherEntryPoints* weather) {
  gWeather = weather;
}

namespace ParticleSystem {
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
}  // namespace ParticleSystem

namespace {
const GlowEntryPoints* gGlows = nullptr;
}  // namespace

void InstallGlows(const GlowEntryPoints* glows) {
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
    gGlows->load(map);
    return;
  }
  probeCall("Glows::Load");
}
void MakeRunwayLights(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY,
                      int32_t toZ) {
  if (gGlows && gGlows->makeRunwayLights) {
    gGlows->makeRunwayLights(fromX, fromY, fromZ, toX, toY, toZ);
    return;
  }
  probeCall("Glows::MakeRunwayLights");
}
}  // namespace GlowsLink

namespace RayQueueLink {
void Init() {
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
  if (gFeedback) return gFeedback->rayExpire();
  probeCall("RayDisplay::Expire");
}
void Draw() {
  if (gFeedback) return gFeedback->rayDraw();
  probeCall("RayDisplay::Draw");
}
}  // namespace RayDisplayLink

void InstallThreats(const ThreatEntryPoints* threats) {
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

namespace Rain {
void Update(const Transform& camera) {
  if (gWeather) return gWeather->rainUpdate(camera);
  probeCall("Rain::Update");
}
}  // namespace Rain

namespace Weather {
void Update() {
  if (gWeather) return gWeather->weatherUpdate();
  probeCall("Weather::Update");
}
}  // namespace Weather

void InstallScreenEffect(const ScreenEffectEntryPoints* effect) {
  gScreenEffect = effect;
}

namespace ScreenEffect {
void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude) {
  if (gScreenEffect) return gScreenEffect->start(duration, positionAmplitude, angleAmplitude);
  probeCall("ScreenEffect::Start");
}
bool GetShake(ShakeOffsets* out) {
  *out = ShakeOffsets{};
  if (gScreenEffect) return gScreenEffect->getShake(out);
  return probeCall("ScreenEffect::GetShake", 0) != 0;
}
}  // namespace ScreenEffect

void InstallNav(const NavEntryPoints* nav) {
  gNav = nav;
}

namespace NavLink {
void LoadForMap(const char* mapName) {
  if (gNav) return gNav->loadForMap(mapName);
  probeCall("NavGraph::LoadForMap");
}
void RunSearchQueue() {
  if (gNav) return gNav->runSearchQueue();
  probeCall("IMotion::RunSearchQueue");
}
bool PickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]) {
  if (gNav && gNav->pickRandomNode) return gNav->pickRandomNode(point, min, max, out);
  return probeCall("NavGraph::PickRandomNode", 0) != 0;
}
void ClipByHeight(int32_t height, int32_t mode) {
  if (gNav && gNav->clipByHeight) return gNav->clipByHeight(height, mode);
  probeCall("NavGraph::ClipByHeight");
}
}  // namespace NavLink

namespace {
const AiToolEntryPoints* gAiTools = nullptr;
}  // namespace

void InstallAiTools(const AiToolEntryPoints* tools) {
  gAiTools = tools;
}

namespace AiToolsLink {
bool PathCommand(const char* line) {
  if (gAiTools) return gAiTools->pathCommand(line);
  return probeCall("PathEditor::Command", 0) != 0;
}
void PathDraw() {
  if (gAiTools) return gAiTools->pathDraw();
  probeCall("PathEditor::Draw");
}
void DrawCircles() {
  if (gAiTools) return gAiTools->drawCircles();
  probeCall("AiPoints::DrawCircles");
}
void SetViewer(int32_t x, int32_t y, int32_t z) {
  if (gAiTools) gAiTools->setViewer(x, y, z);
}
bool ToolCommand(const char* word) {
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
  return probeCall("CityBuildings::Present", 0) != 0;
}
void Update() {
  if (gFeedback) return gFeedback->cityUpdate();
  probeCall("CityBuildings::Update");
}
namespace {
void (*gMarkAllDestroyed)() = nullptr;
}  // namespace
void InstallMarkAllDestroyed(void (*mark)()) {
  gMarkAllDestroyed = mark;
}
void MarkDestroyed() {
  if (gMarkAllDestroyed) return gMarkAllDestroyed();
  probeCall("CityBuildings::MarkDestroyed");
}
void Load(int32_t city) {
  if (gFeedback && gFeedback->cityLoad) return gFeedback->cityLoad(city);
  probeCall("CityBuildings::Init");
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

void InstallInventory(const InventoryEntryPoints* inventory) {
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
  if (gInventory && gInventory->writeGamesOut) return gInventory->writeGamesOut(scriptName);
  probeCall("Inventory::WriteGamesOut");
}
}  // namespace InventoryLink

namespace CommandsMenu {
void Open() {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->openCommands();
  probeCall("CommandsMenu::Open");
}
void Update() {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->updateCommands();
  probeCall("CommandsMenu::Update");
}
int32_t HandleKey(int32_t key) {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->commandsHandleKey(key);
  return probeCall("CommandsMenu::HandleKey", 0);
}
}  // namespace CommandsMenu

void InstallSkirmish(const SkirmishEntryPoints* skirmish) {
  gSkirmish = skirmish;
}

namespace SkirmishLink {
bool Create() {
  if (gSkirmish) return gSkirmish->create();
  return probeCall("SkirmishDirector::Create", 1) != 0;
}
// Without the director: honest about its file at least, so a skirmish
// without skirmish.cfg fails as it would.
bool LoadConfig() {
  if (gSkirmish) return gSkirmish->loadConfig();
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

void InstallGround(const GroundEntryPoints* ground) {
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

namespace WeatherLink {
void CreateSun() {
  if (gGround) return gGround->createSun();
  probeCall("Weather::CreateSun");
}
}  // namespace WeatherLink

namespace GroundLink {
void LoadCity(int32_t cityNumber) {
  if (gGround) gGround->loadCity(cityNumber);
}
}  // namespace GroundLink
