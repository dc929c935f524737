// Display timings from the VESA Generalized Timing Formula, the search for
// the refresh rate nearest a request among the pixel clocks a card can make,
// and the CRTC block of the mode-set calls that take their own timings.
#pragma once
#include <cstdint>

struct GTFTimings {
  int32_t hTotal, hDisp, hSyncStart, hSyncEnd, hFrontPorch, hSyncWidth, hBackPorch;
  int32_t vTotal, vDisp, vSyncStart, vSyncEnd, vFrontPorch, vSyncWidth, vBackPorch;
  char hSyncPol;    // '-'
  char vSyncPol;    // '+'
  char interlace;   // 'I' or 'N'
  double vFreq;     // Hz
  double hFreq;     // kHz
  double dotClock;  // MHz
};

// The 19-byte block of the set-mode calls, little-endian and packed.
struct GTFCrtcBlock {
  uint8_t bytes[19];
};
inline constexpr uint8_t GTF_DOUBLE_SCAN = 0x1;
inline constexpr uint8_t GTF_INTERLACED = 0x2;
inline constexpr uint8_t GTF_HSYNC_NEGATIVE = 0x4;
inline constexpr uint8_t GTF_VSYNC_NEGATIVE = 0x8;

// What the timing search needs of a display DC's mode: its extent and its
// mode flags (0x8: the mode can be double scanned).
struct GTFMode {
  int32_t maxX, maxY;
  uint32_t modeFlags;
};
inline constexpr uint32_t GTF_MODE_DOUBLE_SCAN = 0x8;

enum : int32_t {
  GTF_LOCK_VF = 1,  // the frequency is the vertical refresh in Hz
  GTF_LOCK_HF = 2,  // the horizontal frequency in kHz
  GTF_LOCK_PF = 3,  // the pixel clock in MHz
};

double GTF_round(double x);
// Fills t. A size, frequency or kind that gives no timing (zero, negative
// or not finite) leaves t zeroed and returns false.
bool GTF_computeTimings(int32_t hPixels, int32_t vLines, double freq, int32_t kind, int32_t margins,
                        int32_t interlaced, GTFTimings* t);
int32_t GTF_needDoubleScan(const GTFMode& mode, int32_t refresh);
int32_t GTF_maxRefresh(const GTFMode& mode, int32_t maxPixelClock, int32_t interlaced);

// The achievable pixel clock in Hz nearest clock for a card's mode, or -1.
using GTFClosestClock = int32_t (*)(int32_t mode, int32_t clock);
// 1 with the block filled for the achievable rate nearest refresh, else 0.
int32_t GTF_computeCRTC(const GTFMode& mode, int32_t cardMode, int32_t refresh, int32_t interlaced,
                        GTFCrtcBlock* crtc, GTFClosestClock closestClock);
