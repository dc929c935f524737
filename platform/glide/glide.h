// The stand-in for the two 3D device libraries: each is registered with
// platform/os library loading under its file name, with every name of its
// list (glide_api.h). The entry points the client calls draw through
// platform/raster3d into a frame buffer of the device's own, which a buffer
// swap shows through platform/display; every other name logs "not
// supported" once when called.
#pragma once

#include <cstdint>
#include <span>

namespace platform::glide {

// Registers the libraries VORANTIS_GLIDE offers: "both" (the default), "3",
// "2" or "none". An unknown value is reported and taken as "both".
void registerGlideLibraries();
// Registers exactly these (and unregisters the others).
void registerGlideLibraries(bool glide3, bool glide2);

// Texture memory of each device in bytes (4 MB unless a test asks for
// less); takes effect at the next grGlideInit.
void setGlideTextureMemory(uint32_t bytes);
inline constexpr uint32_t kDefaultTextureMemory = 4u << 20;

// The frame being drawn (565 pixels, rows top first) of a version's
// device; empty when no window is open.
struct GlideFrame {
  int width = 0;
  int height = 0;
  std::span<const uint16_t> pixels;
};
GlideFrame glideFrame(int version);

// Closes both devices and forgets every report (tests).
void resetGlide();

}  // namespace platform::glide
