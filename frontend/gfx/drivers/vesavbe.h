// The VESA BIOS Extensions layer: every call a real-mode interrupt 0x10
// through the full-screen helper library, with a real-mode transfer buffer
// for the calls that pass a block. Results are 1 for success (the BIOS
// answered AX = 0x004F) and 0 otherwise, unless noted.
#pragma once
#include <cstdint>
#include <vector>

// The controller information block as the BIOS filled it, with its strings
// and mode list as the library's own copies.
struct VBEInfo {
  uint8_t block[512];
  uint16_t version;
  uint32_t capabilities;
  uint32_t totalMemory;  // in 64 KB units
  const char* oemString;
  const char* vendorName;  // null below 2.0
  const char* productName;
  const char* productRev;
  const uint16_t* modes;  // ends with 0xFFFF
};

#pragma pack(push, 1)
// The published mode information block (256 bytes).
struct VBEModeInfo {
  uint16_t modeAttributes;
  uint8_t winAAttributes, winBAttributes;
  uint16_t winGranularity, winSize, winASegment, winBSegment;
  uint32_t winFuncPtr;
  uint16_t bytesPerScanLine, xResolution, yResolution;
  uint8_t xCharSize, yCharSize, numberOfPlanes, bitsPerPixel, numberOfBanks, memoryModel, bankSize,
      numberOfImagePages, reserved;
  uint8_t redMaskSize, redFieldPosition, greenMaskSize, greenFieldPosition, blueMaskSize,
      blueFieldPosition, rsvdMaskSize, rsvdFieldPosition, directColorModeInfo;
  uint32_t physBasePtr;
  uint32_t reserved2;
  uint16_t reserved3;
  uint16_t linBytesPerScanLine;
  uint8_t bnkNumberOfImagePages, linNumberOfImagePages;
  uint8_t linRedMaskSize, linRedFieldPosition, linGreenMaskSize, linGreenFieldPosition,
      linBlueMaskSize, linBlueFieldPosition, linRsvdMaskSize, linRsvdFieldPosition;
  uint32_t maxPixelClock;
  uint8_t reserved4[190];
};
#pragma pack(pop)
static_assert(sizeof(VBEModeInfo) == 256);

// Room the detection copies strings and modes into: at most this many
// bytes of strings and this many modes (the end marker included).
inline constexpr int32_t VBE_STRING_AREA = 1024;
inline constexpr int32_t VBE_MAX_MODES = 512;

void VBE_init();
void VBE_exit();
int32_t VBE_detect(VBEInfo* info);
int32_t VBE_getModeInfo(int32_t mode, VBEModeInfo* info);
int32_t VBE_setVideoMode(int32_t mode, const uint8_t* crtc);
int32_t VBE_setBank(int32_t window, int32_t bank);
int32_t VBE_setScanlineLength(int32_t pixels, int32_t* bytes, int32_t* outPixels, int32_t* maxLines);
int32_t VBE_setDisplayStart(uint32_t address, int32_t wait);
int32_t VBE_getDisplayStartStatus();
int32_t VBE_enableStereoMode();
int32_t VBE_disableStereoMode();
int32_t VBE_setStereoDisplayStart(uint32_t left, uint32_t right, int32_t wait);
int32_t VBE_getClosestClock(int32_t mode, int32_t clock);
int32_t VBE_setDACWidth(int32_t bits);
int32_t VBE_getDACWidth();
int32_t VBE_setPalette(int32_t first, int32_t count, const uint8_t* palette, int32_t wait);
int32_t VBE_getPMInterface();
const uint8_t* VBE_getSetWindowEntry();
const uint8_t* VBE_getSetDisplayStartEntry();
const uint8_t* VBE_getSetPaletteEntry();
void VBE_freePMInterface();
// Length of the copied protected-mode table (0 without one) and the
// selector its memory-mapped I/O needs (0 when none).
int32_t VBE_pmInterfaceLength();
uint16_t VBE_mmioSelector();
void* VBE_getLinearPointer(const VBEModeInfo* info);
uint32_t VBE_getPageSize(const VBEModeInfo* info);
// The 32-bit bank routine in *routine (a buffer of the layer's), its
// length in *length; 1 when built.
int32_t VBE_getBankFunc32(const uint8_t** routine, int32_t* length, int32_t dual, int32_t shift);
inline constexpr int32_t VBE_BANK_ROUTINE_SIZE = 256;

// Bank switches of a banked VBE display (the bank shifted by the
// granularity shift into window A, or into both windows of a dual-window
// adapter) and its display start as (x, y): the handlers the frame-buffer
// code calls.
void VBE_bankSwitchA(int32_t bank);
void VBE_bankSwitchAB(int32_t bank);
void VBE_displayStartXY(int32_t x, int32_t y, int32_t wait);

// The version of the last successful detection and the memory it reported.
int32_t VBE_version();
uint32_t VBE_memoryKB();
// Forgets everything (tests).
void VBE_reset();
