#include "client/core/direct_scene.h"

#include "client/core/app_frame.h"
#include "client/core/game.h"
#include "client/core/settings.h"
#include "client/core/shutdown.h"
#include "client/render/city_environment.h"
#include "client/render/d3dapp.h"
#include "client/render/d3dapp_device.h"
#include "client/render/d3dapp_state.h"
#include "client/render/direct.h"
#include "client/render/obj3d/texture_db.h"

bool DirectInitScene() {
  return true;
}

void DirectAppDefaults(std::string& title, int32_t& clearEachFrame) {
  title = kD3DAppTitle;
  clearEachFrame = 1;
}

bool DirectRenderScene() {
  if (AppFrame() == 0) return true;
  GameShutdown();
  return false;
}

void DirectReleaseScene() {}

// The framework's view callback: the back end attaches to the framework's
// device and then runs the game's view set-up.
bool DirectInitFrameworkView(int width, int height) {
  const D3DAppD3DDriver& driver = d3dappi.Driver[d3dappi.CurrDriver];
  DirectSetViewHook([](int w, int h) {
    AppInitView(w, h);
    return true;
  });
  return DirectInitView(d3dappi.lpDD, d3dappd.lpD3D, d3dappd.lpD3DDevice, d3dappd.lpD3DViewport,
                        d3dappi.lpBackBuffer, driver.bIsHardware, width, height);
}

void DirectReleaseTextures() {
  DirectDetach();
}

void DirectInstallSceneHooks() {
  D3DAppSceneHooks hooks;
  hooks.initScene = DirectInitScene;
  hooks.appDefaults = DirectAppDefaults;
  hooks.renderScene = DirectRenderScene;
  hooks.releaseScene = DirectReleaseScene;
  hooks.initView = DirectInitFrameworkView;
  hooks.releaseTextures = DirectReleaseTextures;
  hooks.chipset = DirectGetChipset;
  // The clear is skipped only while the city's sky covers the view: a city
  // without a sky (or whose sky mesh is missing) would keep the last frame.
  hooks.skyDomeActive = [] { return CityEnvironment::SkyCoversView(); };
  hooks.surfacesRestored = TextureDb::ResetSurfaces;
  D3DAppSetSceneHooks(hooks);
  DirectSetFatalHook([](const char* detail, int line) {
    ShutdownGame(nullptr, detail, "GameClient\\d3d\\direct", line);
  });
}
