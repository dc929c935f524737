/*
 * Builds the one display-device list. EnumerateDisplays has DirectDraw enumerate its drivers into
 * records through EnumDevicesCallback, then probes each record in turn for caps, display modes and
 * Direct3D devices, releasing the objects after every probe. Last it appends one Glide record when
 * a Glide 3 library loads, or else a Glide 2 one. The Glide checks go through replaceable function
 * pointers set by SetGlideProbes.
 */
#include "frontend/options/display_devices.h"

#include <cstdio>
#include <cstring>

#include "client/util/directx_error_text.h"
#include "frontend/options/glide_probe.h"

namespace {

// Null means the real loaders, LoadGlide3 and LoadGlide2, are called.
GlideProbe gGlide3Probe = nullptr;
GlideProbe gGlide2Probe = nullptr;

// "DirectX 5" loses its " 5": the description goes on right after
// "DirectX".
std::string fixDescription(std::string_view description) {
  std::string text(description);
  const size_t at = text.find("DirectX 5");
  // "DirectX 5 Driver" has at 0, so at+7 is the space after "DirectX" and erasing 2 characters
  // gives "DirectX Driver"; only the first occurrence changes.
  if (at != std::string::npos) text.erase(at + 7, 2);
  return text;
}

void copyError(char* errorText, uint32_t result) {
  // With no buffer the failure text is dropped and only the false result reports it.
  if (!errorText) return;
  const std::string text = DDErrorText(result);
  std::snprintf(errorText, kErrorTextSize, "%s", text.c_str());
}

// Probes one device: its caps and, when it has 3D, its modes and its
// Direct3D devices. The objects it makes are left in the record for
// ReleaseDevices.
uint32_t probe(DisplayDevice& device) {
  using namespace platform;
  DdResult r = directDrawCreate(device.hasGuid ? &device.Guid : nullptr, device.directDraw);
  if (ddFailed(r)) return r;
  device.driverCaps = {};
  device.emulationCaps = {};
  r = ddGetCaps(device.directDraw, &device.driverCaps, &device.emulationCaps);
  if (ddFailed(r)) return r;
  // A device without 3D counts as a success, keeping Has3D false and no modes.
  if (!(device.driverCaps.caps & DDCAPS_3D)) return DD_OK;
  device.Has3D = true;
  r = ddEnumDisplayModes(device.directDraw, [&device](const DdSurfaceDesc& mode) {
    return EnumModesCallback(mode, &device);
  });
  if (ddFailed(r)) return r;
  r = d3dCreate(device.directDraw, device.direct3D);
  if (ddFailed(r)) return r;
  // The Direct3D devices are only walked: the callback keeps nothing and returns true to go on,
  // and the walk's result is the probe's result.
  return d3dEnumDevices(device.direct3D, [](const DdGuid&, std::string_view, std::string_view,
                                            const D3dDeviceDesc&, const D3dDeviceDesc&) {
    return true;
  });
}

}  // namespace

std::vector<DisplayDevice>& DisplayDevices() {
  static std::vector<DisplayDevice> devices;
  return devices;
}

std::string DDErrorText(uint32_t result) {
  if (const char* text = DirectXErrorText(result)) return text;
  char text[64];
  // An unknown result shows as hex, e.g. 0x80004005 gives "Unrecognized DirectX error=80004005".
  std::snprintf(text, sizeof text, "Unrecognized DirectX error=%X", result);
  return text;
}

bool EnumDevicesCallback(const platform::DdGuid* guid, std::string_view description,
                         std::string_view, void* context) {
  auto* devices = static_cast<std::vector<DisplayDevice>*>(context);
  DisplayDevice device;
  // A null guid leaves hasGuid false, so probe passes null to directDrawCreate.
  if (guid) {
    device.hasGuid = true;
    device.Guid = *guid;
  }
  device.Description = fixDescription(description);
  devices->push_back(std::move(device));
  return true;
}

bool EnumModesCallback(const platform::DdSurfaceDesc& mode, void* context) {
  auto* device = static_cast<DisplayDevice*>(context);
  DisplayMode m;
  m.Width = mode.width;
  m.Height = mode.height;
  m.BitsPerPixel = mode.pixelFormat.bitCount;
  char name[64];
  // Width 640, height 480 and 16 bits give "640x480 16bit color".
  std::snprintf(name, sizeof name, "%dx%d %dbit color", m.Width, m.Height, m.BitsPerPixel);
  m.Name = name;
  device->Modes.push_back(std::move(m));
  return true;
}

void ReleaseDevices() {
  for (DisplayDevice& d : DisplayDevices()) {
    if (d.direct3D != platform::Direct3D::none) platform::d3dRelease(d.direct3D);
    if (d.directDraw != platform::DirectDraw::none) platform::ddRelease(d.directDraw);
    // Resetting to none keeps a later call from releasing the same objects again.
    d.direct3D = platform::Direct3D::none;
    d.directDraw = platform::DirectDraw::none;
  }
}

bool EnumerateDisplays(char* errorText) {
  std::vector<DisplayDevice>& devices = DisplayDevices();
  uint32_t r = platform::directDrawEnumerate(
      [&devices](const platform::DdGuid* guid, std::string_view description,
                 std::string_view name) {
        return EnumDevicesCallback(guid, description, name, &devices);
      });
  if (platform::ddFailed(r)) {
    copyError(errorText, r);
    return false;
  }
  for (size_t i = 0; i < devices.size(); i++) {
    r = probe(devices[i]);
    // Releasing after each probe means at most one device holds objects at a time, and a failing
    // probe leaves nothing held.
    ReleaseDevices();
    if (platform::ddFailed(r)) {
      copyError(errorText, r);
      return false;
    }
  }
  const char* glide = nullptr;
  // Glide 2 is tried only when the Glide 3 check fails.
  if ((gGlide3Probe ? gGlide3Probe : LoadGlide3)()) {
    glide = "Glide 3.0";
  } else if ((gGlide2Probe ? gGlide2Probe : LoadGlide2)()) {
    glide = "Glide 2.0";
  }
  if (glide) {
    DisplayDevice device;
    device.Description = glide;
    device.Has3D = true;
    device.IsGlide = true;
    // The Glide record borrows the first device's modes, which are empty when that device had no
    // 3D.
    if (!devices.empty()) device.Modes = devices.front().Modes;
    devices.push_back(std::move(device));
  }
  return true;
}

void SetGlideProbes(GlideProbe glide3, GlideProbe glide2) {
  gGlide3Probe = glide3;
  gGlide2Probe = glide2;
}
