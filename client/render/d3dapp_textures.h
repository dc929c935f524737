// The framework's own texture files (apart from the game's texture
// database): raw PPM pictures found in the working directory or along the
// search path ("D3DPATH", else the registry's "D3D Path"), loaded into
// device textures of the current texture format. The client queues no such
// files; the list is empty unless one is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/os/file.h"

// Builds the search path once per run.
void D3DAppFindFile();
const std::vector<std::string>& D3DAppSearchPath();
void D3DAppFreeSearchPath();
// The name as given, then each directory + "\" + name.
platform::File D3DAppOpenFile(const char* name, const char* mode);

// A new surface of the format holding the picture, or none (the reason is
// in the framework's error store).
platform::DdSurface LoadPpmTexture(platform::DirectDraw dd, const char* name,
                                   const platform::DdSurfaceDesc& format, uint32_t caps);

// The framework's list of texture files.
void D3DAppSetTextureFiles(const std::vector<std::string>& names);
int D3DAppTextureCount();
platform::DdSurface D3DAppTextureSurface(int index);

bool D3DAppLoadTextureSurface(int index, bool* inVideoMemory);
bool D3DAppReloadTextureSurface(int index);
bool D3DAppGetTextureHandle(int index);
void D3DAppReleaseTexture(int index);
void D3DAppReleaseAllTextures();
bool D3DAppLoadAllTextures();
// The number of entries the last D3DAppLoadAllTextures loaded.
int D3DAppLoadedTextureCount();
