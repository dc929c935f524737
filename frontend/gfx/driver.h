// The driver table, driver headers, the 87 library modes and detection.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/types.h"

inline constexpr int32_t ZVG_NUM_DRIVERS = 35;
inline constexpr int32_t ZVG_NUM_MODES = 87;  // 0..85 and the desktop pseudo-mode
inline constexpr int32_t ZVG_MODE_RESTORE_DESKTOP = 86;
inline constexpr uint8_t ZVG_NO_DRIVER = 255;
inline constexpr char ZVG_DRIVER_MAGIC[] = "ZivoVezir Driver:";

// Driver numbers (rows of the driver table).
enum : int32_t {
  ZVG_DRV_PACK1,
  ZVG_DRV_PACK4,
  ZVG_DRV_PACK8,
  ZVG_DRV_PACK16,
  ZVG_DRV_PACK24,
  ZVG_DRV_PACK32,
  ZVG_DRV_VGA4,
  ZVG_DRV_VGAX,
  ZVG_DRV_VGA8,
  ZVG_DRV_SVGA4,
  ZVG_DRV_SVGA8,
  ZVG_DRV_SVGA16,
  ZVG_DRV_SVGA24,
  ZVG_DRV_SVGA32,
  ZVG_DRV_FDIB8,
  ZVG_DRV_FDIB16,
  ZVG_DRV_FDIB24,
  ZVG_DRV_FDIB32,
  ZVG_DRV_DDRAW8,
  ZVG_DRV_DDRAW16,
  ZVG_DRV_DDRAW24,
  ZVG_DRV_DDRAW32,
  ZVG_DRV_LINEAR8,
  ZVG_DRV_LINEAR16,
  ZVG_DRV_LINEAR24,
  ZVG_DRV_LINEAR32,
  ZVG_DRV_ACCEL8,
  ZVG_DRV_ACCEL16,
  ZVG_DRV_ACCEL24,
  ZVG_DRV_ACCEL32,
  ZVG_DRV_OPENGL,
  ZVG_DRV_FSOGL8,
  ZVG_DRV_FSOGL16,
  ZVG_DRV_FSOGL24,
  ZVG_DRV_FSOGL32,
};

// Driver classes.
enum : int32_t {
  ZVG_CLASS_NONE = 0,
  ZVG_CLASS_VGA = 1,
  ZVG_CLASS_FULLDIB = 2,
  ZVG_CLASS_LINEAR = 3,
  ZVG_CLASS_VBEAF = 4,
  ZVG_CLASS_ACCEL = 5,
  ZVG_CLASS_DDRAW = 6,
  ZVG_CLASS_DDRAW_ACCEL = 7,
  ZVG_CLASS_DDRAW_3D = 8,
  ZVG_CLASS_OPENGL = 9,
  ZVG_CLASS_OPENGL_MINI = 10,
  ZVG_CLASS_OPENGL_FS = 11,
};

struct ZVGDC;

struct ZVGModeRow {
  uint8_t driver;  // ZVG_NO_DRIVER when no driver offers the mode
  uint8_t pages;
  uint32_t flags;
};

// Detect entry: (driver number, preferred class, driver class in/out,
// suggested mode in/out, mode table); nonzero when the driver added a mode.
using ZVGDetectFn = int32_t (*)(int32_t driverId, int32_t preferredClass, int32_t* driverClass,
                                int32_t* suggestedMode, ZVGModeRow* modes);
// Init entry: fills the device fields, device record and render vector.
using ZVGInitFn = int32_t (*)(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window,
                              int32_t virtualX, int32_t virtualY, int32_t numBuffers, int32_t flag,
                              int32_t refreshRate);

struct ZVGDriverHeader {
  char magic[18];
  char fileName[13];
  char name[13];
  char banner[95];
  uint8_t majorVersion;
  uint8_t minorVersion;
  uint8_t driverType;
  ZVGDetectFn detect;  // null for drivers that are never detected
  ZVGInitFn init;
};

// The banner every compiled-in driver carries.
inline constexpr char ZVG_DRIVER_BANNER[95] =
    "\r\n\r\nVersion 2.0 - Dec 24 1997\r\nVorantis graphics library display driver\r\n";

struct ZVGDriverEntry {
  char name[13];
  uint32_t registered;
  const ZVGDriverHeader* header;
};

// Builds a header of this library's format (constant initialisers of drivers).
constexpr ZVGDriverHeader ZVG_makeDriverHeader(const char* fileName, uint8_t driverType,
                                               ZVGDetectFn detect, ZVGInitFn init) {
  ZVGDriverHeader h{};
  for (size_t i = 0; i < sizeof h.magic; i++) h.magic[i] = ZVG_DRIVER_MAGIC[i];
  for (size_t i = 0; i < sizeof h.fileName - 1 && fileName[i]; i++) {
    h.fileName[i] = fileName[i];
    h.name[i] = fileName[i];
  }
  for (size_t i = 0; i < sizeof h.banner; i++) h.banner[i] = ZVG_DRIVER_BANNER[i];
  h.majorVersion = 2;
  h.minorVersion = 0;
  h.driverType = driverType;
  h.detect = detect;
  h.init = init;
  return h;
}

int32_t ZVG_registerDriver(const char* name, const ZVGDriverHeader* header);
void ZVG_unregisterAllDrivers();
const ZVGDriverEntry* ZVG_driverTable();
const ZVGModeRow* ZVG_modeTable();

void ZVG_detectGraph(int32_t* driver, int32_t* mode);
const uint8_t* ZVG_availableModes();
int32_t ZVG_modePages(int32_t mode);
uint32_t ZVG_modeFlags(int32_t mode);
bool ZVG_modeResolution(int32_t mode, int32_t* width, int32_t* height, int32_t* bits);
const char* ZVG_modeDriverName(int32_t mode);
// The header of the driver that offers a mode, or null.
const ZVGDriverHeader* ZVG_modeDriverHeader(int32_t mode);
// The header registered in a row of the driver table, or null.
const ZVGDriverHeader* ZVG_driverHeader(int32_t driverId);

// Resets the mode table and the available-mode list to "nothing detected".
void ZVG_resetModeTable();
