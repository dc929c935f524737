// The accelerator driver file: finding, checking and loading it, deciding
// whether the accelerated drivers are usable and which library modes they
// offer, setting modes through it, its bank routine, and saving and
// restoring video memory around the first mode set.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/vbeaf_file.h"

namespace platform {
class File;
}

// The 80-byte mode information an accelerated or linear driver keeps per
// library mode.
struct VBEAFModeTemplate {
  int32_t maxX, maxY;
  int32_t bitsPerPixel;
  int32_t fields3[2];
  int32_t maxPage;
  int32_t bytesPerLine;
  int32_t fields7[2];
  int32_t driverMode;
  int32_t modeAttributes;
  int32_t layout[8];
  int32_t modeFlags;
};
static_assert(sizeof(VBEAFModeTemplate) == 80);

// Loader statuses.
enum : int32_t {
  VBEAF_OK = 0,
  VBEAF_INIT_REFUSED = 1,
  VBEAF_NOT_FOUND = 2,
  VBEAF_CORRUPTED = 3,
  VBEAF_NO_MEMORY = 4,
  VBEAF_OLD_VERSION = 5,
  VBEAF_NO_MAPPING = 6,
};

struct VBEAFContext {
  VBEAFImage* image;  // the loaded driver, null when none
  int32_t status;
  int32_t detected;  // -1 not tried, 0 unavailable, 1 available
  bool virtualFramebuffer;
  // Mapped pointers (the first image mapped fills them; later loads reuse).
  bool mapped;
  uint8_t* io[4];
  uint8_t* bankedWindow;
  uint8_t* linear;
  bool selectorsMade;
  uint32_t selectors[5];
  uint8_t bankCode[256];
  // The pending save of video memory: its file (empty when none) and mode.
  std::string saveFile;
  int32_t saveMode;
};
extern VBEAFContext VBEAF_ctx;

VBEAFImage* VBEAF_loadDriver(const char* directory);
int32_t VBEAF_checkDriver(VBEAFImage* image);
int64_t VBEAF_fileSize(platform::File& file);
int32_t VBEAF_status();
int32_t VBEAF_init(int32_t* driverClass, uint8_t* headerClass);
void VBEAF_addMode(ZVGModeRow* table, int32_t mode, uint8_t driver, VBEAFModeTemplate* tpl);
int32_t VBEAF_setVideoMode(int32_t mode, int32_t virtualX, int32_t virtualY,
                           int32_t* bytesPerLine, int32_t buffers, const uint8_t* crtc);
uint32_t VBEAF_getClosestPixelClock(int32_t mode, uint32_t clock);
int32_t VBEAF_copyBankCode(const VBEAFImage* image, int32_t* length, uint8_t** code);
void VBEAF_saveVideoMemory(int32_t mode);
void VBEAF_restoreVideoMemory();

// Whether the platform offers what the accelerated drivers need.
bool VBEAF_platformAvailable();

// Forgets the driver, the detection and a pending save (tests).
void VBEAF_reset();
