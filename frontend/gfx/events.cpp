/*
 * Turns platform window messages into library events, held in a fixed array of linked slots, and
 * draws a software cursor on display DCs. ZVG_pumpEvents drains the platform queue through
 * convert, which classifies each message, folds runs of mouse moves into one queued move, pairs
 * each key-down with its typed character and appends the event. ZVG_getEvent pumps first, then
 * unlinks the first event that matches a mask. The cursor keeps a show count (0 shown, below 0
 * hidden) and, for each page of its DC, a buffer holding what lies under it. ZVG_initCursor must
 * run first to set the DC and allocate those buffers.
 */
#include "frontend/gfx/events.h"

#include <algorithm>
#include <cstring>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "platform/window/window.h"

namespace {

// ---- the queue ----

struct Queue {
  // Slots form two lists through their indices: the queued events from head to tail, linked both
  // ways, and the free slots from freeHead, linked by next only.
  ZVGEvent events[ZVG_EVENT_QUEUE_SIZE];
  int32_t head = -1, tail = -1;
  int32_t freeHead = 0;
  int32_t count = 0;
  // Holds the slot of a queued mouse move that later moves update in place, or -1 when there is
  // none.
  int32_t pendingMove = -1;
  // Stores the character and scan code reported at key-down, indexed by scan code, so the matching
  // key-up reports the same value.
  uint16_t keyCodes[256] = {};
  ZVGHandle window = 0;
};
Queue gQueue;
bool gQueueReady = false;

void ensureQueue() {
  if (!gQueueReady) ZVG_resetEvents();
}

platform::Window asWindow(ZVGHandle h) {
  return reinterpret_cast<platform::Window>(h);
}

uint32_t kindOf(uint32_t message, uintptr_t wParamCharacter, intptr_t lParam) {
  using namespace platform;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Bit 30 of lParam is set when the key was already down, which makes this key-down a repeat.
      return (static_cast<uint32_t>(lParam) & (1u << 30)) ? ZVG_EVT_KEYREPEAT : ZVG_EVT_KEYDOWN;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return ZVG_EVT_KEYUP;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      return ZVG_EVT_MOUSEDOWN;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      return ZVG_EVT_MOUSEUP;
    case WM_MOUSEMOVE:
      return ZVG_EVT_MOUSEMOVE;
    case WM_TIMER:
      return ZVG_EVT_TIMER;
    case WM_CHAR:
    case WM_SYSCHAR:
      // Characters that no key-down took (text typed without a key of its
      // own) come as a press of no key that types them.
      return (wParamCharacter & 0xFF) ? uint32_t{ZVG_EVT_KEYDOWN} : 0u;
    default:
      return 0;
  }
}

void mousePosition(const platform::Message& m, ZVGEvent& e) {
  const ZVGMouseScale& s = ZVG_mouseScale;
  // Before a full-screen start there is no recorded size to scale by.
  if (s.screenWidth > 0 && s.screenHeight > 0 && s.dcWidth > 0 && s.dcHeight > 0) {
    // Scaling is done in 64 bits. For example, a screen width of 1280, a DC width of 640 and m.x =
    // 300 give 150.
    e.where_x = static_cast<int32_t>(int64_t{m.x} * s.dcWidth / s.screenWidth);
    e.where_y = static_cast<int32_t>(int64_t{m.y} * s.dcHeight / s.screenHeight);
    return;
  }
  // Without a scale, the point is converted from screen to client coordinates of the registered
  // window, else the event window, else the message's own window.
  ZVGHandle w = ZVG_state.registeredWindow ? ZVG_state.registeredWindow : gQueue.window;
  platform::Window win = w ? asWindow(w) : m.window;
  platform::Point p = platform::screenToClient(win, {m.x, m.y});
  e.where_x = p.x;
  e.where_y = p.y;
}

uint32_t buttonModifiers(uintptr_t wParam) {
  uint32_t mods = 0;
  if (wParam & platform::MK_LBUTTON) mods |= ZVG_LEFT_BUTTON_HELD;
  if (wParam & platform::MK_RBUTTON) mods |= ZVG_RIGHT_BUTTON_HELD;
  if (wParam & platform::MK_SHIFT) mods |= ZVG_SHIFT_HELD;
  if (wParam & platform::MK_CONTROL) mods |= ZVG_CTRL_HELD;
  return mods;
}

// Takes a character message waiting at the front of the queue.
bool takeWaiting(uint32_t message, uint32_t& ch) {
  platform::Message next;
  // The first peek does not remove the message, so a message of another kind stays queued.
  if (!platform::peekMessage(next, nullptr, false) || next.message != message) return false;
  platform::peekMessage(next, nullptr, true);
  ch = static_cast<uint32_t>(next.wParam) & 0xFF;
  return true;
}

void append(const ZVGEvent& e) {
  Queue& q = gQueue;
  // When the queue is full the event is dropped.
  if (q.count >= ZVG_EVENT_QUEUE_SIZE || q.freeHead < 0) return;
  int32_t i = q.freeHead;
  q.freeHead = q.events[i].next;
  q.events[i] = e;
  q.events[i].next = -1;
  q.events[i].prev = q.tail;
  if (q.tail >= 0) {
    q.events[q.tail].next = i;
  } else {
    q.head = i;
  }
  q.tail = i;
  q.count++;
  // This move becomes the one that later moves fold into.
  if (e.what == ZVG_EVT_MOUSEMOVE) q.pendingMove = i;
}

void convert(const platform::Message& m) {
  Queue& q = gQueue;
  ZVGEvent e{};
  e.what = kindOf(m.message, m.wParam, m.lParam);
  switch (m.message) {
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
      e.message = ZVG_LEFT_BUTTON;
      break;
    case platform::WM_LBUTTONDBLCLK:
      e.message = ZVG_LEFT_BUTTON;
      e.modifiers = ZVG_DOUBLE_CLICK;
      break;
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
      e.message = ZVG_RIGHT_BUTTON;
      break;
    case platform::WM_RBUTTONDBLCLK:
      e.message = ZVG_RIGHT_BUTTON;
      e.modifiers = ZVG_DOUBLE_CLICK;
      break;
    default:
      break;
  }
  const bool mouse = e.what & (ZVG_EVT_MOUSEDOWN | ZVG_EVT_MOUSEUP | ZVG_EVT_MOUSEMOVE);
  if (mouse) {
    mousePosition(m, e);
    e.modifiers |= buttonModifiers(m.wParam);
  }
  // A move that arrives while another move is pending only updates the pending one and is not
  // queued. Any queued event other than a timer or a move ends the folding, so moves after it
  // queue in order.
  if (e.what == ZVG_EVT_MOUSEMOVE && q.pendingMove >= 0) {
    q.events[q.pendingMove].where_x = e.where_x;
    q.events[q.pendingMove].where_y = e.where_y;
    e.what = 0;
  } else if (e.what != 0 && e.what != ZVG_EVT_TIMER && e.what != ZVG_EVT_MOUSEMOVE) {
    q.pendingMove = -1;
  }
  // translateMessage may post the character for a key-down, which the key-down branch below then
  // takes from the queue.
  platform::translateMessage(m);
  const bool loneCharacter = m.message == platform::WM_CHAR || m.message == platform::WM_SYSCHAR;
  if (e.what && loneCharacter) {
    e.message = static_cast<uint32_t>(m.wParam) & 0xFF;
    if (m.message == platform::WM_SYSCHAR) e.modifiers |= ZVG_ALT_HELD;
    if (platform::getKeyState(platform::VK_SHIFT) < 0) e.modifiers |= ZVG_SHIFT_HELD;
    if (platform::getKeyState(platform::VK_CONTROL) < 0) e.modifiers |= ZVG_CTRL_HELD;
  } else if (e.what & (ZVG_EVT_KEYDOWN | ZVG_EVT_KEYREPEAT | ZVG_EVT_KEYUP)) {
    const uint32_t lp = static_cast<uint32_t>(m.lParam);
    const uint32_t scan = (lp >> 16) & 0xFF;
    if (e.what == ZVG_EVT_KEYUP) {
      // A key-up reports what its key-down stored and clears that entry.
      e.message = q.keyCodes[scan];
      q.keyCodes[scan] = 0;
    } else {
      uint32_t ch = 0;
      // The character waiting after translation joins the key-down, so 'a' on scan code 0x1E gives
      // 0x1E61. A repeat also carries the repeat count from lParam's low word in the top 16 bits.
      takeWaiting(platform::WM_CHAR, ch);
      takeWaiting(platform::WM_SYSCHAR, ch);
      e.message = (ch & 0xFF) | (scan << 8);
      q.keyCodes[scan] = static_cast<uint16_t>(e.message);
      if (e.what == ZVG_EVT_KEYREPEAT) e.message |= (lp & 0xFFFF) << 16;
    }
    // Bit 29 of lParam is set while Alt is held, and getKeyState is negative while a key is down.
    if (lp & (1u << 29)) e.modifiers |= ZVG_ALT_HELD;
    if (platform::getKeyState(platform::VK_SHIFT) < 0) e.modifiers |= ZVG_SHIFT_HELD;
    if (platform::getKeyState(platform::VK_CONTROL) < 0) e.modifiers |= ZVG_CTRL_HELD;
  }
  if (e.what != 0) {
    e.when = m.time;
    append(e);
  }
  // Every message is dispatched, whether or not it was queued.
  platform::dispatchMessage(m);
}

// ---- the cursor ----

struct CursorState {
  ZVGCursor cursor{};
  // The count is 0 when the cursor is shown and below 0 when hidden; each hide lowers it, and each
  // show raises it up to 0.
  int32_t showCount = -1;
  int32_t pushedCount = -1;
  int32_t suspendedCount = -1;
  ZVGColor color = 0;
  ZVGDC* dc = nullptr;
  int32_t x = 0, y = 0;
  ZVGRect rect{0, 0, 32, 32};
  // What lies under the cursor, one buffer for every page of the DC.
  void* save[ZVG_MAX_CURSOR_PAGES] = {};
  bool saved[ZVG_MAX_CURSOR_PAGES] = {};
};
CursorState gCursor;

constexpr ZVGCursor makeArrow() {
  ZVGCursor c{};
  // The arrow body, one pixel inside its outline; the tip is at (1, 1).
  for (int row = 0; row < 17; row++) {
    // Rows 0-11 widen by one pixel each and rows 12-16 narrow by two, never below 2, so row 13 is
    // 8 pixels wide.
    int width = row < 12 ? row + 1 : 12 - (row - 11) * 2;
    if (width < 2) width = 2;
    for (int col = 0; col < width && col < 12; col++) {
      int px = 1 + col, py = 1 + row;
      c.image[py * 4 + px / 8] |= static_cast<uint8_t>(0x80u >> (px % 8));
    }
  }
  // The outline is the body grown by one pixel in every direction, so it holds the body plus a
  // one-pixel border.
  for (int py = 0; py < 32; py++) {
    for (int px = 0; px < 32; px++) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; dy++) {
        for (int dx = -1; dx <= 1 && !near; dx++) {
          int sx = px + dx, sy = py + dy;
          if (sx >= 0 && sx < 32 && sy >= 0 && sy < 32 &&
              (c.image[sy * 4 + sx / 8] & (0x80u >> (sx % 8)))) {
            near = true;
          }
        }
      }
      if (near) c.outline[py * 4 + px / 8] |= static_cast<uint8_t>(0x80u >> (px % 8));
    }
  }
  c.hotX = 1;
  c.hotY = 1;
  return c;
}
constexpr ZVGCursor kArrow = makeArrow();

ZVGDeviceRecord* cursorRecord() {
  ZVGDC* dc = gCursor.dc;
  // Only a display DC with a device record has pages; any other DC gives null and counts as one
  // page.
  if (!dc || !ZVG_isDisplayDC(dc) || !dc->v) return nullptr;
  return static_cast<ZVGDeviceRecord*>(dc->v);
}

int32_t pageCount() {
  if (!cursorRecord()) return 1;
  return std::clamp(gCursor.dc->maxPage + 1, 1, ZVG_MAX_CURSOR_PAGES);
}

ZVGDC* cursorDC() {
  return gCursor.dc;
}

// Switches the page that drawing goes to; a current DC's block follows.
void selectPage(ZVGDC* dc, ZVGDeviceRecord* rec, int32_t page) {
  if (!rec || !rec->setActivePage || rec->activePage == page) return;
  rec->setActivePage(dc, page);
  // The current DC's working copy in ZVG_dc must follow the page change, because the drawing
  // entries compute their offsets from its surface.
  if (dc == ZVG_currentDC) {
    ZVG_dc.surface = dc->surface;
    ZVG_dc.activePageOffset = dc->activePageOffset;
  }
}

int32_t visualPage() {
  ZVGDeviceRecord* rec = cursorRecord();
  return rec ? std::clamp(rec->visualPage, 0, pageCount() - 1) : 0;
}

void drawOnPage(int32_t page) {
  ZVGDC* dc = cursorDC();
  // A page that shows the cursor already keeps what it saved under it.
  if (!dc || page < 0 || page >= pageCount() || !gCursor.save[page] || gCursor.saved[page]) return;
  ZVGDeviceRecord* rec = cursorRecord();
  const int32_t oldActive = rec ? rec->activePage : 0;
  selectPage(dc, rec, page);
  const ZVGRect& r = gCursor.rect;
  // The saved area is clipped to the DC while the icon is drawn at the full box; afterwards the
  // active page is put back.
  dc->r.saveArea(dc, std::max(0, r.left), std::max(0, r.top), std::min(r.right, dc->maxX + 1),
                 std::min(r.bottom, dc->maxY + 1), gCursor.save[page]);
  gCursor.saved[page] = true;
  dc->r.putIcon(dc, r.left, r.top, 4, 32, gCursor.cursor.outline, gCursor.cursor.image,
                gCursor.color);
  selectPage(dc, rec, oldActive);
}

void eraseOnPage(int32_t page) {
  ZVGDC* dc = cursorDC();
  if (!dc || page < 0 || page >= pageCount() || !gCursor.save[page] || !gCursor.saved[page]) {
    return;
  }
  ZVGDeviceRecord* rec = cursorRecord();
  const int32_t oldActive = rec ? rec->activePage : 0;
  selectPage(dc, rec, page);
  dc->r.restoreArea(dc, gCursor.save[page]);
  gCursor.saved[page] = false;
  selectPage(dc, rec, oldActive);
}

void freeSaveBuffers() {
  for (auto& p : gCursor.save) {
    ZVG_free(p);
    p = nullptr;
  }
  for (bool& s : gCursor.saved) s = false;
}

// Far beyond any screen, and far enough from the int32 limits that the
// cursor's box (hot spot, 32 pixels) never wraps.
int32_t clampCoord(int64_t v) {
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

void placeRect() {
  const int32_t left = clampCoord(int64_t{gCursor.x} - gCursor.cursor.hotX);
  const int32_t top = clampCoord(int64_t{gCursor.y} - gCursor.cursor.hotY);
  gCursor.rect = {left, top, left + 32, top + 32};
}

bool softwareCursor() {
  // Any cursor DC means a library-drawn cursor. With a hardware cursor no save buffers are
  // allocated, so drawOnPage and eraseOnPage return at once.
  return gCursor.dc != nullptr;
}

}  // namespace

// ---- queue interface ----

void ZVG_resetEvents() {
  Queue& q = gQueue;
  for (int32_t i = 0; i < ZVG_EVENT_QUEUE_SIZE; i++) {
    q.events[i] = {};
    // Chains slot 0 to slot 1 and onward to the last slot, whose -1 ends the free list.
    q.events[i].next = i + 1 < ZVG_EVENT_QUEUE_SIZE ? i + 1 : -1;
    q.events[i].prev = -1;
  }
  q.head = q.tail = -1;
  q.freeHead = 0;
  q.count = 0;
  q.pendingMove = -1;
  std::memset(q.keyCodes, 0, sizeof q.keyCodes);
  gQueueReady = true;
}

void ZVG_setEventWindow(ZVGHandle window) {
  gQueue.window = window;
  ZVG_resetEvents();
}

ZVGHandle ZVG_getEventWindow() {
  return gQueue.window;
}

void ZVG_pumpEvents() {
  ensureQueue();
  platform::Message m;
  while (platform::peekMessage(m, nullptr, true)) convert(m);
  ZVG_fdRefreshDisplay();
}

int32_t ZVG_getEvent(ZVGEvent* evt, uint32_t mask) {
  ZVG_pumpEvents();
  Queue& q = gQueue;
  // The walk starts at head, so the oldest matching event is taken first; events that do not match
  // the mask stay queued in their order.
  for (int32_t i = q.head; i >= 0; i = q.events[i].next) {
    ZVGEvent& e = q.events[i];
    if (!(e.what & mask)) continue;
    if (e.prev >= 0) {
      q.events[e.prev].next = e.next;
    } else {
      q.head = e.next;
    }
    if (e.next >= 0) {
      q.events[e.next].prev = e.prev;
    } else {
      q.tail = e.prev;
    }
    if (evt) *evt = e;
    // Taking a move ends the folding, so the next move queues anew.
    if (e.what == ZVG_EVT_MOUSEMOVE) q.pendingMove = -1;
    e.next = q.freeHead;
    e.prev = -1;
    q.freeHead = i;
    q.count--;
    return 1;
  }
  // A what of 0 marks that no event was returned.
  if (evt) evt->what = 0;
  return 0;
}

void ZVG_flushEvents(uint32_t mask) {
  ZVGEvent e;
  while (ZVG_getEvent(&e, mask)) {
  }
}

int32_t ZVG_queuedEvents() {
  return gQueue.count;
}

// ---- cursor interface ----

void ZVG_releaseCursorDC(ZVGDC* dc) {
  // Unsetting the cursor frees its buffers, so they do not outlive the DC.
  if (dc && gCursor.dc == dc) ZVG_initCursor(nullptr);
}

void ZVG_moveCursorDC(ZVGDC* from, ZVGDC* to) {
  // The DCs share the device and its pages, so what the buffers saved and
  // where the cursor shows stay true.
  if (from && gCursor.dc == from) gCursor.dc = to;
}

void ZVG_initCursor(ZVGDC* dc) {
  freeSaveBuffers();
  gCursor.dc = dc;
  gCursor.showCount = -1;
  if (!dc) return;
  ZVGDeviceRecord* rec = cursorRecord();
  if (!rec || !rec->hardwareCursor) {
    // The buffers are sized for a 32-by-32 box that starts off a byte boundary; with the planar
    // entries that is 658 bytes per page.
    int32_t size = dc->r.areaSize(dc, 1, 1, 33, 33);
    for (int32_t page = 0; page < pageCount(); page++) {
      gCursor.save[page] = size > 0 ? ZVG_malloc(static_cast<size_t>(size)) : nullptr;
    }
  }
  gCursor.color = ZVG_realColor(dc, 15);
  placeRect();
}

const ZVGCursor* ZVG_defaultCursor() {
  return &kArrow;
}

void ZVG_setCursor(const ZVGCursor* cursor) {
  if (!cursor) return;
  // The cursor is hidden first, so the old image is erased with the old box before the new hot
  // spot moves it.
  ZVG_hideCursor();
  gCursor.cursor = *cursor;
  placeRect();
  ZVG_showCursor();
}

void ZVG_setCursorColor(ZVGColor color) {
  gCursor.color = color;
}

void ZVG_showCursor() {
  if (!softwareCursor()) {
    platform::showCursor(true);
    return;
  }
  // Showing an already shown cursor does nothing, so the count never exceeds 0. After two hides,
  // two shows are needed, and the cursor is drawn only on the second.
  if (gCursor.showCount >= 0) return;
  if (++gCursor.showCount == 0) drawOnPage(visualPage());
}

void ZVG_hideCursor() {
  if (!softwareCursor()) {
    platform::showCursor(false);
    return;
  }
  // Only the hide that takes the count from 0 to -1 erases the cursor.
  if (--gCursor.showCount == -1) eraseOnPage(visualPage());
}

bool ZVG_isCursorShown() {
  return softwareCursor() && gCursor.showCount == 0;
}

int32_t ZVG_cursorShowCount() {
  return gCursor.showCount;
}

void ZVG_cursorMoved(int32_t x, int32_t y) {
  // Negative positions are clamped to 0, then moved by the DC's origin.
  x = std::max(0, x);
  y = std::max(0, y);
  // Positions arrive relative to the DC; the cursor lives in screen terms.
  if (gCursor.dc) {
    x = clampCoord(int64_t{x} + gCursor.dc->dcRect.left);
    y = clampCoord(int64_t{y} + gCursor.dc->dcRect.top);
  }
  if (x == gCursor.x && y == gCursor.y) return;
  gCursor.x = x;
  gCursor.y = y;
  if (!softwareCursor() || gCursor.showCount != 0) {
    placeRect();
    return;
  }
  int32_t page = visualPage();
  // The cursor is erased at its old box and drawn at the new one, on the page in view.
  eraseOnPage(page);
  placeRect();
  drawOnPage(page);
}

void ZVG_moveMouse(int32_t x, int32_t y) {
  if (ZVG_state.fullScreenWindow) {
    ZVG_setMousePos(x, y);
    return;
  }
  // The drawn cursor is updated before the system pointer moves; the pointer's position is
  // converted from the event window's client area to the screen.
  if (gCursor.dc) ZVG_cursorMoved(x, y);
  platform::Point p{x, y};
  if (gQueue.window) p = platform::clientToScreen(asWindow(gQueue.window), p);
  platform::setCursorPos(p.x, p.y);
}

void ZVG_showCursorOnPage(int32_t page) {
  if (ZVG_isCursorShown()) drawOnPage(page);
}

void ZVG_hideCursorOnPage(int32_t page) {
  if (ZVG_isCursorShown()) eraseOnPage(page);
}

void ZVG_suspendCursor() {
  // Records the count at suspend time. ZVG_resumeCursor shows the cursor only if it was shown then
  // and is still hidden.
  gCursor.suspendedCount = gCursor.showCount;
  if (gCursor.showCount == 0) ZVG_hideCursor();
}

void ZVG_resumeCursor() {
  if (gCursor.suspendedCount == 0 && gCursor.showCount < 0) {
    gCursor.showCount = -1;
    ZVG_showCursor();
  }
}

void ZVG_pushCursorHidden() {
  // Lowers the count without drawing or erasing and records the result. ZVG_popCursorShow restores
  // that recorded count and then calls ZVG_showCursor once.
  gCursor.showCount--;
  gCursor.pushedCount = gCursor.showCount;
}

void ZVG_popCursorShow() {
  gCursor.showCount = gCursor.pushedCount;
  ZVG_showCursor();
}
