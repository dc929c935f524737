/*
 * Computes display timings with the VESA Generalized Timing Formula, using fixed default
 * parameters. GTF_computeTimings derives the horizontal period from a locked vertical rate,
 * horizontal rate or pixel clock, then the blanking, the sync positions and the rates.
 * GTF_maxRefresh runs it at a card's highest pixel clock. GTF_computeCRTC sweeps refresh rates
 * near a request and asks the card for its nearest real clock for each. It recomputes the timings
 * from that clock and packs the closest result into the 19-byte CRTC block.
 */
#include "frontend/gfx/drivers/gtf.h"

#include <cmath>
#include <cstring>

namespace {

struct Params {
  double margin;      // percent
  double cellGran;    // pixels
  double minPorch;    // lines
  double vSyncRqd;    // lines
  double hSyncPct;    // percent of the line
  double minVSyncBP;  // microseconds
  double m, c, k, j;  // blanking formula gradient, offset, scaling factor and weight
};

// The standard GTF defaults: 1.8% margins, 8-pixel cells, a 1-line minimum porch, a 3-line
// vertical sync, an 8% horizontal sync, a 550 µs minimum for sync plus back porch, and M 600, C
// 40, K 128, J 20.
constexpr Params kParams{1.8, 8, 1, 3, 8, 550, 600, 40, 128, 20};

// Rejects zero, negative, infinite and NaN values.
bool usable(double v) {
  return std::isfinite(v) && v > 0;
}

// Little-endian: the low byte goes first.
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
// Saturates to 0..65535 before a 16-bit store.
uint32_t clampU16(int64_t v) {
  return uint32_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

}  // namespace

// Rounds halves up: 2.5 gives 3 and -2.5 gives -2.
double GTF_round(double x) {
  return std::floor(x + 0.5);
}

bool GTF_computeTimings(int32_t hPixels, int32_t vLines, double freq, int32_t kind, int32_t margins,
                        int32_t interlaced, GTFTimings* t) {
  std::memset(t, 0, sizeof *t);
  const Params& p = kParams;
  const double cellGran = GTF_round(p.cellGran);
  const double minPorch = GTF_round(p.minPorch);
  const double vSyncRqd = GTF_round(p.vSyncRqd);
  // A zero K would make M' zero, and the pixel-clock branch divides by M'; 0.001 is used in its
  // place.
  const double k = p.k == 0 ? 0.001 : p.k;
  // With the defaults, M' = 128 / 256 * 600 = 300 and C' = (40 - 20) * 0.5 + 20 = 30.
  const double mPrime = k / 256 * p.m;
  const double cPrime = (p.c - p.j) * k / 256 + p.j;
  if (hPixels <= 0 || vLines <= 0 || !usable(freq) || kind < GTF_LOCK_VF || kind > GTF_LOCK_PF)
    return false;

  // The width rounds to whole cells: 1366 pixels become 171 cells, or 1368 pixels.
  const double hPixelsRnd = GTF_round(hPixels / cellGran) * cellGran;
  // Interlaced timings work on one field: 480 lines become 240, and half a line is added.
  const double vLinesRnd = interlaced ? GTF_round(vLines / 2.0) : double(vLines);
  const double interlace = interlaced ? 0.5 : 0;
  // With margins on, 1.8% of 480 lines is 8.64, rounded to 9.
  const double topMargin = margins ? GTF_round(p.margin / 100 * vLinesRnd) : 0;
  const double bottomMargin = topMargin;
  const double sideMargin =
      margins ? GTF_round(hPixelsRnd * p.margin / 100 / cellGran) * cellGran : 0;
  const double activePixels = hPixelsRnd + 2 * sideMargin;

  double hPeriod, vFieldRate, vSyncBP, totalVLines;
  // Gives the blank pixels for an ideal duty cycle of C' - M' * period / 1000 percent, rounded to
  // a multiple of two cells.
  auto blankFor = [&](double period) {
    double duty = cPrime - mPrime * period / 1000;
    return GTF_round(activePixels * duty / (100 - duty) / (2 * cellGran)) * (2 * cellGran);
  };
  double hBlank;
  // Worked for 640 by 480 at 60 Hz: the period estimate is 33.51 µs, sync plus back porch is 16
  // lines, and there are 497 lines in all. The corrected period is 33.53 µs and the duty cycle
  // 19.94%, so there are 160 blank pixels and 800 pixels in all.
  if (kind == GTF_LOCK_VF) {
    const double fieldRateRqd = interlaced ? freq * 2 : freq;
    const double hPeriodEst = (1 / fieldRateRqd - p.minVSyncBP / 1e6) /
                              (vLinesRnd + 2 * topMargin + minPorch + interlace) * 1e6;
    if (!usable(hPeriodEst)) return false;
    vSyncBP = GTF_round(p.minVSyncBP / hPeriodEst);
    totalVLines = vLinesRnd + topMargin + bottomMargin + vSyncBP + interlace + minPorch;
    const double fieldRateEst = 1 / hPeriodEst / totalVLines * 1e6;
    hPeriod = hPeriodEst / (fieldRateRqd / fieldRateEst);
    vFieldRate = 1 / hPeriod / totalVLines * 1e6;
    hBlank = blankFor(hPeriod);
  } else if (kind == GTF_LOCK_HF) {
    hPeriod = 1000 / freq;
    vSyncBP = GTF_round(p.minVSyncBP * freq / 1000);
    totalVLines = vLinesRnd + topMargin + bottomMargin + vSyncBP + interlace + minPorch;
    vFieldRate = freq / totalVLines * 1000;
    hBlank = blankFor(hPeriod);
  } else {
    // Solves the GTF quadratic for the period whose blanking fits the given pixel clock in MHz.
    const double idealPeriod = ((cPrime - 100) + std::sqrt((100 - cPrime) * (100 - cPrime) +
                                                           0.4 * mPrime * activePixels / freq)) /
                               2 / mPrime * 1000;
    hBlank = blankFor(idealPeriod);
    hPeriod = (activePixels + hBlank) / freq;
    const double hFreq = 1000 / hPeriod;
    vSyncBP = GTF_round(p.minVSyncBP * hFreq / 1000);
    totalVLines = vLinesRnd + topMargin + bottomMargin + vSyncBP + interlace + minPorch;
    vFieldRate = hFreq / totalVLines * 1000;
  }
  const double totalPixels = activePixels + hBlank;
  if (!usable(hPeriod) || !usable(totalPixels)) return false;

  // The sync is 8% of the total in whole cells: 64 of 800, which leaves a 16-pixel front porch and
  // puts the sync at 656 to 720.
  const double hSync = GTF_round(p.hSyncPct / 100 * totalPixels / cellGran) * cellGran;
  const double hFrontPorch = hBlank / 2 - hSync;
  t->hTotal = int32_t(totalPixels);
  t->hDisp = int32_t(hPixelsRnd);
  t->hSyncStart = int32_t(hPixelsRnd + sideMargin + hFrontPorch);
  t->hSyncEnd = t->hSyncStart + int32_t(hSync);
  t->hFrontPorch = int32_t(hFrontPorch);
  t->hSyncWidth = int32_t(hSync);
  t->hBackPorch = int32_t(hBlank / 2);

  // The vertical sync starts after the bottom margin and a one-line porch, plus half a line when
  // interlaced; at 480 lines it runs from 481 to 484.
  const double vFrontPorch = minPorch + interlace;
  t->vTotal = int32_t(GTF_round(totalVLines));
  t->vDisp = int32_t(vLinesRnd);
  t->vSyncStart = int32_t(GTF_round(vLinesRnd + bottomMargin + vFrontPorch));
  t->vSyncEnd = t->vSyncStart + int32_t(vSyncRqd);
  t->vFrontPorch = int32_t(GTF_round(vFrontPorch));
  t->vSyncWidth = int32_t(vSyncRqd);
  t->vBackPorch = int32_t(vSyncBP - vSyncRqd);

  // GTF's fixed polarities: negative horizontal sync and positive vertical sync.
  t->hSyncPol = '-';
  t->vSyncPol = '+';
  t->interlace = interlaced ? 'I' : 'N';
  // An interlaced request doubled the field rate, so halving it gives back the frame rate.
  t->vFreq = interlaced ? vFieldRate / 2 : vFieldRate;
  t->hFreq = 1000 / hPeriod;
  t->dotClock = totalPixels / hPeriod;
  return true;
}

// Double scan applies only to a mode that allows it, is narrower than 640 pixels and is no taller
// than 384 lines. A 512 by 384 mode above 80 Hz stays single scanned, and a refresh of -1 never
// meets that exception.
int32_t GTF_needDoubleScan(const GTFMode& mode, int32_t refresh) {
  if (!(mode.modeFlags & GTF_MODE_DOUBLE_SCAN) || mode.maxX >= 639 || mode.maxY > 383) return 0;
  if (mode.maxX == 511 && mode.maxY == 383 && refresh > 80) return 0;
  return 1;
}

// The clock comes in Hz and the formula takes MHz. The rate is truncated, and 0 means no timing
// could be made.
int32_t GTF_maxRefresh(const GTFMode& mode, int32_t maxPixelClock, int32_t interlaced) {
  int32_t y = mode.maxY + 1;
  if (GTF_needDoubleScan(mode, -1)) y *= 2;
  GTFTimings t;
  if (!GTF_computeTimings(mode.maxX + 1, y, maxPixelClock / 1e6, GTF_LOCK_PF, 0, interlaced, &t))
    return 0;
  return int32_t(t.vFreq);
}

// Candidates run from refresh - 1 to just under refresh + 5 in 0.1 Hz steps. Each is turned into
// the card's nearest real clock and timed again at that clock, and the one whose rate lies nearest
// the request wins, with earlier candidates keeping ties.
int32_t GTF_computeCRTC(const GTFMode& mode, int32_t cardMode, int32_t refresh, int32_t interlaced,
                        GTFCrtcBlock* crtc, GTFClosestClock closestClock) {
  const int32_t x = mode.maxX + 1;
  int32_t y = mode.maxY + 1;
  const bool doubled = GTF_needDoubleScan(mode, refresh) == 1;
  if (doubled) y *= 2;
  GTFTimings best{};
  int32_t bestClock = -1;
  for (float v = float(refresh - 1); v < float(refresh + 5); v += 0.1f) {
    GTFTimings t;
    if (!GTF_computeTimings(x, y, v, GTF_LOCK_VF, 0, interlaced, &t)) continue;
    const double wanted = GTF_round(t.dotClock * 1e6);
    // The wanted clock must be positive and must fit in an int32_t for the card's query.
    if (!(wanted > 0 && wanted < 2147483647.0)) continue;
    const int32_t clock = closestClock(cardMode, int32_t(wanted));
    if (clock <= 0) continue;
    GTFTimings got;
    if (!GTF_computeTimings(x, y, clock / 1e6, GTF_LOCK_PF, 0, interlaced, &got)) continue;
    if (bestClock < 0 || std::fabs(got.vFreq - refresh) < std::fabs(best.vFreq - refresh)) {
      best = got;
      bestClock = clock;
    }
  }
  if (bestClock < 0) return 0;
  // Bytes 0 to 11 hold six 16-bit timings, byte 12 the flags, bytes 13 to 16 the clock in Hz and
  // bytes 17 to 18 the refresh in hundredths of Hz, so 60.03 Hz is stored as 6003.
  uint8_t* b = crtc->bytes;
  put16(b + 0, clampU16(best.hTotal));
  put16(b + 2, clampU16(best.hSyncStart));
  put16(b + 4, clampU16(best.hSyncEnd));
  put16(b + 6, clampU16(best.vTotal));
  put16(b + 8, clampU16(best.vSyncStart));
  put16(b + 10, clampU16(best.vSyncEnd));
  uint8_t flags = 0;
  if (interlaced) flags |= GTF_INTERLACED;
  if (doubled) flags |= GTF_DOUBLE_SCAN;
  // Up to 640 by 400, with y counted after doubling, the polarities follow the line count: 350
  // lines get a negative vertical sync only; 200, 384 or 400 lines get a negative horizontal sync
  // only; any other count gets both negative. Larger modes take the GTF polarities.
  if (x <= 640 && y <= 400) {
    if (y == 350)
      flags |= GTF_VSYNC_NEGATIVE;
    else if (y == 200 || y == 384 || y == 400)
      flags |= GTF_HSYNC_NEGATIVE;
    else
      flags |= GTF_HSYNC_NEGATIVE | GTF_VSYNC_NEGATIVE;
  } else {
    if (best.hSyncPol == '-') flags |= GTF_HSYNC_NEGATIVE;
    if (best.vSyncPol == '-') flags |= GTF_VSYNC_NEGATIVE;
  }
  b[12] = flags;
  put32(b + 13, uint32_t(bestClock));
  put16(b + 17, clampU16(int64_t(best.vFreq * 100)));
  return 1;
}
