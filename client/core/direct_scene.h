// The game's side of the Direct3D application framework: the title and
// clear defaults, one game frame per render, the back end attached to each
// new device with the game's view on it, and the back end let go before the
// device goes.
#pragma once

#include <cstdint>
#include <string>

bool DirectInitScene();
void DirectAppDefaults(std::string& title, int32_t& clearEachFrame);
// One game frame; false (after the game's shutdown) when the game ended.
bool DirectRenderScene();
void DirectReleaseScene();
bool DirectInitFrameworkView(int width, int height);
void DirectReleaseTextures();

// Hands the callbacks to the framework.
void DirectInstallSceneHooks();
