/*
 * Tests the library's event queue and cursors, feeding scripted platform input through the window
 * fixture and reading events back with ZVG_getEvent. The key and mouse helpers build the scripted
 * inputs. CursorTest fills a 32-bit memory DC with a known pattern and snapshots it first, so a
 * test can check that every cursor drawing is undone pixel for pixel. PagedDisplay is a fake
 * 32-bit driver whose pages are static arrays. The display tests register it, call ZVG_init, set
 * mode 19 and then create display DCs, in that order, to follow the cursor across visual pages and
 * DC destruction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/packed.h"
#include "platform/os/system.h"
#include "platform/window/keys.h"
#include "tests/frontend/gfx/window_fixture.h"

namespace {

using platform::ScriptedInput;
using Kind = platform::ScriptedInput::Kind;

// Builds a scripted keyboard input of the given kind for virtual key vk.
ScriptedInput key(Kind kind, int vk) {
  ScriptedInput in;
  in.kind = kind;
  in.vk = vk;
  return in;
}
// Builds a scripted mouse input at (x, y); the mask test below shows button 1 as the right button
// and 0 as the left.
ScriptedInput mouse(Kind kind, int x, int y, int button = 0) {
  ScriptedInput in;
  in.kind = kind;
  in.x = x;
  in.y = y;
  in.button = button;
  return in;
}

class EventTest : public gfxtest::WindowTest {};

// Each Key input yields a key-down and a key-up, so 150 inputs offer 300 events. Only 100 are
// kept, and they alternate down/up from the start, so the first 50 keys survive and later ones are
// dropped rather than overwriting.
TEST_F(EventTest, AFullQueueKeepsTheFirstHundred) {
  for (int i = 0; i < 150; i++) platform::injectInput(key(Kind::Key, 'A'));
  ZVG_pumpEvents();
  EXPECT_EQ(ZVG_queuedEvents(), 100);
  ZVGEvent e;
  for (int i = 0; i < 100; i++) {
    ASSERT_TRUE(ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT));
    EXPECT_EQ(e.what, i % 2 == 0 ? ZVG_EVT_KEYDOWN : ZVG_EVT_KEYUP) << i;
  }
  // On an empty queue the call returns false and sets e.what to 0.
  EXPECT_FALSE(ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT));
  EXPECT_EQ(e.what, 0u);
  // The freed slots are usable again.
  platform::injectInput(key(Kind::Key, 'B'));
  // One key gives exactly two events, so none of the 200 dropped events were left waiting in the
  // queue.
  ZVG_pumpEvents();
  EXPECT_EQ(ZVG_queuedEvents(), 2);
}

TEST_F(EventTest, MovesMergeIntoTheFirstUntilTaken) {
  platform::injectInput(mouse(Kind::Move, 1, 2));
  platform::Message first;
  // The first move is peeked into `first` to learn its timestamp. The pause after it makes later
  // moves carry later times, so the check that the merged event keeps the first time is
  // meaningful.
  ASSERT_TRUE(platform::peekMessage(first, nullptr, false));
  platform::sleepMs(3);
  // Nine more moves to (i, 2i) end at (10, 20), which the single merged event must report.
  for (int i = 2; i <= 10; i++) platform::injectInput(mouse(Kind::Move, i, 2 * i));
  ZVG_pumpEvents();
  ASSERT_EQ(ZVG_queuedEvents(), 1);
  ZVGEvent e;
  ASSERT_TRUE(ZVG_getEvent(&e, ZVG_EVT_MOUSEMOVE));
  EXPECT_EQ(e.when, first.time);
  EXPECT_EQ(e.where_x, 10);
  EXPECT_EQ(e.where_y, 20);
  // Once taken, a move starts a new event; a click ends merging.
  platform::injectInput(mouse(Kind::Move, 3, 3));
  platform::injectInput(mouse(Kind::Click, 4, 4));
  // This move follows the button events, so it starts a new move event instead of merging into the
  // earlier one.
  platform::injectInput(mouse(Kind::Move, 5, 5));
  ZVG_pumpEvents();
  std::vector<uint32_t> kinds;
  while (ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT)) kinds.push_back(e.what);
  // The click's own move merges into the pending one before the button.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{ZVG_EVT_MOUSEMOVE, ZVG_EVT_MOUSEDOWN, ZVG_EVT_MOUSEUP,
                                          ZVG_EVT_MOUSEMOVE}));
}

TEST_F(EventTest, KeyUpCarriesTheCodeOfItsKeyDown) {
  // Shift goes down first, so the Return events are pumped while the key state shows Shift held.
  platform::injectInput(key(Kind::KeyDown, platform::VK_SHIFT));
  platform::injectInput(key(Kind::KeyDown, platform::VK_RETURN));
  platform::injectInput(key(Kind::KeyDown, platform::VK_RETURN));  // auto-repeat
  platform::injectInput(key(Kind::KeyUp, platform::VK_RETURN));
  // Modifiers are read from the key state while the pump runs.
  ZVG_pumpEvents();
  // Shift is released only after the pump. Its key-up is fetched later by ZVG_getEvent itself and
  // so reads modifiers 0.
  platform::injectInput(key(Kind::KeyUp, platform::VK_SHIFT));
  ZVGEvent shift, down, repeat, up;
  ASSERT_TRUE(ZVG_getEvent(&shift, ZVG_EVT_EVERYEVENT));
  ASSERT_TRUE(ZVG_getEvent(&down, ZVG_EVT_EVERYEVENT));
  ASSERT_TRUE(ZVG_getEvent(&repeat, ZVG_EVT_EVERYEVENT));
  ASSERT_TRUE(ZVG_getEvent(&up, ZVG_EVT_EVERYEVENT));
  // message packs the character in bits 0-7 and the scan code in bits 8-15, e.g. 13 | scan << 8
  // for Return. A repeat also sets 1 << 16.
  const uint32_t scan = static_cast<uint32_t>(platform::scanCodeOfVirtualKey(platform::VK_RETURN));
  EXPECT_EQ(down.what, ZVG_EVT_KEYDOWN);
  EXPECT_EQ(down.message, 13u | scan << 8);
  EXPECT_EQ(down.modifiers, ZVG_SHIFT_HELD);
  // Key events carry no mouse position, so where_x is 0.
  EXPECT_EQ(down.where_x, 0);
  EXPECT_EQ(repeat.what, ZVG_EVT_KEYREPEAT);
  EXPECT_EQ(repeat.message, (13u | scan << 8) | 1u << 16);
  EXPECT_EQ(up.what, ZVG_EVT_KEYUP);
  // The key-up's message equals its key-down's, character included.
  EXPECT_EQ(up.message, down.message);
  ZVGEvent shiftUp;
  ASSERT_TRUE(ZVG_getEvent(&shiftUp, ZVG_EVT_EVERYEVENT));
  EXPECT_EQ(shiftUp.message, shift.message);
  EXPECT_EQ(shiftUp.modifiers, 0u);
}

// A key's character rides on its key-down; text that came without a key
// comes as key-downs of no key, one a character.
TEST_F(EventTest, TypedKeysAndTextCarryTheirCharacters) {
  // This text input is expected to arrive as two key-downs with messages 'a' and 0xE9. Neither has
  // a scan code or a key-up.
  ScriptedInput text;
  text.kind = Kind::Text;
  text.text = "a\xC3\xA9";
  platform::injectInput(key(Kind::Key, 'R'));
  platform::injectInput(text);
  ZVG_pumpEvents();
  std::vector<std::pair<uint32_t, uint32_t>> got;
  ZVGEvent e;
  while (ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT)) got.push_back({e.what, e.message});
  // With no Shift held, the character for 'R' is lowercase 'r'.
  const uint32_t scan = static_cast<uint32_t>(platform::scanCodeOfVirtualKey('R'));
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{ZVG_EVT_KEYDOWN, 'r' | scan << 8},
                                                             {ZVG_EVT_KEYUP, 'r' | scan << 8},
                                                             {ZVG_EVT_KEYDOWN, 'a'},
                                                             {ZVG_EVT_KEYDOWN, 0xE9}}));
}

// Nothing is pumped explicitly, so ZVG_getEvent fetches pending input itself. A MOUSEDOWN mask
// takes only button presses, oldest first, and leaves the other events queued in their original
// order.
TEST_F(EventTest, AButtonMaskSkipsAndKeepsTheRestInOrder) {
  platform::injectInput(mouse(Kind::Move, 7, 8));
  platform::injectInput(key(Kind::Key, 'Q'));
  platform::injectInput(mouse(Kind::ButtonDown, 11, 12, 1));
  platform::injectInput(mouse(Kind::ButtonDown, 13, 14, 0));
  ZVGEvent e;
  ASSERT_TRUE(ZVG_getEvent(&e, ZVG_EVT_MOUSEDOWN));
  EXPECT_EQ(e.message, ZVG_RIGHT_BUTTON);
  // modifiers report the buttons held after the press, so the second press shows both buttons.
  EXPECT_EQ(e.modifiers, ZVG_RIGHT_BUTTON_HELD);
  EXPECT_EQ(e.where_x, 11);
  EXPECT_EQ(e.where_y, 12);
  ASSERT_TRUE(ZVG_getEvent(&e, ZVG_EVT_MOUSEDOWN));
  EXPECT_EQ(e.message, ZVG_LEFT_BUTTON);
  EXPECT_EQ(e.modifiers, ZVG_LEFT_BUTTON_HELD | ZVG_RIGHT_BUTTON_HELD);
  std::vector<uint32_t> rest;
  while (ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT)) rest.push_back(e.what);
  // Each button press moves the mouse to its place first.
  EXPECT_EQ(rest, (std::vector<uint32_t>{ZVG_EVT_MOUSEMOVE, ZVG_EVT_KEYDOWN, ZVG_EVT_KEYUP,
                                         ZVG_EVT_MOUSEMOVE, ZVG_EVT_MOUSEMOVE}));
}

TEST_F(EventTest, DesktopShowAndHideGoToTheSystemCursor) {
  // The three ZVG calls net one decrement of the system cursor counter, and showCursor(false)
  // takes one more, giving start - 2.
  const int start = platform::showCursor(true);
  ZVG_hideCursor();
  ZVG_hideCursor();
  ZVG_showCursor();
  EXPECT_EQ(platform::showCursor(false), start - 2);
}

// A 32-bit memory DC that carries the software cursor.
class CursorTest : public gfxtest::WindowTest {
 protected:
  // The pattern 0x00010203 * (i % 71) + 7 is never 0, the outline colour, so stray cursor pixels
  // show up in a snapshot. before is taken before the cursor is attached.
  void SetUp() override {
    WindowTest::SetUp();
    dc = ZVG_createMemoryDC(80, 60, 32, nullptr);
    ASSERT_NE(dc, nullptr);
    auto* p = static_cast<uint32_t*>(dc->surface);
    for (int i = 0; i < 80 * 60; i++) p[i] = 0x00010203u * static_cast<uint32_t>(i % 71) + 7;
    before = snapshot();
    // The cursor starts hidden with show count -1, so attaching and setting it leaves the surface
    // unchanged.
    ZVG_initCursor(dc);
    ZVG_setCursor(ZVG_defaultCursor());
  }
  std::vector<uint32_t> snapshot() const {
    auto* p = static_cast<const uint32_t*>(dc->surface);
    return {p, p + 80 * 60};
  }
  // Pixels are row-major, 80 per line.
  uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(dc->surface)[y * 80 + x]; }

  ZVGDC* dc = nullptr;
  std::vector<uint32_t> before;
};

// From 0, two hides reach -2, and one show only brings it back to -1, still hidden. A second show
// reaches 0, so the count must climb back to 0 before the cursor appears.
TEST_F(CursorTest, ShowCountNeedsAShowForEveryHide) {
  EXPECT_EQ(ZVG_cursorShowCount(), -1);
  ZVG_showCursor();
  EXPECT_TRUE(ZVG_isCursorShown());
  ZVG_showCursor();  // at 0: nothing
  EXPECT_EQ(ZVG_cursorShowCount(), 0);
  ZVG_hideCursor();
  ZVG_hideCursor();
  ZVG_showCursor();
  EXPECT_FALSE(ZVG_isCursorShown());
  ZVG_showCursor();
  EXPECT_TRUE(ZVG_isCursorShown());
}

TEST_F(CursorTest, DrawsAndErasesExactly) {
  ZVG_cursorMoved(20, 10);
  EXPECT_EQ(snapshot(), before);  // hidden: nothing drawn
  ZVG_showCursor();
  const ZVGColor color = ZVG_realColor(dc, 15);
  EXPECT_EQ(at(20, 10), color);                                // the hot spot is the arrow's tip
  EXPECT_EQ(at(19, 9), 0u);                                    // outline
  EXPECT_EQ(at(19 + 31, 9 + 31), before[(9 + 31) * 80 + 50]);  // inside the box, outside the arrow
  EXPECT_EQ(at(18, 9), before[9 * 80 + 18]);                   // left of the box
  // A move puts back what was under the old place and draws at the new one.
  ZVG_cursorMoved(70, 55);  // partly outside the DC
  EXPECT_EQ(at(20, 10), before[10 * 80 + 20]);
  EXPECT_EQ(at(70, 55), color);
  ZVG_hideCursor();
  EXPECT_EQ(snapshot(), before);
  // Negative positions are taken as 0.
  ZVG_showCursor();
  ZVG_cursorMoved(-5, -5);
  ZVG_hideCursor();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CursorTest, MovesAreTakenFromTheDCOriginAndNeverWrap) {
  // The DC origin is added to each position, so (20, 10) lands on pixel (30, 15).
  dc->dcRect.left = 10;
  dc->dcRect.top = 5;
  ZVG_showCursor();
  ZVG_cursorMoved(20, 10);
  const ZVGColor color = ZVG_realColor(dc, 15);
  EXPECT_EQ(at(30, 15), color);
  EXPECT_EQ(at(20, 10), before[10 * 80 + 20]);
  // The same place again, given relative to the DC, changes nothing.
  const auto drawn = snapshot();
  ZVG_cursorMoved(20, 10);
  EXPECT_EQ(snapshot(), drawn);
  // Far off positions and hot spots stay outside the DC without overflow.
  ZVG_cursorMoved(INT32_MAX, INT32_MAX);
  EXPECT_EQ(snapshot(), before);
  ZVGCursor odd = *ZVG_defaultCursor();
  // Extreme hot spots subtracted from the position must not wrap the cursor into the DC either.
  odd.hotX = INT32_MIN;
  odd.hotY = INT32_MAX;
  ZVG_setCursor(&odd);
  ZVG_cursorMoved(3, 3);
  ZVG_hideCursor();
  EXPECT_EQ(snapshot(), before);
}

// A 32-bit display of pageCount pages (two unless a test says otherwise)
// whose pages are plain memory.
struct PagedDisplay {
  // Each page is 64x48 pixels. The arrays hold up to eight pages, and pageCount is read by init,
  // so a test sets it before ZVG_init.
  static constexpr int kW = 64, kH = 48;
  static inline int pageCount = 2;
  static inline uint32_t pages[8][kW * kH];
  static inline ZVGDeviceRecord record;

  // Counts down the use count that init set to 1.
  static void close(ZVGDC*) { record.useCount--; }
  // Pointing dc->surface at the chosen array is what makes drawing go to the active page.
  static void setActive(ZVGDC* dc, int32_t page) {
    record.activePage = page;
    dc->surface = pages[page];
  }
  // Only records the visible page in record, where the tests read it.
  static void setVisual(ZVGDC*, int32_t page, int32_t) { record.visualPage = page; }
  // Fills mode row 19 with the driver id, reports class ZVG_CLASS_DDRAW, and returns 1.
  static int32_t detect(int32_t id, int32_t, int32_t* driverClass, int32_t*, ZVGModeRow* modes) {
    modes[19] = {static_cast<uint8_t>(id), 2, 0};
    *driverClass = ZVG_CLASS_DDRAW;
    return 1;
  }
  static int32_t init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                      int32_t) {
    // The record is reset on every init, so each display DC is bound to one shared record.
    record = {};
    record.close = close;
    record.setActivePage = setActive;
    record.setVisualPage = setVisual;
    record.useCount = 1;
    dc->v = &record;
    dc->type = ZVG_DC_DISPLAY;
    dc->maxX = kW - 1;
    dc->maxY = kH - 1;
    dc->bitsPerPixel = 32;
    dc->maxColor = 0xFFFFFFFF;
    // maxPage follows pageCount, e.g. start(3) gives pages 0 to 2.
    dc->maxPage = pageCount - 1;
    dc->bytesPerLine = kW * 4;
    dc->surface = pages[0];
    dc->pf = ZVG_pf32ARGB;
    dc->redMaskSize = dc->greenMaskSize = dc->blueMaskSize = 8;
    dc->redFieldPosition = 16;
    dc->greenFieldPosition = 8;
    // The packed 32-bit routines draw into the page arrays for real, so the cursor's pixels can be
    // checked there.
    ZVG_pack32Vectors(dc);
    return 1;
  }
};
// Binds the name DDRAW32.DRV to the fake's detect and init; tests register it before ZVG_init.
const ZVGDriverHeader kPagedHeader =
    ZVG_makeDriverHeader("DDRAW32.DRV", ZVG_CLASS_DDRAW, PagedDisplay::detect, PagedDisplay::init);

TEST_F(EventTest, TheDisplayCursorFollowsTheVisualPage) {
  ASSERT_EQ(ZVG_registerDriver("DDRAW32.DRV", &kPagedHeader), 0);
  int32_t driver = -1, mode = -1;
  ASSERT_TRUE(ZVG_init(&driver, &mode, nullptr));
  ASSERT_TRUE(ZVG_setMode(19));
  ZVGDC* dc = ZVG_createDisplayDC(2);
  ASSERT_NE(dc, nullptr);
  // The new display DC carries the hidden default cursor at its centre.
  EXPECT_EQ(ZVG_cursorShowCount(), -1);
  auto& pages = PagedDisplay::pages;
  for (int p = 0; p < 2; p++) {
    for (int i = 0; i < PagedDisplay::kW * PagedDisplay::kH; i++)
      pages[p][i] = uint32_t(i * 977 + p);
  }
  std::vector<uint32_t> page0(pages[0], pages[0] + 64 * 48), page1(pages[1], pages[1] + 64 * 48);
  auto same = [&](int p, const std::vector<uint32_t>& v) {
    return std::equal(v.begin(), v.end(), pages[p]);
  };
  ZVG_showCursor();
  const ZVGColor color = ZVG_realColor(dc, 15);
  // The centre of the 64x48 page is (63/2, 47/2) = (31, 23) in integer division, where the
  // cursor's tip lands.
  EXPECT_EQ(pages[0][23 * 64 + 31], color);
  EXPECT_TRUE(same(1, page1));
  // Showing page 1 restores page 0 exactly and draws the cursor on page 1, while drawing stays on
  // active page 0.
  ZVG_setVisualPage(dc, 1, 0);
  EXPECT_TRUE(same(0, page0));
  EXPECT_EQ(pages[1][23 * 64 + 31], color);
  EXPECT_EQ(PagedDisplay::record.activePage, 0);  // drawing still goes to page 0
  ZVG_hideCursor();
  EXPECT_TRUE(same(0, page0));
  EXPECT_TRUE(same(1, page1));
  ZVG_exit();
  // After exit the cursor is back at its hidden count of -1.
  EXPECT_EQ(ZVG_cursorShowCount(), -1);
}

// A display started on kPagedHeader with `count` pages.
class PagedCursorTest : public EventTest {
 protected:
  void start(int count) {
    // Set before ZVG_init so PagedDisplay::init gives the DC pageCount - 1 as maxPage.
    PagedDisplay::pageCount = count;
    ASSERT_EQ(ZVG_registerDriver("DDRAW32.DRV", &kPagedHeader), 0);
    int32_t driver = -1, mode = -1;
    ASSERT_TRUE(ZVG_init(&driver, &mode, nullptr));
    ASSERT_TRUE(ZVG_setMode(19));
  }
  // Known pixels on every page (after the display DCs were made and cleared).
  static void paint() {
    // All eight arrays are painted, including pages beyond pageCount, so untouched can check any
    // page.
    for (int p = 0; p < 8; p++) {
      for (int i = 0; i < kSize; i++) PagedDisplay::pages[p][i] = uint32_t(i * 977 + p);
    }
  }
  void TearDown() override {
    ZVG_exit();
    // pageCount is static and outlives the test, so it is put back to the default two pages.
    PagedDisplay::pageCount = 2;
    EventTest::TearDown();
  }
  // True when page p still holds paint()'s pattern i * 977 + p.
  static bool untouched(int p) {
    for (int i = 0; i < kSize; i++) {
      if (PagedDisplay::pages[p][i] != uint32_t(i * 977 + p)) return false;
    }
    return true;
  }
  static constexpr int kSize = PagedDisplay::kW * PagedDisplay::kH;
};

TEST_F(PagedCursorTest, EveryPageOfTheDisplayKeepsItsOwnSaveUnder) {
  start(3);
  ZVGDC* dc = ZVG_createDisplayDC(3);
  ASSERT_NE(dc, nullptr);
  paint();
  ZVG_showCursor();
  const ZVGColor color = ZVG_realColor(dc, 15);
  auto& pages = PagedDisplay::pages;
  // Each page restores only what its own save-under took: page 2 gets the cursor, then giving it
  // up restores it exactly, and the final hide restores all three.
  ZVG_setVisualPage(dc, 2, 0);
  EXPECT_EQ(pages[2][23 * 64 + 31], color);
  EXPECT_TRUE(untouched(0));
  EXPECT_TRUE(untouched(1));
  ZVG_setVisualPage(dc, 1, 0);
  EXPECT_EQ(pages[1][23 * 64 + 31], color);
  EXPECT_TRUE(untouched(2));
  ZVG_hideCursor();
  for (int p = 0; p < 3; p++) EXPECT_TRUE(untouched(p)) << p;
}

// The cursor lives on the first display DC; when that one goes first, the
// cursor carries on with the other, and goes with the last.
TEST_F(PagedCursorTest, DestroyingTheCursorsDisplayDCMovesTheCursorOn) {
  start(2);
  ZVGDC* first = ZVG_createDisplayDC(2);
  ZVGDC* second = ZVG_createDisplayDC(2);
  ASSERT_TRUE(first && second);
  paint();
  ZVG_showCursor();
  // Destroying the DC that holds the cursor leaves the cursor shown, now carried by second.
  EXPECT_TRUE(ZVG_destroyDC(first));
  EXPECT_TRUE(ZVG_isCursorShown());
  ZVG_cursorMoved(10, 10);  // erases and draws through the surviving DC
  EXPECT_EQ(PagedDisplay::pages[0][11 * 64 + 11], ZVG_realColor(second, 15));
  ZVG_hideCursor();
  EXPECT_TRUE(untouched(0));
  ZVG_showCursor();
  // Destroying the last display DC takes the cursor with it and resets the show count to -1.
  EXPECT_TRUE(ZVG_destroyDC(second));
  EXPECT_FALSE(ZVG_isCursorShown());
  EXPECT_EQ(ZVG_cursorShowCount(), -1);
}

}  // namespace
