// The Direct3D back end's callbacks of the application framework, until the
// back end is built: the title and clear defaults, one game frame per
// render, and the game's view for each new device.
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
