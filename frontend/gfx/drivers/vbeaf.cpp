/*
 * Finds, loads and checks the accelerator driver file, then sets modes and moves video memory
 * through the acceleration engine that engine() returns. VBEAF_loadDriver tries the candidate
 * paths and parses the bytes with VBEAF_parseFile. VBEAF_checkDriver then maps the driver's I/O,
 * banked and linear ranges, and the driver's initialisation service must be present. VBEAF_init
 * runs all of this once and keeps the outcome in VBEAF_ctx.detected. Every function shares the
 * single VBEAF_ctx, which holds the image, the loader status, the mapped pointers, the
 * bank-routine buffer and the pending save file. Each mode set writes new offscreen fields into
 * the image bytes, and VBEAF_restoreVideoMemory only acts on a file that VBEAF_saveVideoMemory
 * left.
 */
#include "frontend/gfx/drivers/vbeaf.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/system.h"
#include "platform/vga/accel_engine.h"

// Starts with detection untried (-1), nothing mapped and no pending save; VBEAF_reset assigns
// exactly this value again, so the two lists must stay in step with the field order of
// VBEAFContext.
VBEAFContext VBEAF_ctx = {nullptr, 0, -1, false, false, {}, nullptr, nullptr, false, {}, {}, {}, 0};

namespace {

using platform::accel::engine;

// A driver file larger than this is refused as not loadable.
constexpr int64_t kMaxFileBytes = 16 << 20;
// Appended to each directory searched by VBEAF_loadDriver, and also the name the search ends on.
constexpr char kFileName[] = "VBEAF.DRV";

// Adds a trailing backslash unless one is already there, so "d:\drv" becomes "d:\drv\" and an
// empty directory becomes "\".
std::string withBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

bool callInit(const VBEAFImage& image, uint32_t offset, uint32_t ok) {
  // Only the engine's initialisation (or its refusing twin) is a service
  // here; anything else in the field counts as absent, and a driver
  // without an initialisation cannot be used.
  const uint32_t s = image.u32(offset);
  // The engine is told which service was asked for; a number at or past kServiceEnd is reported as
  // 0.
  engine().count(s < platform::accel::kServiceEnd ? s : 0);
  return s == ok;
}

// Keeps the low 14 bits, dropping the 0x4000 linear bit and the 0x8000 keep-memory bit before a
// lookup in the mode table; for example 0xC101 becomes 0x0101.
uint16_t infoMode(int32_t mode) {
  return uint16_t(mode & 0x3FFF);
}

// True only when a driver is loaded and the 32-bit field at this table offset holds exactly the
// engine's service for that entry; callers pass the table offsets as plain numbers.
bool has(uint32_t offset) {
  return VBEAF_ctx.image && VBEAF_ctx.image->service(offset) != 0;
}

// The save's linear or banked copy of all of video memory, in 64 KB banks
// when banked.
bool transfer(platform::File& f, bool linear, bool write) {
  // The header gives total memory in KB; for example 4096 becomes 4,194,304 bytes.
  const size_t total = size_t(VBEAF_ctx.image->u32(VBEAF_OFS_TOTAL_MEMORY)) * 1024;
  if (linear) {
    if (!VBEAF_ctx.linear) return false;
    return write ? f.write(VBEAF_ctx.linear, total) == total
                 : f.read(VBEAF_ctx.linear, total) == total;
  }
  if (!VBEAF_ctx.bankedWindow || !has(636)) return false;
  // Only whole windows are copied; any remainder smaller than one window is neither saved nor
  // restored.
  const size_t banks = total / platform::accel::kWindowBytes;
  for (size_t i = 0; i < banks; i++) {
    // Each bank is selected before its window is read or written, so the same mapped window
    // reaches a different part of memory on each pass.
    engine().setBank(int32_t(i));
    const size_t n = platform::accel::kWindowBytes;
    if ((write ? f.write(VBEAF_ctx.bankedWindow, n) : f.read(VBEAF_ctx.bankedWindow, n)) != n)
      return false;
  }
  // The last bank read back reaches video memory.
  if (!write) engine().setBank(0);
  return true;
}

// Sets VBEAF_ctx.saveMode with one buffer and the mode's own resolution (-1 keeps it), then, when
// the palette entry exists, loads 256 all-zero entries starting at 0; returns false only when the
// mode set fails.
bool setSaveMode() {
  int32_t bytesPerLine = 0;
  if (!VBEAF_setVideoMode(VBEAF_ctx.saveMode, -1, -1, &bytesPerLine, 1, nullptr)) return false;
  if (has(628)) {
    const uint8_t black[256 * 4] = {};
    engine().setPalette(black, 256, 0);
  }
  return true;
}

// Writes v little-endian and silently skips a field that would run past the bytes; 0x12345678 is
// stored as 78 56 34 12.
void put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
  if (at + 4 > b.size()) return;
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}

// As a driver does at each mode set: offscreen memory is every whole line
// of video memory below the mode's buffers, in the mode's line length.
void placeOffscreen(VBEAFImage& image, int32_t bytesPerLine, int32_t bits, int32_t height,
                    int32_t buffers) {
  if (!image.offscreen || bytesPerLine <= 0) return;
  // Whole lines of memory at this pitch: 1024 KB at 1280 bytes a line gives 1,048,576 / 1280 = 819
  // lines; with height 480 and one buffer, first is 480.
  const uint64_t lines = image.u32(VBEAF_OFS_TOTAL_MEMORY) * uint64_t(1024) / uint64_t(bytesPerLine);
  const uint64_t first = uint64_t(height) * uint64_t(buffers);
  // A 15-bit pixel takes 2 bytes and the rest round up to whole bytes, so 8, 16, 24 and 32 bits
  // give 1, 2, 3 and 4.
  const int32_t pixel = bits == 15 ? 2 : (bits + 7) / 8;
  // Offscreen space is only recorded when lines remain below the buffers and total memory is under
  // 4 GB, which keeps the byte offset within 32 bits; otherwise the three offscreen fields are set
  // to 0.
  const bool room = lines > first && image.u32(VBEAF_OFS_TOTAL_MEMORY) < (1u << 22) && pixel > 0;
  // In the example the buffer ends at x 1279, the offscreen offset is 480 * 1280 = 614400, the
  // start line is 480 and the end line is 818.
  put32(image.bytes, VBEAF_OFS_BUFFER_END_X, uint32_t(bytesPerLine / std::max(pixel, 1) - 1));
  put32(image.bytes, VBEAF_OFS_OFFSCREEN_OFFSET, room ? uint32_t(first * uint64_t(bytesPerLine)) : 0);
  put32(image.bytes, VBEAF_OFS_OFFSCREEN_START_Y, room ? uint32_t(first) : 0);
  put32(image.bytes, VBEAF_OFS_OFFSCREEN_END_Y, room ? uint32_t(lines - 1) : 0);
}

}  // namespace

bool VBEAF_platformAvailable() {
  // The presence of the variable is enough, whatever its value and even when empty.
  return !platform::getEnv("ZVG_NO_FULLDIRECT").has_value();
}

// Measures by seeking to the end and then returns to the previous position; -1 when tell or the
// seek to the end fails.
int64_t VBEAF_fileSize(platform::File& file) {
  const int64_t at = file.tell();
  if (at < 0 || !file.seek(0, SEEK_END)) return -1;
  const int64_t size = file.tell();
  file.seek(at, SEEK_SET);
  return size;
}

int32_t VBEAF_status() {
  return VBEAF_ctx.status;
}

// Returns 0 on success, or else the failure status, which is also stored in VBEAF_ctx.status;
// success does not reset the status.
int32_t VBEAF_checkDriver(VBEAFImage* image) {
  if (!image || image->bytes.size() < VBEAF_HEADER_BYTES ||
      std::memcmp(image->bytes.data(), VBEAF_SIGNATURE, sizeof VBEAF_SIGNATURE) != 0) {
    return VBEAF_ctx.status = VBEAF_CORRUPTED;
  }
  if (image->version >= 0x200 &&
      !callInit(*image, VBEAF_OFS_PNP_INIT, platform::accel::kPnpInit)) {
    return VBEAF_ctx.status = VBEAF_INIT_REFUSED;
  }
  // Mapping happens once until VBEAF_reset, so a later image reuses the first image's pointers
  // whatever bases it names; a failed mapping returns before mapped is set, and the next check
  // maps again.
  if (!VBEAF_ctx.mapped) {
    engine().reset(image->u32(VBEAF_OFS_TOTAL_MEMORY));
    for (uint32_t i = 0; i < 4; i++) {
      // Four base and length pairs; a zero base is skipped, and the engine is given the last
      // offset, which is length - 1.
      const uint32_t base = image->u32(VBEAF_OFS_IO_BASE + 4 * i);
      if (!base) continue;
      VBEAF_ctx.io[i] = engine().map(base, image->u32(VBEAF_OFS_IO_LENGTH + 4 * i) - 1);
      if (!VBEAF_ctx.io[i]) return VBEAF_ctx.status = VBEAF_NO_MAPPING;
    }
    if (const uint32_t base = image->u32(VBEAF_OFS_BANKED_BASE)) {
      VBEAF_ctx.bankedWindow = engine().map(base, 0xFFFF);
      if (!VBEAF_ctx.bankedWindow) return VBEAF_ctx.status = VBEAF_NO_MAPPING;
    }
    if (const uint32_t base = image->u32(VBEAF_OFS_LINEAR_BASE)) {
      // The linear size is in KB and the last offset is capped at 32 bits; a zero size leaves
      // linear null, so a driver with a linear base but no size fails with VBEAF_NO_MAPPING.
      const uint64_t bytes = uint64_t(image->u32(VBEAF_OFS_LINEAR_SIZE)) * 1024;
      VBEAF_ctx.linear = bytes ? engine().map(base, uint32_t(std::min<uint64_t>(bytes - 1, 0xFFFFFFFFu)))
                               : nullptr;
      if (!VBEAF_ctx.linear) return VBEAF_ctx.status = VBEAF_NO_MAPPING;
    }
    VBEAF_ctx.mapped = true;
  }
  if (image->version < 0x200 && !VBEAF_ctx.selectorsMade) {
    // Selectors of the first megabyte and the four BIOS segments.
    for (uint32_t i = 0; i < 5; i++) VBEAF_ctx.selectors[i] = 0x100 + 8 * i;
    VBEAF_ctx.selectorsMade = true;
  }
  return 0;
}

VBEAFImage* VBEAF_loadDriver(const char* directory) {
  VBEAF_ctx.status = VBEAF_OK;
  std::vector<std::string> names = {std::string("c:\\") + kFileName};
  if (auto path = platform::getEnv("VBEAF_PATH")) names.push_back(withBackslash(*path) + kFileName);
  if (directory) names.push_back(withBackslash(directory) + kFileName);
  platform::File f;
  for (const std::string& n : names) {
    f = platform::File::open(n, "rb");
    if (f) break;
  }
  if (!f) {
    VBEAF_ctx.status = VBEAF_NOT_FOUND;
    return nullptr;
  }
  const int64_t size = VBEAF_fileSize(f);
  if (size < 0 || size > kMaxFileBytes) {
    // A failed size query counts as corruption and an oversized file as lack of memory.
    VBEAF_ctx.status = size < 0 ? VBEAF_CORRUPTED : VBEAF_NO_MEMORY;
    return nullptr;
  }
  std::vector<uint8_t> bytes(size_t(size) + 16);
  const size_t got = f.read(bytes.data(), size_t(size));
  f.close();
  // The vector is trimmed to what was actually read, so a short read gives a shorter image and
  // VBEAF_parseFile then checks its bounds.
  bytes.resize(got);
  auto* image = new VBEAFImage;
  if (!VBEAF_parseFile(bytes, *image) || VBEAF_checkDriver(image) != 0) {
    // A parse failure leaves the status at VBEAF_OK, so it becomes VBEAF_CORRUPTED here; a failure
    // inside VBEAF_checkDriver keeps its own status.
    if (VBEAF_ctx.status == VBEAF_OK) VBEAF_ctx.status = VBEAF_CORRUPTED;
    delete image;
    return nullptr;
  }
  // The driver's main initialisation entry must hold exactly kInit even after the check has
  // passed.
  if (!callInit(*image, VBEAF_OFS_INIT, platform::accel::kInit)) {
    VBEAF_ctx.status = VBEAF_INIT_REFUSED;
    delete image;
    return nullptr;
  }
  return image;
}

int32_t VBEAF_init(int32_t* driverClass, uint8_t* headerClass) {
  // The result of detection is remembered: 0 always answers 0, -1 runs detection, and 1 goes
  // straight to reporting the class.
  if (VBEAF_ctx.detected == 0) return 0;
  if (VBEAF_ctx.detected < 0) {
    ZVG_initPlatform();
    if (!VBEAF_platformAvailable()) {
      VBEAF_ctx.detected = 0;
      return 0;
    }
    VBEAFImage* image = VBEAF_loadDriver(".");
    // Corruption, lack of memory, an old version or a failed mapping end the program; a missing
    // file or a refused initialisation leaves detected at -1.
    if (!image) {
      switch (VBEAF_status()) {
        case VBEAF_CORRUPTED:
          ZVG_fatalError("ACCEL.DRV driver file is corrupted!\n");
        case VBEAF_NO_MEMORY:
          ZVG_fatalError("Not enough memory to load ACCEL.DRV file!\n");
        case VBEAF_OLD_VERSION:
          ZVG_fatalError("ACCEL.DRV file is an older version!\n");
        case VBEAF_NO_MAPPING:
          ZVG_fatalError("Could not map physical memory for ACCEL.DRV!\n");
        default:
          return 0;  // tried again next time
      }
    }
    // Replaces any earlier image; an image with a version below 0x200 is still kept, but the
    // accelerated drivers are marked unavailable.
    delete VBEAF_ctx.image;
    VBEAF_ctx.image = image;
    if (image->version < 0x200) {
      VBEAF_ctx.detected = 0;
      return 0;
    }
    int32_t result = 0;
    // A linear base is enough; without one, the driver is only usable when the engine offers a
    // virtual framebuffer and the driver carries a bank routine.
    if (image->u32(VBEAF_OFS_LINEAR_BASE)) {
      result = 1;
    } else if (engine().virtualFramebuffer) {
      result = image->bankCodeOffset ? 1 : 0;
      VBEAF_ctx.virtualFramebuffer = result != 0;
    }
    VBEAF_ctx.detected = result;
    if (!result) return 0;
  }
  // The class is chosen by the 2D acceleration attribute; headerClass always receives it, while
  // driverClass is only raised to it and never lowered.
  const uint8_t type =
      (VBEAF_ctx.image->u32(VBEAF_OFS_ATTRIBUTES) & VBEAF_HAVE_ACCEL_2D) ? ZVG_CLASS_ACCEL
                                                                         : ZVG_CLASS_VBEAF;
  if (headerClass) *headerClass = type;
  if (driverClass && *driverClass < type) *driverClass = type;
  return 1;
}

// Fills the library's row for one mode from the first driver mode whose resolution and depth match
// the template; nothing is written when the mode-table entry is missing or no mode matches.
void VBEAF_addMode(ZVGModeRow* table, int32_t mode, uint8_t driver, VBEAFModeTemplate* tpl) {
  const VBEAFImage* image = VBEAF_ctx.image;
  if (!image || !has(588)) return;
  const VBEAFModeInfo* found = nullptr;
  for (uint16_t number : image->modes) {
    const VBEAFModeInfo* m = image->info(number);
    // The template holds the largest coordinates, so maxX 639 and maxY 479 match a 640 by 480
    // mode; listed modes without information are skipped.
    if (m && m->xResolution == tpl->maxX + 1 && m->yResolution == tpl->maxY + 1 &&
        m->bitsPerPixel == tpl->bitsPerPixel) {
      found = m;
      break;
    }
  }
  if (!found) return;
  const bool v20 = image->version >= 0x200;
  const uint32_t a = found->attributes;
  const bool linear = (a & 0x8) != 0;
  // A mode without a linear buffer is only accepted when the driver is used through a virtual
  // framebuffer.
  if (!linear && !VBEAF_ctx.virtualFramebuffer) return;
  // The linear pitch, masks and buffer count apply only to version 2.0 drivers; older ones keep
  // the banked fields even for linear modes.
  const bool useLinear = v20 && linear;
  // The 16-bit mode number is sign-extended.
  tpl->driverMode = int32_t(int16_t(found->mode));
  tpl->modeAttributes = int32_t(a);
  tpl->bytesPerLine = useLinear ? found->linBytesPerLine : found->bytesPerLine;
  static constexpr int32_t kPalette[8] = {8, 16, 8, 8, 8, 0, 0, 0};
  const uint8_t* masks = useLinear ? found->linMasks : found->masks;
  // Modes of 8 bits or fewer get the fixed palette layout; deeper modes copy the driver's colour
  // masks.
  for (int i = 0; i < 8; i++) tpl->layout[i] = tpl->bitsPerPixel <= 8 ? kPalette[i] : masks[i];
  int32_t count = 1;
  // Multiple buffers are only counted when attribute bit 0x1 is set; version 1.0 drivers keep the
  // count in a separate byte. A count of 3 gives maxPage 2 and 3 pages in the row, capped at 255.
  if (a & 0x1) count = v20 ? (useLinear ? found->linMaxBuffers : found->maxBuffers) : found->maxBuffers10;
  tpl->maxPage = std::max(count - 1, 0);
  const uint32_t da = image->u32(VBEAF_OFS_ATTRIBUTES);
  uint32_t flags = 0;
  if (linear) flags |= 0x1;
  if (v20) flags |= 0x2;
  if (a & 0x400) flags |= 0x4;
  if (a & 0x200) flags |= 0x8;
  if (a & 0x800) flags |= 0x10;
  if (a & 0x1000) flags |= 0x20;
  if (da & VBEAF_HW_STEREO_SYNC) flags |= 0x80;
  if (da & VBEAF_EVC_STEREO_SYNC) flags |= 0x100;
  if (a & 0x40) flags |= 0x200;
  if (a & 0x10) flags |= 0x400;
  if (a & 0x1) flags |= 0x2000;
  if (a & 0x2) flags |= 0x4000;
  // VBEAF_setVideoMode reads this bit back to choose the linear pitch.
  if (linear) tpl->driverMode |= 0x4000;
  tpl->modeFlags = int32_t(flags);
  table[mode] = {driver, uint8_t(std::min(tpl->maxPage + 1, 255)), flags};
}

int32_t VBEAF_setVideoMode(int32_t mode, int32_t virtualX, int32_t virtualY,
                           int32_t* bytesPerLine, int32_t buffers, const uint8_t*) {
  // Set to -1 at the start, so every failure leaves it at -1.
  if (bytesPerLine) *bytesPerLine = -1;
  const VBEAFImage* image = VBEAF_ctx.image;
  if (!image || !has(592)) return 0;
  const VBEAFModeInfo* m = image->info(infoMode(mode));
  if (!m) return 0;
  // Linear only when the caller asks for it and the mode offers it; otherwise the banked pitch is
  // used.
  const bool linear = (mode & 0x4000) && (m->attributes & 0x8);
  const int32_t width = virtualX > 0 ? virtualX : m->xResolution;
  const int32_t height = virtualY > 0 ? virtualY : m->yResolution;
  const int32_t pitch = linear ? m->linBytesPerLine : m->bytesPerLine;
  // A wider virtual screen keeps the bytes per pixel: a pitch of 640 at 640 wide with virtualX
  // 1024 gives (640 / 640) * 1024 = 1024; a narrower or equal width keeps the mode's pitch.
  const int32_t bpl = width > m->xResolution ? (pitch / std::max<int32_t>(m->xResolution, 1)) * width : pitch;
  const int32_t r = engine().setVideoMode(width, height, m->bitsPerPixel, bpl, std::max(buffers, 1),
                                          linear);
  // The engine reports success as 0.
  if (r != 0) return 0;
  // Without the keep-memory bit the mode set clears video memory.
  if (!(mode & 0x8000)) std::fill(engine().memory().begin(), engine().memory().end(), 0);
  if (bytesPerLine) *bytesPerLine = bpl;
  // The offscreen fields in the shared image change with every successful mode set.
  placeOffscreen(*VBEAF_ctx.image, bpl, m->bitsPerPixel, height, std::max(buffers, 1));
  return 1;
}

uint32_t VBEAF_getClosestPixelClock(int32_t mode, uint32_t clock) {
  if (!has(600)) return 0;
  const VBEAFModeInfo* m = VBEAF_ctx.image->info(infoMode(mode));
  // An unknown mode passes 0 as the pixel clock limit.
  return engine().closestPixelClock(clock, m ? m->maxPixelClock : 0);
}

// Returns 1 and fills length and code, or 0 when there is no usable routine; the result always
// lives in the one shared VBEAF_ctx.bankCode buffer.
int32_t VBEAF_copyBankCode(const VBEAFImage* image, int32_t* length, uint8_t** code) {
  if (!image || !image->bankCodeOffset) return 0;
  const std::span<const uint8_t> routine = image->bankCode();
  // The parser keeps the routine within the buffer's room; check again so
  // the copy can never pass its end.
  if (routine.empty() || routine.size() > VBEAF_BANK_CODE_MAX) return 0;
  uint8_t* out = VBEAF_ctx.bankCode;
  const uint8_t head[4] = {0x53, 0x51, 0x8B, 0xD0};
  std::memcpy(out, head, 4);
  // The routine's last byte is dropped and two fixed bytes follow, so the length is 4 + (size - 1)
  // + 2 = size + 5: a 10-byte routine gives 15, and the largest, 251, gives exactly 256.
  std::memcpy(out + 4, routine.data(), routine.size() - 1);
  out[4 + routine.size() - 1] = 0x59;
  out[4 + routine.size()] = 0x5B;
  if (length) *length = int32_t(routine.size() + 5);
  if (code) *code = out;
  return 1;
}

void VBEAF_saveVideoMemory(int32_t mode) {
  // Only one save may be pending, there must be a loaded driver, and the engine must be in safe
  // mode.
  if (!VBEAF_ctx.saveFile.empty() || !VBEAF_ctx.image || !engine().safeMode) return;
  // The 0x8000 bit in the save mode keeps VBEAF_setVideoMode from clearing memory, and 0x4000
  // carries the caller's choice of a linear or banked copy.
  VBEAF_ctx.saveMode = (mode & 0x4000) | 0x8101;
  if (!VBEAF_ctx.image->info(0x101) || !setSaveMode()) return;
  // TEMP is tried first, then TMP, then c:\.
  std::string dir = platform::getEnv("TEMP").value_or(platform::getEnv("TMP").value_or("c:\\"));
  // A name of our own making, never a predictable one.
  std::string path = (platform::resolvePath(dir) / "vbeafXXXXXX").string();
  std::vector<char> name(path.begin(), path.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) return;
  // Only the name is needed from mkstemp; the file is opened again through platform::File.
  close(fd);
  VBEAF_ctx.saveFile = name.data();
  platform::File f = platform::File::open(VBEAF_ctx.saveFile, "wb");
  bool ok = f && transfer(f, (VBEAF_ctx.saveMode & 0x4000) != 0, true);
  ok = f.close() && ok;
  // Any failed write or close removes the file and clears the name, so VBEAF_restoreVideoMemory
  // then does nothing.
  if (!ok) {
    std::filesystem::remove(VBEAF_ctx.saveFile);
    VBEAF_ctx.saveFile.clear();
  }
}

void VBEAF_restoreVideoMemory() {
  if (VBEAF_ctx.saveFile.empty() || !VBEAF_ctx.image) return;
  // Sets the save mode again with its keep-memory bit, so memory is not cleared before it is read
  // back.
  if (!setSaveMode()) return;
  platform::File f = platform::File::open(VBEAF_ctx.saveFile, "rb");
  if (!f) return;
  // The file is removed and the name cleared whatever the transfer returns.
  transfer(f, (VBEAF_ctx.saveMode & 0x4000) != 0, false);
  f.close();
  std::filesystem::remove(VBEAF_ctx.saveFile);
  VBEAF_ctx.saveFile.clear();
}

void VBEAF_reset() {
  if (!VBEAF_ctx.saveFile.empty()) std::filesystem::remove(VBEAF_ctx.saveFile);
  delete VBEAF_ctx.image;
  // The mapped pointers are dropped as well, so the next check maps again.
  VBEAF_ctx = {nullptr, 0, -1, false, false, {}, nullptr, nullptr, false, {}, {}, {}, 0};
}
