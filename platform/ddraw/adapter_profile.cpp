/*
 * Builds the table of pretend adapters once and tracks which one is in use. `buildProfiles`
 * assembles each profile from small builders: desktop modes, texture format lists, two software
 * devices and a hardware device. `profiles()` builds the table lazily on first call, and it then
 * lives for the rest of the program. The selection is a pointer either into that table or into the
 * single `gInstalled` slot that tests fill. `adapterProfile()` reads the environment variable only
 * while nothing is selected, so `resetAdapterProfile` makes the next call choose again.
 */
#include "platform/ddraw/adapter_profile.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

// Depth 15 means 16 bits of storage with 5-5-5 masks. Depths 24 and 32 share the same masks and
// differ only in `bitCount`. Any other depth returns `bitCount` 0, which callers take to mean "no
// such layout".
DdPixelFormat ddFormatForDepth(int depth) {
  switch (depth) {
    case 8:
      return {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0};
    case 15:
      return {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0};
    case 16:
      return {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0};
    case 24:
      return {DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    case 32:
      return {DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    default:
      return {};
  }
}

namespace {

// Each byte is `tag * 17 + i`, truncated to 8 bits. Because 17 is odd, different tags give
// different first bytes, so no two tags share a GUID. For example, tag 7 gives the bytes 119, 120
// and so on up to 134.
DdGuid guidOf(uint8_t tag) {
  DdGuid g;
  for (size_t i = 0; i < g.bytes.size(); ++i) g.bytes[i] = uint8_t(tag * 17 + i);
  return g;
}

// The result is nine sizes at each of the depths 16, 8 and 32 (27 modes in depth-major order),
// plus one mode-X mode last, for 28 in all. Mode-X entries are listed but `ddSetDisplayMode` never
// matches them.
std::vector<DdProfileMode> desktopModes() {
  std::vector<DdProfileMode> modes;
  // Reported in the scrambled order real drivers use, with the sizes a
  // late-1990s card offered, a mode-X mode and some too large for the game.
  const int sizes[][2] = {{640, 480}, {320, 200},   {800, 600},  {512, 384},  {1024, 768},
                          {640, 400}, {1280, 1024}, {1152, 864}, {1600, 1200}};
  for (int depth : {16, 8, 32}) {
    for (const auto& s : sizes) modes.push_back({s[0], s[1], depth, false});
  }
  modes.push_back({320, 240, 8, true});
  return modes;
}

// `DDPF_ALPHAPIXELS` is set only when an alpha mask is given, so a zero alpha mask describes an
// opaque layout.
DdPixelFormat rgbFormat(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return {DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0u), bits, r, g, b, a};
}

// Devices enumerate their texture formats in this order: palettized 8-bit, 5-6-5, 5-5-5, 1-5-5-5,
// 4-4-4-4.
std::vector<DdPixelFormat> fullTextureFormats() {
  return {{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
          rgbFormat(16, 0xF800, 0x07E0, 0x001F, 0),
          rgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0),
          rgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
          rgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000)};
}

// Every entry here has an alpha mask, so a client that looks for an opaque 16-bit texture format
// finds none on this device.
std::vector<DdPixelFormat> alphaTextureFormats() {
  return {rgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
          rgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
          rgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000)};
}

// Ramp comes first, so it is the device every enumeration reports first. It renders in the mono
// colour model, takes only 8-bit palettized textures, and has neither table fog nor bilinear
// filtering. Every driver gets this same pair, with the same GUIDs.
std::vector<D3dDeviceProfile> softwareDevices() {
  D3dDeviceProfile ramp{"Ramp Emulation",
                        "Software ramp emulation",
                        guidOf(101),
                        false,
                        D3DCOLOR_MONO,
                        DDBD_8 | DDBD_16 | DDBD_24 | DDBD_32,
                        DDBD_16,
                        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_TRANSPARENCY,
                        false,
                        false,
                        {{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0}}};
  // Unlike ramp, the RGB device cannot render to 8-bit targets. It adds alpha textures and
  // bilinear filtering, and takes the full texture format list.
  D3dDeviceProfile rgb{
      "RGB Emulation",
      "Software RGB emulation",
      guidOf(102),
      false,
      D3DCOLOR_RGB,
      DDBD_16 | DDBD_24 | DDBD_32,
      DDBD_16,
      D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY,
      false,
      true,
      fullTextureFormats()};
  return {ramp, rgb};
}

// The hardware device has table fog and bilinear filtering. Its render depths come from the
// caller: 16 and 32 on the primary 3D driver, 16 only on the add-on card.
D3dDeviceProfile hardwareDevice(std::vector<DdPixelFormat> formats, uint32_t renderDepths) {
  return {"Direct3D HAL",
          "Hardware accelerated 3D device",
          guidOf(103),
          true,
          D3DCOLOR_RGB,
          renderDepths,
          DDBD_16,
          D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY,
          true,
          true,
          std::move(formats)};
}

// These are the driver caps without 3D. `ddCreateSurface` refuses a `DDSCAPS_3DDEVICE` surface in
// video memory unless the driver has `DDCAPS_3D`.
constexpr uint32_t k2dCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_COLORKEY | DDCAPS_PALETTE;
constexpr uint32_t k3dCaps = k2dCaps | DDCAPS_3D | DDCAPS_BLTDEPTHFILL;
constexpr uint32_t kMegabyte = 1024 * 1024;

// The driver has no GUID, so `directDrawCreate` with a null GUID finds it. The hardware device is
// appended after the two software devices, making it the third one listed.
DriverProfile primary3d(uint32_t videoMemory, std::vector<DdPixelFormat> formats) {
  DriverProfile d{"display",   "Primary Display Driver", std::nullopt,     k3dCaps, DDBD_16,
                  videoMemory, desktopModes(),           softwareDevices()};
  d.devices.push_back(hardwareDevice(std::move(formats), DDBD_16 | DDBD_32));
  return d;
}

std::vector<AdapterProfile> buildProfiles() {
  std::vector<AdapterProfile> p;
  // "default" must stay first: `selectAdapterProfile` and `adapterProfile` fall back to `front()`.
  p.push_back({"default", {primary3d(8 * kMegabyte, fullTextureFormats())}});
  p.push_back({"no3d",
               {{"display", "Primary Display Driver", std::nullopt, k2dCaps, 0, 4 * kMegabyte,
                 desktopModes(), softwareDevices()}}});
  {
    // Its own GUID is the only way `directDrawCreate` can reach this driver. It offers just three
    // 16-bit full-screen modes.
    DriverProfile addOn{"3dcard",
                        "3D Accelerator Add-on",
                        guidOf(7),
                        k3dCaps,
                        DDBD_16,
                        4 * kMegabyte,
                        {{640, 480, 16, false}, {512, 384, 16, false}, {800, 600, 16, false}},
                        softwareDevices()};
    addOn.devices.push_back(hardwareDevice(fullTextureFormats(), DDBD_16));
    p.push_back({"twodrivers",
                 {{"display", "Primary Display Driver", std::nullopt, k2dCaps, 0, 2 * kMegabyte,
                   desktopModes(), softwareDevices()},
                  std::move(addOn)}});
  }
  p.push_back({"second2d",
               {primary3d(8 * kMegabyte, fullTextureFormats()),
                {"mirror", "Second Display Adapter", guidOf(9), k2dCaps, 0, 2 * kMegabyte,
                 desktopModes(), softwareDevices()}}});
  p.push_back({"lowvram", {primary3d(1 * kMegabyte, fullTextureFormats())}});
  p.push_back({"alphatex", {primary3d(8 * kMegabyte, alphaTextureFormats())}});
  // 2D displays for the full-screen drivers' cases.
  auto display2d = [](uint32_t caps, std::vector<DdProfileMode> modes) {
    return DriverProfile{"display",   "Primary Display Driver", std::nullopt,     caps, 0,
                         4 * kMegabyte, std::move(modes),         softwareDevices()};
  };
  {
    std::vector<DdProfileMode> modes = desktopModes();
    // Depth 15 makes `ddFormatForDepth` report 5-5-5 masks. `ddSetDisplayMode` still accepts a
    // request for 16 bits on these entries.
    for (DdProfileMode& m : modes)
      if (m.bitsPerPixel == 16) m.bitsPerPixel = 15;
    p.push_back({"hw555", {display2d(k2dCaps, std::move(modes))}});
  }
  {
    std::vector<DdProfileMode> modes = desktopModes();
    // Each mode's `format` overrides the usual 24-bit layout with red in the low byte. A
    // `reportedPitch` of -1 keeps the computed row size.
    for (const auto& s : {std::pair{640, 480}, std::pair{800, 600}})
      modes.push_back({s.first, s.second, 24, false, -1, {DDPF_RGB, 24, 0xFF, 0xFF00, 0xFF0000, 0}});
    p.push_back({"bgr24", {display2d(k2dCaps, std::move(modes))}});
  }
  // Only `DDCAPS_NOHARDWARE` is set: no 3D, blit, fill or colour-key caps, and no Z depths on the
  // card.
  p.push_back({"nohw", {display2d(DDCAPS_NOHARDWARE, desktopModes())}});
  p.push_back({"banked", {display2d(k2dCaps | DDCAPS_BANKSWITCHED, desktopModes())}});
  {
    DriverProfile plain = display2d(DDCAPS_PALETTE, desktopModes());
    // This overrides the struct's default colour-key caps, so no colour keying is reported.
    plain.colorKeyCaps = 0;
    p.push_back({"plain2d", {std::move(plain)}});
  }
  // The default display beside an OpenGL board, and one whose OpenGL is
  // software only (adapterGlBoard, adapterAcceleratedGl).
  p.push_back({"glboard", {primary3d(8 * kMegabyte, fullTextureFormats())}});
  // The table entries of "glboard" and "nogl" are identical to the default. They differ only
  // through the name checks in `adapterGlBoard` and `adapterAcceleratedGl`.
  p.push_back({"nogl", {primary3d(8 * kMegabyte, fullTextureFormats())}});
  // The VGA and VBE cards of the emulated full-screen machine, beside the
  // default display.
  for (const char* vga : {"vbe3", "vga", "old", "vbe12", "vbe20-novendor", "no-dac8"})
    p.push_back({vga, {primary3d(8 * kMegabyte, fullTextureFormats())}});
  return p;
}

const std::vector<AdapterProfile>& profiles() {
  // A function-local static is built once on first use. Pointers to its entries stay valid for the
  // whole program.
  static const std::vector<AdapterProfile> table = buildProfiles();
  return table;
}

// This points into the table or at `gInstalled`; null means no choice has been made yet.
const AdapterProfile* gSelected = nullptr;
AdapterProfile gInstalled;

}  // namespace

// The match is exact and case-sensitive. An unknown name still leaves a selection, the first
// profile, and returns false.
bool selectAdapterProfile(std::string_view name) {
  for (const AdapterProfile& p : profiles()) {
    if (p.name == name) {
      gSelected = &p;
      return true;
    }
  }
  gSelected = &profiles().front();
  return false;
}

const GlBoardProfile* adapterGlBoard() {
  static const GlBoardProfile board{"Vorantis Render Board 3000",
                                    {{640, 480, 16, 2}, {800, 600, 16, 2}}};
  // The check is by name only, so a profile a test installs under the name "glboard" also gets the
  // board.
  return adapterProfile().name == "glboard" ? &board : nullptr;
}

bool adapterAcceleratedGl() {
  // True for every profile except one named "nogl", including installed ones.
  return adapterProfile().name != "nogl";
}

const AdapterProfile& adapterProfile() {
  if (!gSelected) {
    const char* env = std::getenv("VORANTIS_ADAPTER");
    // An unset or empty variable skips selection. An unknown name prints the warning after
    // `selectAdapterProfile` has already chosen the first profile.
    if (env && *env && !selectAdapterProfile(env))
      std::fprintf(stderr, "VORANTIS_ADAPTER: no adapter profile \"%s\"; using \"default\"\n", env);
    // This covers the unset or empty case, which selected nothing above.
    if (!gSelected) gSelected = &profiles().front();
  }
  return *gSelected;
}

void installAdapterProfile(AdapterProfile profile) {
  // There is one slot, so a later install replaces the contents of the earlier one.
  gInstalled = std::move(profile);
  gSelected = &gInstalled;
}

void resetAdapterProfile() {
  // `gInstalled` keeps its contents; only the choice is forgotten.
  gSelected = nullptr;
}

std::vector<std::string> adapterProfileNames() {
  std::vector<std::string> names;
  // Names are in table order; an installed profile is not listed.
  for (const AdapterProfile& p : profiles()) names.push_back(p.name);
  return names;
}

}  // namespace platform
