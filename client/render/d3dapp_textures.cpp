/*
 * Finds raw PPM pictures along a search path and turns them into device textures of the current
 * texture format. The search path is built once, from the D3DPATH environment variable or else the
 * registry's D3D Path value, and opening a file tries the bare name before each directory.
 * LoadPpmTexture parses a file into a system-memory surface of a given format, writing its pixels
 * and, for indexed formats, a palette. D3DAppLoadTextureSurface then builds a device-side surface
 * from that source's description and loads the pixels across. The file list, the per-index
 * surfaces and the count kept by the last full load are shared file state; D3DAppLoadAllTextures
 * loads the textures first and then fetches their handles, and a failure in either step releases
 * every entry.
 */
#include "client/render/d3dapp_textures.h"

#include <cstring>

#include "client/render/d3dapp_ddraw.h"
#include "client/render/d3dapp_device.h"
#include "client/render/d3dapp_error_text.h"
#include "client/render/ppm_image.h"
#include "platform/os/registry.h"
#include "platform/os/system.h"

using namespace platform;

namespace {

// At most this many directories are kept; a longer path list is cut off at this count.
constexpr size_t kMaxSearchDirs = 25;

std::vector<std::string> gSearchPath;
bool gSearchPathBuilt = false;

struct TextureEntry {
  DdSurface surface = DdSurface::none;
};
// gEntries[i] holds the surface for gTextureFiles[i]; gLoadedCount is how many entries the last
// full load kept.
std::vector<std::string> gTextureFiles;
TextureEntry gEntries[D3DAPP_MAXTEXTURES];
int gLoadedCount = 0;

// Appends each ';'-separated piece of text to gSearchPath, empty pieces included, until the cap is
// reached. For "a;b" the first find gives end 1 and pushes "a"; the second find returns npos, so
// substr(2, npos) pushes "b" and the loop stops.
void splitPath(const std::string& text) {
  size_t start = 0;
  while (gSearchPath.size() < kMaxSearchDirs) {
    const size_t end = text.find(';', start);
    gSearchPath.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// Returns the driver record at d3dappi.CurrDriver, or an all-default record (not hardware, no
// textures) when the index lies outside the driver table.
const D3DAppD3DDriver& currentDriver() {
  static const D3DAppD3DDriver kNone{};
  const int32_t i = d3dappi.CurrDriver;
  return i >= 0 && i < D3DAPP_MAXD3DDRIVERS ? d3dappi.Driver[i] : kNone;
}

const char* errorText(DdResult result) {
  return D3DAppErrorText(result);
}

// Writes the picture into the locked surface row by row, stepping by the lock's pitch rather than
// by the width. Indexed formats get palette indices from PpmPalettize (256 or 16 colours); other
// formats pack each RGB triple through the format's colour masks. Returns false only for a
// non-indexed bit count other than 8, 16 or 32, and does so before touching any pixel.
bool writePixels(const PpmImage& image, const DdSurfaceDesc& locked,
                 const DdPixelFormat& format) {
  const bool indexed8 = (format.flags & DDPF_PALETTEINDEXED8) != 0;
  const bool indexed4 = (format.flags & DDPF_PALETTEINDEXED4) != 0;
  uint8_t* base = locked.surface;
  if (indexed8 || indexed4) {
    std::vector<uint32_t> colours;
    const std::vector<uint8_t> indices = PpmPalettize(image, indexed8 ? 256 : 16, colours);
    for (int32_t y = 0; y < image.height; ++y) {
      uint8_t* row = base + static_cast<ptrdiff_t>(y) * locked.pitch;
      for (int32_t x = 0; x < image.width; ++x) {
        const uint8_t index = indices[static_cast<size_t>(y) * image.width + x];
        if (indexed8) {
          row[x] = index;
        } else if ((x & 1) == 0) {
          // Four-bit pixels share bytes: an even x fills the low nibble of byte x/2 and keeps the
          // high nibble, so x 4 writes the low half of byte 2.
          row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (index & 0x0F));
        } else {
          // An odd x fills the high nibble of the same byte, so x 5 completes byte 2.
          row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | (index << 4));
        }
      }
    }
    return true;
  }
  if (format.bitCount != 8 && format.bitCount != 16 && format.bitCount != 32) return false;
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = base + static_cast<ptrdiff_t>(y) * locked.pitch;
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      const uint32_t pixel =
          PpmPackPixel(p[0], p[1], p[2], format.redMask, format.greenMask, format.blueMask);
      if (format.bitCount == 8) {
        row[x] = static_cast<uint8_t>(pixel);
      } else if (format.bitCount == 16) {
        // Only the low 16 bits of the packed pixel are stored.
        const uint16_t v = static_cast<uint16_t>(pixel);
        std::memcpy(row + x * 2, &v, 2);
      } else {
        std::memcpy(row + x * 4, &pixel, 4);
      }
    }
  }
  return true;
}

}  // namespace

// Builds gSearchPath once; later calls return at once until D3DAppFreeSearchPath clears the flag.
// The flag is set before any lookup, so a missing variable or registry value leaves an empty path
// that is not looked up again.
void D3DAppFindFile() {
  if (gSearchPathBuilt) return;
  gSearchPath.clear();
  gSearchPathBuilt = true;
  // When the environment variable is set, it wins and the registry is not read.
  if (const auto path = getEnv("D3DPATH")) {
    splitPath(*path);
    return;
  }
  const auto key = RegistryKey::open(RegistryRoot::LocalMachine, "Software\\Microsoft\\Direct3D");
  if (!key) return;
  RegistryValue value;
  // Reads at most 512 bytes of the value, and only string types are accepted.
  if (key->query("D3D Path", &value, 512) != RegistryResult::Success) return;
  if (value.type != kRegSz && value.type != kRegExpandSz) return;
  std::string text(value.data.begin(), value.data.end());
  // The text is cut at its first NUL before splitting, so a stored terminator does not become part
  // of the last directory.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  splitPath(text);
}

const std::vector<std::string>& D3DAppSearchPath() {
  return gSearchPath;
}

void D3DAppFreeSearchPath() {
  gSearchPath.clear();
  gSearchPathBuilt = false;
}

// Tries the name as given, then each search directory joined to it with a backslash, and stops at
// the first that opens. If none opens, the result is an unopened file.
File D3DAppOpenFile(const char* name, const char* mode) {
  D3DAppFindFile();
  File file = File::open(name, mode);
  for (size_t i = 0; !file && i < gSearchPath.size(); ++i) {
    file = File::open(gSearchPath[i] + "\\" + name, mode);
  }
  return file;
}

// Reads the whole file, parses it, creates a surface of the given format sized to the picture with
// caps plus DDSCAPS_TEXTURE, and locks it to write the pixels. Indexed formats then get a palette
// attached. Each failure releases whatever was made so far, sets the error store and returns none.
DdSurface LoadPpmTexture(DirectDraw dd, const char* name, const DdSurfaceDesc& format,
                         uint32_t caps) {
  File file = D3DAppOpenFile(name, "rb");
  if (!file) {
    D3DAppSetError("Cannot find %s.\n", name);
    return DdSurface::none;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  // The largest picture and its header.
  constexpr size_t kMaxBytes = static_cast<size_t>(kPpmMaxSide) * kPpmMaxSide * 3 + 4096;
  // Reading stops at end of file or once the buffer has grown past kMaxBytes, so the buffer never
  // grows more than one chunk beyond the largest picture. The parser then decides whether the
  // bytes hold a picture.
  for (size_t got; (got = file.read(chunk, sizeof chunk)) > 0 && bytes.size() <= kMaxBytes;) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  file.close();
  PpmImage image;
  if (ParsePpm(bytes, image) != PpmResult::Ok) {
    D3DAppSetError("Could not load or parse PPM header in %s.\n", name);
    return DdSurface::none;
  }
  const DdPixelFormat& pf = format.pixelFormat;
  const bool indexed8 = (pf.flags & DDPF_PALETTEINDEXED8) != 0;
  const bool indexed4 = (pf.flags & DDPF_PALETTEINDEXED4) != 0;
  // The copy keeps the caller's pixel format. Flags, size and caps are then set for a new texture,
  // and the memory pointer is cleared so the library allocates the memory itself.
  DdSurfaceDesc desc = format;
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.width = image.width;
  desc.height = image.height;
  desc.caps = caps | DDSCAPS_TEXTURE;
  desc.surface = nullptr;
  DdSurface surface = DdSurface::none;
  DdResult r = ddCreateSurface(dd, desc, surface);
  if (ddFailed(r)) {
    D3DAppSetError("CreateSurface for texture failed (loadtex).\n%s", errorText(r));
    return DdSurface::none;
  }
  DdSurfaceDesc locked;
  r = surfaceLock(surface, nullptr, locked, DDLOCK_WAIT);
  if (ddFailed(r)) {
    surfaceRelease(surface);
    D3DAppSetError("Lock failed while loading surface (loadtex).\n%s", errorText(r));
    return DdSurface::none;
  }
  if (!writePixels(image, locked, pf)) {
    surfaceUnlock(surface);
    surfaceRelease(surface);
    D3DAppSetError("Unknown pixel format (loadtex).");
    return DdSurface::none;
  }
  surfaceUnlock(surface);
  // The colours come from a second PpmPalettize of the same picture. Each colour unpacks as red
  // from bits 16-23, green from bits 8-15 and blue from bits 0-7. Entries past the returned
  // colours are black with flag 0x80.
  if (indexed8 || indexed4) {
    std::vector<uint32_t> colours;
    PpmPalettize(image, indexed8 ? 256 : 16, colours);
    std::vector<DdPaletteEntry> entries(indexed8 ? 256 : 16);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i < colours.size()) {
        entries[i] = {static_cast<uint8_t>(colours[i] >> 16), static_cast<uint8_t>(colours[i] >> 8),
                      static_cast<uint8_t>(colours[i]), 0};
      } else {
        entries[i] = {0, 0, 0, 0x80};
      }
    }
    DdPalette palette = DdPalette::none;
    r = ddCreatePalette(dd, indexed8 ? (DDPCAPS_8BIT | DDPCAPS_ALLOW256) : DDPCAPS_4BIT, entries,
                        palette);
    if (ddFailed(r)) {
      surfaceRelease(surface);
      D3DAppSetError("Create palette failed while loading surface (loadtex).\n%s", errorText(r));
      return DdSurface::none;
    }
    r = surfaceSetPalette(surface, palette);
    // The palette is released right after being set, whether or not setting it worked.
    paletteRelease(palette);
    if (ddFailed(r)) {
      surfaceRelease(surface);
      D3DAppSetError("SetPalette failed while loading surface (loadtex).\n%s", errorText(r));
      return DdSurface::none;
    }
  }
  return surface;
}

// Releases the surfaces of the old list before replacing it, so no surface outlives its file name.
// Names past D3DAPP_MAXTEXTURES are dropped, and NumTextures mirrors the count that is kept.
void D3DAppSetTextureFiles(const std::vector<std::string>& names) {
  D3DAppReleaseAllTextures();
  gTextureFiles = names;
  if (gTextureFiles.size() > static_cast<size_t>(D3DAPP_MAXTEXTURES))
    gTextureFiles.resize(D3DAPP_MAXTEXTURES);
  d3dappd.NumTextures = static_cast<int32_t>(gTextureFiles.size());
}

int D3DAppTextureCount() {
  return static_cast<int>(gTextureFiles.size());
}

// Gives none for an index outside the list or for an entry not yet loaded.
DdSurface D3DAppTextureSurface(int index) {
  if (index < 0 || index >= D3DAppTextureCount()) return DdSurface::none;
  return gEntries[index].surface;
}

// Loads one file in two steps: first a system-memory source in the current texture format, then a
// destination built from the source's description with texture and allocate-on-load caps, filled
// by surfaceLoadTexture. Any old surface at the index is released first, and software drivers also
// get a system-memory destination. inVideoMemory, when given, reports whether the loaded surface
// sits in video memory.
bool D3DAppLoadTextureSurface(int index, bool* inVideoMemory) {
  if (index < 0 || index >= D3DAppTextureCount()) return false;
  TextureEntry& entry = gEntries[index];
  if (entry.surface != DdSurface::none) {
    surfaceRelease(entry.surface);
    entry.surface = DdSurface::none;
  }
  const int format = D3DAppCurrentTextureFormat();
  if (format < 0) {
    D3DAppSetError("Could not load or parse PPM header in %s.\n", gTextureFiles[index].c_str());
    return false;
  }
  const DdSurfaceDesc& fmt = d3dappd.TextureFormat[format].ddsd;
  const DdSurface source =
      LoadPpmTexture(d3dappi.lpDD, gTextureFiles[index].c_str(), fmt, DDSCAPS_SYSTEMMEMORY);
  if (source == DdSurface::none) return false;
  DdSurfaceDesc desc;
  DdResult r = surfaceGetDesc(source, desc);
  if (ddFailed(r)) {
    surfaceRelease(source);
    D3DAppSetError("Could not get the surface description of the source texture.\n%s",
                   errorText(r));
    return false;
  }
  desc.caps = DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD;
  if (!currentDriver().bIsHardware) desc.caps |= DDSCAPS_SYSTEMMEMORY;
  // The pointer and pitch describe the source's memory, so they are cleared from the description
  // before it is used to make the new surface.
  desc.surface = nullptr;
  desc.flags &= ~DDSD_LPSURFACE;
  desc.flags &= ~DDSD_PITCH;
  r = ddCreateSurface(d3dappi.lpDD, desc, entry.surface);
  if (ddFailed(r)) {
    surfaceRelease(source);
    entry.surface = DdSurface::none;
    D3DAppSetError("Could not create the destination texture surface.\n%s", errorText(r));
    return false;
  }
  const uint32_t pfFlags = desc.pixelFormat.flags;
  // An indexed destination gets a palette attached before the load, starting from all-zero
  // entries.
  if ((pfFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0) {
    const bool eight = (pfFlags & DDPF_PALETTEINDEXED8) != 0;
    std::vector<DdPaletteEntry> empty(eight ? 256 : 16);
    DdPalette palette = DdPalette::none;
    r = ddCreatePalette(d3dappi.lpDD, eight ? (DDPCAPS_8BIT | DDPCAPS_ALLOW256) : DDPCAPS_4BIT,
                        empty, palette);
    if (ddFailed(r)) {
      surfaceRelease(source);
      // Failures from here on release the destination through D3DAppReleaseTexture, which also
      // zeroes both handles of the index.
      D3DAppReleaseTexture(index);
      D3DAppSetError("Failed to create a palette for the destination texture.\n%s",
                     errorText(r));
      return false;
    }
    r = surfaceSetPalette(entry.surface, palette);
    paletteRelease(palette);
    if (ddFailed(r)) {
      surfaceRelease(source);
      D3DAppReleaseTexture(index);
      D3DAppSetError("Failed to set the destination texture's palette.\n%s", errorText(r));
      return false;
    }
  }
  r = surfaceLoadTexture(entry.surface, source);
  surfaceRelease(source);
  if (ddFailed(r)) {
    D3DAppReleaseTexture(index);
    D3DAppSetError("Could not load a source texture into a destination texture.\n%s",
                   errorText(r));
    return false;
  }
  DdSurfaceDesc loaded;
  r = surfaceGetDesc(entry.surface, loaded);
  if (ddFailed(r)) {
    D3DAppReleaseTexture(index);
    D3DAppSetError("Could not get the surface description of the loaded texture surface.\n%s",
                   errorText(r));
    return false;
  }
  if (inVideoMemory != nullptr) *inVideoMemory = (loaded.caps & DDSCAPS_VIDEOMEMORY) != 0;
  return true;
}

// Refills a destination that already exists from a fresh source and keeps the surface object
// itself. Returns false if the entry was never loaded or if any step fails. Once the source
// exists, it is released on every path.
bool D3DAppReloadTextureSurface(int index) {
  if (index < 0 || index >= D3DAppTextureCount() || gEntries[index].surface == DdSurface::none)
    return false;
  const int format = D3DAppCurrentTextureFormat();
  if (format < 0) return false;
  const DdSurface source =
      LoadPpmTexture(d3dappi.lpDD, gTextureFiles[index].c_str(),
                     d3dappd.TextureFormat[format].ddsd, DDSCAPS_SYSTEMMEMORY);
  if (source == DdSurface::none) return false;
  const DdResult r = surfaceLoadTexture(gEntries[index].surface, source);
  surfaceRelease(source);
  if (ddFailed(r)) {
    D3DAppSetError("Could not load a source texture into a destination texture.\n%s",
                   errorText(r));
    return false;
  }
  return true;
}

// Asks the device for the handle of the entry's surface. OfferedTextureHandle is 0 while textures
// are disabled and the real handle otherwise; both handles are zeroed on failure.
bool D3DAppGetTextureHandle(int index) {
  if (index < 0 || index >= D3DAppTextureCount()) return false;
  D3dTextureHandle handle = 0;
  const DdResult r = textureGetHandle(gEntries[index].surface, d3dappd.lpD3DDevice, handle);
  if (ddFailed(r)) {
    d3dappd.TextureHandle[index] = 0;
    d3dappd.OfferedTextureHandle[index] = 0;
    D3DAppSetError("Could not get a handle to loaded texture %i.\n%s", index, errorText(r));
    return false;
  }
  d3dappd.TextureHandle[index] = handle;
  d3dappd.OfferedTextureHandle[index] = d3dappd.bTexturesDisabled ? 0 : handle;
  return true;
}

// Bounds are checked against the array rather than the list, so any slot can be cleared.
void D3DAppReleaseTexture(int index) {
  if (index < 0 || index >= D3DAPP_MAXTEXTURES) return;
  if (gEntries[index].surface != DdSurface::none) surfaceRelease(gEntries[index].surface);
  gEntries[index].surface = DdSurface::none;
  d3dappd.TextureHandle[index] = 0;
  d3dappd.OfferedTextureHandle[index] = 0;
}

// Only indices in the current list are released.
void D3DAppReleaseAllTextures() {
  for (int i = 0; i < D3DAppTextureCount(); ++i) D3DAppReleaseTexture(i);
}

// Loads each file in order, unless the current driver does no texturing, which counts as success
// with nothing loaded. On a hardware driver, the first texture placed outside video memory ends
// the loop: that texture is released and the earlier ones stay counted. For example, with 5 files
// where the fourth lands in system memory, gLoadedCount is 3 and handles are fetched for 0 to 2.
// Any load or handle failure releases every entry and returns false.
bool D3DAppLoadAllTextures() {
  gLoadedCount = 0;
  const D3DAppD3DDriver& driver = currentDriver();
  if (!driver.bDoesTextures) return true;
  const bool hardware = driver.bIsHardware;
  for (int i = 0; i < D3DAppTextureCount(); ++i) {
    bool inVideo = false;
    if (!D3DAppLoadTextureSurface(i, &inVideo)) {
      D3DAppReleaseAllTextures();
      return false;
    }
    // Video memory ran out: the textures loaded so far stay.
    if (hardware && !inVideo) {
      D3DAppReleaseTexture(i);
      break;
    }
    ++gLoadedCount;
  }
  for (int i = 0; i < gLoadedCount; ++i) {
    if (!D3DAppGetTextureHandle(i)) {
      D3DAppReleaseAllTextures();
      return false;
    }
  }
  return true;
}

int D3DAppLoadedTextureCount() {
  return gLoadedCount;
}
