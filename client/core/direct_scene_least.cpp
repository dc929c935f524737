/*
 * Supplies the Direct3D framework's scene callbacks. DirectInstallSceneHooks gathers these
 * functions into one D3DAppSceneHooks and hands it to the framework, which calls them from then
 * on.
 */
#include "client/core/direct_scene_least.h"

#include "client/core/app_frame.h"
#include "client/core/game.h"
#include "client/core/least_layer.h"
#include "client/core/settings.h"
#include "client/render/d3dapp.h"

bool DirectInitScene() {
  return true;
}

void DirectAppDefaults(std::string& title, int32_t& clearEachFrame) {
  title = kD3DAppTitle;
  clearEachFrame = 1;
}

bool DirectRenderScene() {
  // A non-zero AppFrame result ends the game: GameShutdown runs here, and false tells the
  // framework to stop rendering.
  if (AppFrame() == 0) return true;
  GameShutdown();
  return false;
}

void DirectReleaseScene() {}

bool DirectInitView(int width, int height) {
  AppInitView(width, height);
  return true;
}

void DirectReleaseTextures() {
  leastLayerCall("DirectReleaseTextures");
}

int32_t DirectGetChipset() {
  return gChipset;
}

void DirectInstallSceneHooks() {
  D3DAppSceneHooks hooks;
  hooks.initScene = DirectInitScene;
  hooks.appDefaults = DirectAppDefaults;
  hooks.renderScene = DirectRenderScene;
  hooks.releaseScene = DirectReleaseScene;
  hooks.initView = DirectInitView;
  hooks.releaseTextures = DirectReleaseTextures;
  hooks.chipset = DirectGetChipset;
  // Reads gSkyDome on each call, so a change to it takes effect at once.
  hooks.skyDomeActive = [] { return gSkyDome != 0; };
  D3DAppSetSceneHooks(hooks);
}
