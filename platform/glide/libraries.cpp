// Registration of the two libraries: the working entry points, and for
// every other name of a list a stub that reports itself once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/glide/entry_points.h"
#include "platform/glide/glide.h"
#include "platform/os/system.h"

namespace platform::glide {

namespace {

// A separate instantiation per index gives every missing name its own function address, so each
// stub reports the exact name it was bound to.
template <const auto& Names, size_t I>
void stub() {
  reportNotSupported(std::string(Names[I]).c_str());
}

template <const auto& Names, size_t... I>
std::vector<LibraryExport> withStubs(std::vector<LibraryExport> exports,
                                     std::index_sequence<I...>) {
  // Linear search over the real exports; it runs once per listed name, so registration costs list
  // size times export count comparisons.
  auto has = [&](std::string_view name) {
    for (const LibraryExport& e : exports)
      if (e.name == name) return true;
    return false;
  };
  std::vector<LibraryExport> all;
  ((has(Names[I]) ? void() : all.push_back({std::string(Names[I]), &stub<Names, I>})), ...);
  // Real exports are appended after the stubs, including any whose name is not in the list.
  for (LibraryExport& e : exports) all.push_back(std::move(e));
  return all;
}

}  // namespace

Device& device3() {
  // A function-local static is built on first use and lives for the rest of the program;
  // resetGlide shuts it down but never destroys it.
  static Device device(3);
  return device;
}
Device& device2() {
  static Device device(2);
  return device;
}

void fogGenerateExp2(uint8_t* table, float density) {
  if (!table) return;
  // Fog amount at each entry's w: 1 - e^-(density w)^2.
  for (int i = 0; i < raster3d::kFogLookupEntries; ++i) {
    const double dw = double(density) * raster3d::fogLookupW(i);
    const double f = 1.0 - std::exp(-dw * dw);
    // Overflow to infinity or NaN yields 255 (full fog); otherwise f is clamped to [0,1] and
    // rounded, e.g. density 0 gives f 0 and entry 0.
    table[i] = uint8_t(std::lround(std::isfinite(f) ? std::clamp(f, 0.0, 1.0) * 255.0 : 255.0));
  }
}

float fogTableIndexToW(int32_t index) {
  // Out-of-range indices are clamped to the table's ends, e.g. -5 reads entry 0.
  return raster3d::fogLookupW(std::clamp(index, 0, raster3d::kFogLookupEntries - 1));
}

// Each library is registered or unregistered independently, so calling this again switches the set
// that is offered.
void registerGlideLibraries(bool glide3, bool glide2) {
  if (glide3)
    registerLibrary(
        kGlide3File,
        withStubs<kGlide3Names>(glide3Exports(), std::make_index_sequence<kGlide3Names.size()>()));
  else
    unregisterLibrary(kGlide3File);
  if (glide2)
    registerLibrary(
        kGlide2File,
        withStubs<kGlide2Names>(glide2Exports(), std::make_index_sequence<kGlide2Names.size()>()));
  else
    unregisterLibrary(kGlide2File);
}

void registerGlideLibraries() {
  // An unset variable means both libraries.
  const std::string which = getEnv("VORANTIS_GLIDE").value_or("both");
  if (which == "3") return registerGlideLibraries(true, false);
  if (which == "2") return registerGlideLibraries(false, true);
  if (which == "none") return registerGlideLibraries(false, false);
  if (which != "both")
    std::fprintf(stderr, "VORANTIS_GLIDE=%s: expected both, 3, 2 or none; offering both\n",
                 which.c_str());
  registerGlideLibraries(true, true);
}

GlideFrame glideFrame(int version) {
  // Any version other than 2 selects the newer device.
  Device& d = version == 2 ? device2() : device3();
  if (!d.isOpen()) return {};
  return {d.width(), d.height(), d.pixels()};
}

void resetGlide() {
  device3().shutdown();
  device2().shutdown();
  // Forgetting reports lets every stub and unsupported path log again after a reset.
  forgetReports();
  // The texture memory size returns to the default; it takes effect at the next grGlideInit.
  setGlideTextureMemory(kDefaultTextureMemory);
}

}  // namespace platform::glide
