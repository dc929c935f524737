// The display devices of the machine, listed once at start-up: every
// DirectDraw driver with its display modes and, when a Glide library is
// present, one device for the Glide renderer. The video options page shows
// the 3D-capable ones; "game.cfg" stores the index of the chosen one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"

struct DisplayMode {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;
  std::string Name;  // "640x480 16bit color"
};

struct DisplayDevice {
  bool hasGuid = false;  // false for the primary display and for Glide
  platform::DdGuid Guid;
  platform::DdCaps driverCaps;
  platform::DdCaps emulationCaps;
  std::vector<DisplayMode> Modes;  // as the driver reported them
  std::string Description;
  // Held only while the device is probed.
  platform::DirectDraw directDraw = platform::DirectDraw::none;
  platform::Direct3D direct3D = platform::Direct3D::none;
  bool Has3D = false;
  bool IsGlide = false;
};

// The one list; empty until EnumerateDisplays fills it.
std::vector<DisplayDevice>& DisplayDevices();

inline constexpr int kErrorTextSize = 256;

// Fills the list. False when a DirectX call failed: errorText (a buffer of
// kErrorTextSize characters) then holds the failure's text, and the devices
// listed so far stay.
bool EnumerateDisplays(char* errorText);

// The DirectDraw callbacks. context is the device list for the driver
// callback and the device being probed for the mode callback.
bool EnumDevicesCallback(const platform::DdGuid* guid, std::string_view description,
                         std::string_view driverName, void* context);
bool EnumModesCallback(const platform::DdSurfaceDesc& mode, void* context);

// Releases the DirectDraw and Direct3D objects of every device; the records
// stay.
void ReleaseDevices();

// The text of a DirectX result.
std::string DDErrorText(uint32_t result);

// The Glide probes the list asks; tests put fakes in. Null restores the
// real ones.
using GlideProbe = bool (*)();
void SetGlideProbes(GlideProbe glide3, GlideProbe glide2);
