/*
 * Implements a fake 8-bit display driver of class ZVG_CLASS_DDRAW for tests. Detect offers mode
 * 19, and init accepts only that mode, binding every DC to one shared device record and one static
 * 640x480 frame. The record stays live from the first init after it went dead until the close that
 * brings useCount to 0, and fakeDisplayRecord exposes it only while live. FakeLayer's pump counts
 * calls and triggers a restore on the chosen pump.
 */
#include "tests/frontend/gfx/fake_display.h"

#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/startup.h"

namespace gfxtest {

namespace {

ZVGDeviceRecord gRecord;
bool gRecordLive = false;

void fakeClose(ZVGDC* dc) {
  // A DC not bound to the shared record is treated as a fatal error.
  if (dc->v != &gRecord) ZVG_fatalError("Internal error: dc->v != g_state!\n");
  if (--gRecord.useCount == 0) gRecordLive = false;
}

void fakeSetActivePage(ZVGDC*, int32_t page) {
  gRecord.activePage = page;
}
void fakeSetVisualPage(ZVGDC*, int32_t page, int32_t) {
  gRecord.visualPage = page;
}

int32_t fakeDetect(int32_t id, int32_t, int32_t* driverClass, int32_t*, ZVGModeRow* modes) {
  modes[19] = {static_cast<uint8_t>(id), 2, 0};
  *driverClass = ZVG_CLASS_DDRAW;
  return 1;
}

int32_t fakeInit(ZVGDC* dc, int32_t, int32_t mode, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                 int32_t) {
  if (mode != 19) return 0;
  // Only the first DC since the record went dead resets it; later DCs share it and just raise
  // useCount.
  if (!gRecordLive) {
    gRecord = {};
    gRecord.close = fakeClose;
    gRecord.setActivePage = fakeSetActivePage;
    gRecord.setVisualPage = fakeSetVisualPage;
    gRecordLive = true;
  }
  gRecord.useCount++;
  dc->v = &gRecord;
  dc->type = ZVG_DC_DISPLAY;
  dc->maxX = 639;
  dc->maxY = 479;
  dc->bitsPerPixel = 8;
  dc->maxColor = gFakeMaxColor;
  dc->maxPage = 1;
  // The packed vector draws for real: give it a frame to draw into.
  static uint8_t frame[640 * 480];
  dc->surface = frame;
  dc->bytesPerLine = 640;
  ZVG_pack8Vectors(dc);
  return 1;
}

const ZVGDriverHeader kHeader =
    ZVG_makeDriverHeader("DDRAW8.DRV", ZVG_CLASS_DDRAW, fakeDetect, fakeInit);

}  // namespace

const ZVGDriverHeader& fakeDisplayHeader() {
  return kHeader;
}
ZVGDeviceRecord* fakeDisplayRecord() {
  return gRecordLive ? &gRecord : nullptr;
}

void FakeLayer::pumpMessages() {
  pumps++;
  calls.push_back("pump");
  // The default restoreOnPump of -1 never matches, since pumps starts at 0 and only grows.
  if (pumps == restoreOnPump) ZVG_restoreSuspendedApp();
}

}  // namespace gfxtest
