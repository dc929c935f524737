// The graphics hardware the DirectDraw and Direct3D stand-ins pretend to
// have: a small table of display drivers, their modes, video memory and
// Direct3D devices.
//
// Profiles by name (VORANTIS_ADAPTER=<name> chooses one; tests call
// selectAdapterProfile):
//   default     the primary display with 3D, 8 MB, and a hardware device
//               that does everything the client asks for
//   no3d        the primary display without 3D; software devices only
//   twodrivers  a 2D primary display and a 3D add-on card (its own GUID,
//               full-screen 16-bit modes only)
//   second2d    the primary display with 3D and a second driver without 3D
//   lowvram     the default with 1 MB of video memory
//   alphatex    the default whose hardware device offers only texture
//               formats with alpha bits
//   hw555       a 2D display whose 16-bit modes are 5-5-5
//   bgr24       a 2D display whose 24-bit modes keep red in the low byte
//   nohw        DirectDraw in software only (no hardware)
//   banked      a 2D display whose memory is bank-switched
//   plain2d     a 2D display without fill, blit or colour-key hardware
//   glboard     the default with an OpenGL board that takes over the
//               display (16-bit 640x480 and 800x600, two pages each)
//   nogl        the default whose OpenGL renders in software only
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DdGuid {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const DdGuid&) const = default;
};

// Pixel layout flags.
inline constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
inline constexpr uint32_t DDPF_PALETTEINDEXED4 = 0x8;
inline constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr uint32_t DDPF_RGB = 0x40;
inline constexpr uint32_t DDPF_ZBUFFER = 0x400;

struct DdPixelFormat {
  uint32_t flags = 0;    // DDPF_ bits
  int bitCount = 0;      // storage bits per pixel (depth bits of a Z-buffer)
  uint32_t redMask = 0;  // RGB layouts
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t alphaMask = 0;
  bool operator==(const DdPixelFormat&) const = default;
};

// The layout of a display depth: 8 palettized, 15 (5-5-5), 16 (5-6-5), 24
// and 32; bitCount 0 for any other.
DdPixelFormat ddFormatForDepth(int depth);

// Bit-depth flags (one bit per depth).
inline constexpr uint32_t DDBD_1 = 0x4000;
inline constexpr uint32_t DDBD_2 = 0x2000;
inline constexpr uint32_t DDBD_4 = 0x1000;
inline constexpr uint32_t DDBD_8 = 0x800;
inline constexpr uint32_t DDBD_16 = 0x400;
inline constexpr uint32_t DDBD_24 = 0x200;
inline constexpr uint32_t DDBD_32 = 0x100;

// Driver caps.
inline constexpr uint32_t DDCAPS_3D = 0x1;
inline constexpr uint32_t DDCAPS_BLT = 0x40;
inline constexpr uint32_t DDCAPS_BLTCOLORFILL = 0x04000000;
inline constexpr uint32_t DDCAPS_BLTDEPTHFILL = 0x10000000;
inline constexpr uint32_t DDCAPS_COLORKEY = 0x00400000;
inline constexpr uint32_t DDCAPS_PALETTE = 0x00008000;
inline constexpr uint32_t DDCAPS_NOHARDWARE = 0x02000000;
inline constexpr uint32_t DDCAPS_BANKSWITCHED = 0x08000000;

// Colour-key caps.
inline constexpr uint32_t DDCKEYCAPS_DESTBLT = 0x1;
inline constexpr uint32_t DDCKEYCAPS_SRCBLT = 0x200;

// Colour models of a Direct3D device.
inline constexpr uint32_t D3DCOLOR_MONO = 1;
inline constexpr uint32_t D3DCOLOR_RGB = 2;

// Triangle texture caps.
inline constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
inline constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x4;
inline constexpr uint32_t D3DPTEXTURECAPS_TRANSPARENCY = 0x8;

// One Direct3D device of a driver, as data for the Direct3D stand-in.
struct D3dDeviceProfile {
  std::string name;
  std::string description;
  DdGuid guid;
  bool hardware = false;
  uint32_t colorModel = D3DCOLOR_RGB;
  uint32_t renderBitDepths = 0;   // DDBD_ bits of the targets it renders to
  uint32_t zBufferBitDepths = 0;  // DDBD_ bits; 0 = no Z-buffer
  uint32_t textureCaps = 0;
  bool tableFog = false;
  bool bilinearFilter = false;
  std::vector<DdPixelFormat> textureFormats;
};

struct DdProfileMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 15 is a 16-bit mode of 5-5-5 layout
  bool modeX = false;
  // The pitch the enumeration reports; -1 reports the row size surfaces
  // of the mode have.
  int reportedPitch = -1;
  // A layout other than the depth's usual one (bitCount 0: the usual one).
  DdPixelFormat format{};
};

struct DriverProfile {
  std::string name;
  std::string description;
  std::optional<DdGuid> guid;  // none for the primary display driver
  uint32_t caps = 0;           // DDCAPS_ bits of the hardware
  uint32_t zBufferBitDepths = 0;
  uint32_t videoMemory = 0;  // bytes
  std::vector<DdProfileMode> modes;
  // The first device is the one every enumeration reports first (the
  // client passes over it).
  std::vector<D3dDeviceProfile> devices;
  uint32_t colorKeyCaps = DDCKEYCAPS_DESTBLT | DDCKEYCAPS_SRCBLT;  // DDCKEYCAPS_ bits
};

// A board that renders OpenGL full screen in place of the display.
struct GlBoardMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int pages = 0;
};
struct GlBoardProfile {
  std::string name;
  std::vector<GlBoardMode> modes;
};

struct AdapterProfile {
  std::string name;
  std::vector<DriverProfile> drivers;
};

// The OpenGL board of the profile in use, or null.
const GlBoardProfile* adapterGlBoard();
// Whether the profile's OpenGL contexts are hardware rendered.
bool adapterAcceleratedGl();

// Selects a profile by name; false (and the default selected) for a name
// not in the table.
bool selectAdapterProfile(std::string_view name);
// The profile in use; on first use chosen by VORANTIS_ADAPTER.
const AdapterProfile& adapterProfile();
// Selects a profile made by a test (kept until the next selection). Objects
// of the DirectDraw stand-in must not outlive the profile they were made on.
void installAdapterProfile(AdapterProfile profile);
// Forgets the selection; the next use reads VORANTIS_ADAPTER again.
void resetAdapterProfile();
std::vector<std::string> adapterProfileNames();

}  // namespace platform
