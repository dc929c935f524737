// The input event queue and the mouse cursor.
//
// Window messages of the library's thread become events in a fixed queue of
// 100, read one at a time through a mask of kinds. In full-screen modes the
// library draws the cursor itself, saving and restoring what lies under it;
// on the desktop the system cursor is used.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

enum : uint32_t {
  ZVG_EVT_KEYDOWN = 1,
  ZVG_EVT_KEYREPEAT = 2,
  ZVG_EVT_KEYUP = 4,
  ZVG_EVT_MOUSEDOWN = 8,
  ZVG_EVT_MOUSEUP = 16,
  ZVG_EVT_MOUSEMOVE = 32,
  ZVG_EVT_TIMER = 64,
  ZVG_EVT_EVERYEVENT = 65535,
};

// Buttons in the message word of mouse button events.
enum : uint32_t {
  ZVG_LEFT_BUTTON = 1,
  ZVG_RIGHT_BUTTON = 4,
};

// Modifier bits.
enum : uint32_t {
  ZVG_LEFT_BUTTON_HELD = 1,
  ZVG_RIGHT_BUTTON_HELD = 2,
  ZVG_SHIFT_HELD = 24,
  ZVG_CTRL_HELD = 32,
  ZVG_ALT_HELD = 64,
  ZVG_DOUBLE_CLICK = 0x8000,
};

inline constexpr int32_t ZVG_EVENT_QUEUE_SIZE = 100;

struct ZVGEvent {
  uint32_t reserved;
  uint32_t what;
  uint32_t when;
  int32_t where_x;
  int32_t where_y;
  uint32_t message;  // keys: char | scan << 8 | repeat << 16; buttons: the button
  uint32_t modifiers;
  int32_t next;
  int32_t prev;
};

struct ZVGCursor {
  uint8_t image[128];    // 32 x 32, 4 bytes a row, most significant bit leftmost
  uint8_t outline[128];  // drawn first in colour 0
  int32_t hotX, hotY;
};
static_assert(sizeof(ZVGCursor) == 264);

int32_t ZVG_getEvent(ZVGEvent* evt, uint32_t mask);
void ZVG_flushEvents(uint32_t mask);
void ZVG_setEventWindow(ZVGHandle window);
ZVGHandle ZVG_getEventWindow();
void ZVG_resetEvents();
void ZVG_pumpEvents();
// Events queued now (tests and diagnostics).
int32_t ZVG_queuedEvents();

// Save-under buffers the software cursor keeps at most: one a page.
inline constexpr int32_t ZVG_MAX_CURSOR_PAGES = 8;
void ZVG_initCursor(ZVGDC* dc);
void ZVG_setCursor(const ZVGCursor* cursor);
const ZVGCursor* ZVG_defaultCursor();
void ZVG_setCursorColor(ZVGColor color);
void ZVG_showCursor();
void ZVG_hideCursor();
bool ZVG_isCursorShown();
int32_t ZVG_cursorShowCount();
void ZVG_moveMouse(int32_t x, int32_t y);
void ZVG_cursorMoved(int32_t x, int32_t y);
void ZVG_showCursorOnPage(int32_t page);
void ZVG_hideCursorOnPage(int32_t page);
void ZVG_suspendCursor();
void ZVG_resumeCursor();
void ZVG_pushCursorHidden();
void ZVG_popCursorShow();
// Detaches the cursor from a DC that is going away.
void ZVG_releaseCursorDC(ZVGDC* dc);
// Hands the cursor from a display DC that is going away to another on the
// same device (nothing when the cursor is not on `from`).
void ZVG_moveCursorDC(ZVGDC* from, ZVGDC* to);
