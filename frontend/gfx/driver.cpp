/*
 * Holds the driver table, the mode table and the list of available modes, and ties registered
 * driver headers to the modes they offer. Drivers are registered by file name first;
 * ZVG_detectGraph then clears the mode table and lets the detect entry of each registered driver
 * claim modes in it. The available-mode list is rebuilt from that table, so it only reflects the
 * last detection. Mode geometry comes from fixed tables keyed by mode number, whichever driver
 * offers the mode.
 */
#include "frontend/gfx/driver.h"

#include <array>
#include <cstring>

#include "frontend/gfx/startup.h"

namespace {

// Rows follow the driver-number enum, and each name must fit the 13-byte name field with its
// terminator.
constexpr const char* kDriverNames[ZVG_NUM_DRIVERS] = {
    "PACK1.DRV",    "PACK4.DRV",    "PACK8.DRV",   "PACK16.DRV",  "PACK24.DRV",  "PACK32.DRV",
    "VGA4.DRV",     "VGAX.DRV",     "VGA8.DRV",    "SVGA4.DRV",   "SVGA8.DRV",   "SVGA16.DRV",
    "SVGA24.DRV",   "SVGA32.DRV",   "FDIB8.DRV",   "FDIB16.DRV",  "FDIB24.DRV",  "FDIB32.DRV",
    "DDRAW8.DRV",   "DDRAW16.DRV",  "DDRAW24.DRV", "DDRAW32.DRV", "LINEAR8.DRV", "LINEAR16.DRV",
    "LINEAR24.DRV", "LINEAR32.DRV", "ACCEL8.DRV",  "ACCEL16.DRV", "ACCEL24.DRV", "ACCEL32.DRV",
    "OPENGL.DRV",   "FSOGL8.DRV",   "FSOGL16.DRV", "FSOGL24.DRV", "FSOGL32.DRV",
};

constexpr std::array<ZVGDriverEntry, ZVG_NUM_DRIVERS> makeDriverTable() {
  std::array<ZVGDriverEntry, ZVG_NUM_DRIVERS> table{};
  for (int32_t i = 0; i < ZVG_NUM_DRIVERS; i++) {
    // The table starts zeroed, so copying the characters alone leaves each name terminated.
    for (int32_t c = 0; kDriverNames[i][c] != 0; c++) table[i].name[c] = kDriverNames[i][c];
  }
  return table;
}

constexpr std::array<ZVGModeRow, ZVG_NUM_MODES> makeModeTable() {
  std::array<ZVGModeRow, ZVG_NUM_MODES> table{};
  for (auto& row : table) row = {ZVG_NO_DRIVER, 0, 0};
  return table;
}

std::array<ZVGDriverEntry, ZVG_NUM_DRIVERS> gDrivers = makeDriverTable();
std::array<ZVGModeRow, ZVG_NUM_MODES> gModes = makeModeTable();
// Mode numbers found by the last detection, ended by ZVG_NO_DRIVER; the extra byte leaves room for
// the end mark when every mode is offered.
uint8_t gAvailable[ZVG_NUM_MODES + 1] = {ZVG_NO_DRIVER};

struct Resolution {
  int16_t width, height;
};
constexpr Resolution kSvgaResolutions[15] = {
    {320, 200},  {320, 240},  {320, 400},  {320, 480},   {400, 300},
    {512, 384},  {640, 350},  {640, 400},  {640, 480},   {800, 600},
    {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200},
};
constexpr Resolution k4BitResolutions[6] = {{320, 200}, {640, 200}, {640, 350},
                                            {640, 400}, {640, 480}, {800, 600}};
// The VGA drivers give 320x200 standard VGA as mode 6 and mode X at
// 320x200, 320x240, 320x400 and 320x480 as 7..10.
constexpr Resolution kVgaResolutions[5] = {
    {320, 200}, {320, 200}, {320, 240}, {320, 400}, {320, 480}};
constexpr int32_t kSvgaDepths[5] = {8, 15, 16, 24, 32};

}  // namespace

int32_t ZVG_registerDriver(const char* name, const ZVGDriverHeader* header) {
  // The result is set first so each early return leaves the invalid-name result.
  ZVG_setResult(ZVG_RESULT_INVALID_DRIVER_NAME);
  if (!name) return ZVG_RESULT_INVALID_DRIVER_NAME;
  ZVGDriverEntry* row = nullptr;
  for (auto& entry : gDrivers) {
    // A name matches a row only when it equals the row name and is shorter than the 13-byte field.
    if (std::strncmp(entry.name, name, sizeof entry.name) == 0 &&
        std::strlen(name) < sizeof entry.name) {
      row = &entry;
      break;
    }
  }
  if (!row) return ZVG_RESULT_INVALID_DRIVER_NAME;
  int32_t result;
  // The header must carry the magic text with its terminator and name the same file as the row,
  // and only version 2.0 is taken; registering a row again replaces its header.
  if (!header || std::memcmp(header->magic, ZVG_DRIVER_MAGIC, sizeof header->magic) != 0 ||
      std::strncmp(header->fileName, row->name, sizeof header->fileName) != 0) {
    result = ZVG_RESULT_DRIVER_CORRUPT;
  } else if (header->majorVersion != 2 || header->minorVersion != 0) {
    result = ZVG_RESULT_DRIVER_VERSION;
  } else {
    row->registered = 1;
    row->header = header;
    result = ZVG_RESULT_OK;
  }
  ZVG_setResult(result);
  return result;
}

void ZVG_unregisterAllDrivers() {
  for (auto& entry : gDrivers) {
    entry.registered = 0;
    entry.header = nullptr;
  }
}

const ZVGDriverEntry* ZVG_driverTable() {
  return gDrivers.data();
}
const ZVGModeRow* ZVG_modeTable() {
  return gModes.data();
}

const ZVGDriverHeader* ZVG_driverHeader(int32_t driverId) {
  if (driverId < 0 || driverId >= ZVG_NUM_DRIVERS) return nullptr;
  return gDrivers[driverId].header;
}

void ZVG_resetModeTable() {
  for (auto& row : gModes) row = {ZVG_NO_DRIVER, 0, 0};
  gAvailable[0] = ZVG_NO_DRIVER;
}

void ZVG_detectGraph(int32_t* driver, int32_t* mode) {
  ZVG_resetModeTable();
  // -1 asks for no preferred class and reaches the detect entries as 255.
  int32_t preferred = *driver == -1 ? 255 : *driver;
  int32_t suggested = -1;
  bool found = false;
  for (int32_t id = 0; id < ZVG_NUM_DRIVERS; id++) {
    const ZVGDriverHeader* h = gDrivers[id].header;
    // Every registered driver with a detect entry is asked, even after one has succeeded, so later
    // drivers can claim modes too; each may update the driver class and the suggested mode.
    if (h && h->detect && h->detect(id, preferred, driver, &suggested, gModes.data())) found = true;
  }
  // With no mode claimed, driver becomes 0, the available list stays empty from the reset and mode
  // is left as given.
  if (!found) {
    *driver = 0;
    return;
  }
  int32_t n = 0;
  for (int32_t m = 0; m < ZVG_NUM_MODES; m++) {
    if (gModes[m].driver != ZVG_NO_DRIVER) gAvailable[n++] = static_cast<uint8_t>(m);
  }
  gAvailable[n] = ZVG_NO_DRIVER;
  // A mode given by the caller is kept; only -1 takes the suggestion, which stays -1 when no
  // driver gave one.
  if (*mode == -1) *mode = suggested;
}

const uint8_t* ZVG_availableModes() {
  return gAvailable;
}

int32_t ZVG_modePages(int32_t mode) {
  if (mode < 0 || mode >= ZVG_NUM_MODES) return -1;
  return gModes[mode].pages;
}

uint32_t ZVG_modeFlags(int32_t mode) {
  if (mode < 0 || mode >= ZVG_NUM_MODES) return 0;
  return gModes[mode].flags;
}

bool ZVG_modeResolution(int32_t mode, int32_t* width, int32_t* height, int32_t* bits) {
  Resolution res;
  int32_t depth;
  // Modes 0..5 are 4-bit, 6..10 VGA 8-bit, and 11..85 run through the 15 SVGA sizes for each of
  // the five depths; the desktop pseudo-mode has no geometry.
  if (mode < 0 || mode >= ZVG_MODE_RESTORE_DESKTOP) return false;
  if (mode < 6) {
    res = k4BitResolutions[mode];
    depth = 4;
  } else if (mode < 11) {
    res = kVgaResolutions[mode - 6];
    depth = 8;
  } else {
    // Mode 35: 24 % 15 = 9 gives 800x600 and 24 / 15 = 1 gives 15 bits; mode 85 ends at 1600x1200
    // in 32 bits.
    res = kSvgaResolutions[(mode - 11) % 15];
    depth = kSvgaDepths[(mode - 11) / 15];
  }
  if (width) *width = res.width;
  if (height) *height = res.height;
  if (bits) *bits = depth;
  return true;
}

const ZVGDriverHeader* ZVG_modeDriverHeader(int32_t mode) {
  if (mode < 0 || mode >= ZVG_NUM_MODES) return nullptr;
  uint8_t id = gModes[mode].driver;
  // ZVG_NO_DRIVER, like any number past the table, gives null.
  if (id >= ZVG_NUM_DRIVERS) return nullptr;
  return gDrivers[id].header;
}

const char* ZVG_modeDriverName(int32_t mode) {
  const ZVGDriverHeader* h = ZVG_modeDriverHeader(mode);
  // Modes no registered driver offers get a fixed message instead of a driver name.
  return h ? h->name : "Invalid graphics mode";
}
