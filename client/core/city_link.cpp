// The city environment as the client core loads and draws it: the
// renderer's CityEnvironment with the core's settings, the back end's fog
// and the ground's loader behind its hooks.
#include <cctype>
#include <cstring>
#include <string>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/city_link.h"
#include "client/core/console.h"
#include "client/core/env_map_mode.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/render_services.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/render/city_environment.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/renderer.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/slapi.h"

namespace {

// The density of the city's table fog.
constexpr float kCityFogDensity = 0.00003f;

int32_t settingByName(const std::string& name) {
  if (name == "skydome") return gSkyDome;
  if (name == "Fog") return gFog;
  if (name == "JungleCanopy") return gJungleCanopy;
  return 0;
}

// The navigation graph reads MAP.AI by the city name the game was loaded
// with, in capitals (the mesh's name when there is none).
void loadNavigation(const char* cityName) {
  std::string map(gAppState.cityName, strnlen(gAppState.cityName, sizeof gAppState.cityName));
  if (map.empty()) map = cityName;
  for (char& c : map) c = char(std::toupper(static_cast<unsigned char>(c)));
  NavLink::LoadForMap(map.c_str());
}

CityEnvironment::Hooks cityHooks() {
  CityEnvironment::Hooks h;
  h.setting = [](const char* name) { return settingByName(name); };
  h.enableFog = [](int32_t on) { DirectEnableFog(on); };
  h.setFog = [](uint32_t colour) { ActiveRenderer().SetFog(colour, kCityFogDensity); };
  h.setLightColour = [](uint32_t colour) { RenderPipe::SetLightColour(colour & 0xFFFFFF); };
  h.findTexture = [](const char* name) { return TextureDb::Find(name); };
  // The ground comes with the city environment: its height grid, then its
  // collision hash.
  h.loadGround = [](int32_t city, Object3D& mesh) { GroundLink::LoadCity(city, &mesh); };
  h.loadGlows = [](const char* name) { GlowsLink::Load(name); };
  h.loadVisibility = [](const char* name, Object3D& mesh) {
    CityVisibilityLink::Load(name, &mesh);
  };
  h.updateVisibility = [](int32_t x, int32_t y, int32_t z) {
    CityVisibilityLink::UpdateForCamera(x, y, z);
  };
  h.resetVisibility = [] { CityVisibilityLink::ResetCamera(); };
  h.loadNavigation = [](const char* name) { loadNavigation(name); };
  h.loadBuildings = [](const char*) { CityBuildingsLink::Load(gGame.city); };
  h.clipNavigation = [](int32_t height, int32_t mode) { NavLink::ClipByHeight(height, mode); };
  // The per-city objects go to the world, for the player's team.
  h.worldEnvironment = [](int32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag) {
    CityWorldLink::Environment(colour, a, b, c, flag);
  };
  h.createElevator = [](int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                        int32_t secondHeight) {
    return CityWorldLink::CreateElevator(type, heading, x, y, z, secondHeight,
                                         PodLink::PlayerTeam());
  };
  h.message = [](int32_t id, int32_t kind, int32_t argument) {
    IdRegistry::SendToId(id, kind, argument);
  };
  h.createEffect = [](int32_t type, int32_t x, int32_t y, int32_t z) {
    CityWorldLink::CreateEffect(type, x, y, z);
  };
  h.createStatic = [](int32_t type, int32_t maxHull, int32_t value, int32_t team) {
    CityWorldLink::CreateStatic(type, maxHull, value, team);
  };
  h.makeRunwayLights = [](const CityEnvironment::Point& from, const CityEnvironment::Point& to) {
    GlowsLink::MakeRunwayLights(int32_t(from.x), int32_t(from.y), int32_t(from.z), int32_t(to.x),
                                int32_t(to.y), int32_t(to.z));
  };
  return h;
}

bool cityMeshPresent(int32_t city) {
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN("city" + std::to_string(city) + ".3DB", &size);
  if (!file) return false;
  SLAPI::FCLOSE(file);
  return true;
}

}  // namespace

namespace CityLink {

void LoadArt(const char*) {
  // Nothing: the city's art is read with the city itself when the first
  // frame loads it (Load below), and its libraries are open by now.
}

void Load(int32_t cityNumber) {
  if (!cityMeshPresent(cityNumber)) {
    // No mesh to bind zones to: the last city's are forgotten.
    CityVisibilityLink::Free();
    // A data set without the city's art still has its glows, a flat ground,
    // its navigation and its per-city set-up, fog and light.
    DebugPrint("No mesh for city %d: the city is not drawn\n", cityNumber);
    const std::string name = "city" + std::to_string(cityNumber);
    const CityEnvironment::Hooks hooks = cityHooks();
    GlowsLink::Load(name.c_str());
    GroundLink::LoadCity(cityNumber, nullptr);
    loadNavigation(name.c_str());
    CityEnvironment::SetupCity(cityNumber, hooks);
    CityEnvironment::SetupEnvMaps(hooks);
  } else {
    CityEnvironment::Load(cityNumber, cityHooks());
  }
  // The city's sky is the environment-map mode clear weather returns to.
  SetConfiguredEnvMapMode(CityEnvironment::State().skyVariant);
}

void Draw(const Transform& camera, bool) {
  CityEnvironment::DrawOptions options;
  options.multiplayerBeforeDropIn = gGame.multiplayer && !gAppState.droppedIn;
  options.canopies = gJungleCanopy;
  options.viewedObject = GetViewPod();
  CityEnvironment::Draw(camera, camera.position[0], camera.position[1], camera.position[2],
                        options);
}

}  // namespace CityLink
