/*
 * Emulates a message-driven window system on SDL: window classes and objects with procedures, one
 * message queue, a keyboard state table, and input from SDL events or the VORANTIS_INPUT script.
 * It all lives in one State that resetWindows clears. Programs drive it through peekMessage or
 * getMessage. When the queue is empty, these first pull in SDL events and due script events; then
 * queued messages, a posted quit and paints come out, in that order. sendMessage calls a procedure
 * at once, bypassing the queue. Destroyed windows stay listed but dead, and each call checks its
 * handle with alive.
 */
#include "platform/window/window.h"
#include "platform/window/input_pending.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/program_name.h"
#include "platform/os/system.h"
#include "platform/window/keys.h"
#include "platform/window/window_sdl.h"

namespace platform {

// The object behind a Window handle, which is its address. It outlives destroyWindow, so stale
// handles still compare and simply fail alive.
struct WindowObject {
  std::string className;
  uint32_t classStyle = 0;
  WindowProc proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::string title;
  Rect rect;  // whole window, screen coordinates
  Window parent = nullptr;
  bool alive = true;
  bool visible = false;
  // The first showing sends WM_SIZE and WM_MOVE; later showings send them only when the window
  // comes back from minimized.
  bool shownOnce = false;
  bool minimized = false;
  // Set by showing, by invalidateWindow and by SDL exposure. Cleared by the paint that peekMessage
  // or updateWindow produces, or by defWindowProc's WM_PAINT.
  bool invalid = false;
  // A disabled window gets no keyboard or mouse messages, though the key table still follows the
  // keys.
  bool enabled = true;
  // Only top-level windows get an SDL window, and only when SDL came up.
  SDL_Window* sdl = nullptr;
  // The picture the screen shows scaled in the window (setWindowShownArea).
  int shownWidth = 0, shownHeight = 0;
  Rect shownArea;
};

namespace {

struct ClassInfo {
  std::string name;
  uint32_t style = 0;
  WindowProc proc = nullptr;
};

// A second press is a double click within 500 ms of the first and within 2 pixels of it on each
// axis.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

struct State {
  std::map<std::string, ClassInfo> classes;            // by lower-cased name
  std::vector<std::unique_ptr<WindowObject>> windows;  // destroyed ones stay until reset
  std::deque<Message> queue;
  bool quitPosted = false;
  int quitCode = 0;
  // Pump passes start at 1 so that script events for pass 1 are due on the first poll. peekMessage
  // adds one only when it finds nothing to return.
  uint32_t pass = 1;
  // For each virtual key, bit 0x80 while it is held and bit 0x01 toggled by each press.
  uint8_t keys[256] = {};
  // The cursor shows while this count is 0 or more; each showCursor(false) lowers it by one.
  int cursorCount = 0;
  int cursorShape = 0;
  SDL_Cursor* arrow = nullptr;
  // The last cursor position in screen coordinates, stamped on every queued message.
  Point cursor;
  Window active = nullptr;
  // Scripted input.
  bool scriptLoaded = false;
  std::vector<ScriptedInput> script;
  // Runs parallel to script and marks an event true once it was delivered, so each event fires
  // once.
  std::vector<bool> scriptDone;
  uint32_t startMs = 0;
  // Double-click detection.
  int lastButton = -1;
  uint32_t lastDownMs = 0;
  Point lastDownAt;
  // Makes the system quit close the windows only once.
  bool systemQuitSeen = false;
  uint32_t exposures = 0;
  // SDL.
  bool sdlTried = false;
  bool sdlOk = false;
};

// Built on first use and never destroyed; resetWindows assigns a fresh State in its place.
State& state() {
  static State s;
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A linear scan, so a handle never made here yields false instead of being dereferenced.
bool alive(Window w) {
  if (!w) return false;
  for (const auto& p : state().windows)
    if (p.get() == w) return p->alive;
  return false;
}

// Tried once: sdlTried and sdlOk cache the outcome, and a failure leaves the module running with
// no windows on screen. When headless, the dummy video driver is requested unless the environment
// already names one.
bool ensureSdl() {
  State& s = state();
  if (s.sdlTried) return s.sdlOk;
  s.sdlTried = true;
  if (isHeadless()) ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  // SIGTERM and SIGINT become a system quit that closes the windows (see
  // peekMessage), not an SDL quit event that nothing acts on.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  installQuitSignalHandlers();
  s.sdlOk = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!s.sdlOk)
    std::fprintf(stderr, "window: no display (%s); running without one\n", SDL_GetError());
  else if (!isHeadless())
    SDL_StartTextInput();
  return s.sdlOk;
}

// Keyboard, scripted and closing input go here: to the active window while it lives, else to the
// first live window without a parent in creation order, else to none.
Window topLevelTarget() {
  State& s = state();
  if (alive(s.active)) return s.active;
  for (const auto& w : s.windows)
    if (w->alive && !w->parent) return w.get();
  return nullptr;
}

// Each message is stamped with the current tick count and the cursor position.
void queueMessage(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  State& s = state();
  Message m;
  m.window = w;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = tickCountMs();
  m.x = s.cursor.x;
  m.y = s.cursor.y;
  s.queue.push_back(m);
}

bool takesInput(Window w) {
  return w && w->enabled;
}

bool keyDown(int vk) {
  return vk > 0 && vk < 256 && (state().keys[vk] & 0x80);
}

// The toggle bit flips only on a press from up, so a held key does not flip it again. For CAPITAL,
// 0x00 becomes 0x81 on the first press, 0x01 on release and 0x80 on the second press.
void setKey(int vk, bool down) {
  if (vk <= 0 || vk >= 256) return;
  uint8_t& k = state().keys[vk];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;  // the toggle bit flips on each press
    k |= 0x80;
  } else {
    k &= static_cast<uint8_t>(~0x80);
  }
}

// The generic modifier keys follow their sided forms.
void setKeyWithSides(int vk, bool down) {
  setKey(vk, down);
  auto generic = [](int left, int right, int both) {
    setKey(both, keyDown(left) || keyDown(right));
  };
  // A generic key presses or releases its left form, and releasing it also clears the right form.
  // A sided key sets the generic one to whether either side is held: LSHIFT down, RSHIFT down,
  // then LSHIFT up leaves SHIFT down.
  switch (vk) {
    case VK_SHIFT:
      setKey(VK_LSHIFT, down);
      if (!down) setKey(VK_RSHIFT, false);
      break;
    case VK_CONTROL:
      setKey(VK_LCONTROL, down);
      if (!down) setKey(VK_RCONTROL, false);
      break;
    case VK_MENU:
      setKey(VK_LMENU, down);
      if (!down) setKey(VK_RMENU, false);
      break;
    case VK_LSHIFT:
    case VK_RSHIFT:
      generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
      break;
    case VK_LCONTROL:
    case VK_RCONTROL:
      generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
      break;
    case VK_LMENU:
    case VK_RMENU:
      generic(VK_LMENU, VK_RMENU, VK_MENU);
      break;
    default:
      break;
  }
}

// Messages name the generic modifier, although the key table keeps the sided form.
int messageKeyOf(int vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

// The key table changes before the window check, so getKeyState follows keys even when no window
// takes input. lParam holds a repeat count of 1, the scan code in bits 16-23, extended at bit 24,
// Alt at 29, previous state at 30 and release at 31. Escape pressed gives 0x00010001 and released
// gives 0xC0010001, which is negative once cast to 32 bits.
void keyEvent(int vk, bool down, bool repeat = false) {
  Window w = topLevelTarget();
  // Read before the table changes, so a second press of a key already held is marked as a repeat.
  const bool wasDown = keyDown(vk);
  setKeyWithSides(vk, down);
  if (!takesInput(w)) return;
  const int msgKey = messageKeyOf(vk);
  bool extended = false;
  const int scan = scanCodeOfVirtualKey(vk, &extended);
  const bool alt = keyDown(VK_MENU);
  // Alt held, or F10 or Alt itself, makes a system key message.
  const bool sys = alt || msgKey == VK_F10 || msgKey == VK_MENU;
  uint32_t l = 1u | (static_cast<uint32_t>(scan & 0xFF) << 16) | (extended ? 1u << 24 : 0u);
  if (alt) l |= 1u << 29;
  if (down) {
    if (wasDown || repeat) l |= 1u << 30;
  } else {
    l |= (1u << 30) | (1u << 31);
  }
  const uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  queueMessage(w, msg, static_cast<uintptr_t>(msgKey),
               static_cast<intptr_t>(static_cast<int32_t>(l)));
}

// With Alt held the character becomes WM_SYSCHAR; lParam is a repeat count of 1.
void charEvent(unsigned char c) {
  Window w = topLevelTarget();
  if (!takesInput(w)) return;
  queueMessage(w, keyDown(VK_MENU) ? WM_SYSCHAR : WM_CHAR, c, 1);
}

// Two-byte UTF-8 sequences are decoded: "é", C3 A9, gives (0x03 << 6) | 0x29 = 0xE9. Three- and
// four-byte sequences are skipped whole, and stray continuation bytes one at a time, as is a lead
// byte at the very end.
void textEvent(std::string_view utf8) {
  // Characters beyond Latin-1 have no single-byte code: they are dropped.
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      len = 2;
    } else if (c >= 0xE0) {
      len = c < 0xF0 ? 3 : 4;
      cp = 0x110000;
    } else if (c >= 0x80) {
      cp = 0x110000;
    }
    if (cp < 256) charEvent(static_cast<unsigned char>(cp));
    i += len;
  }
}

// A scripted key press types what it types on a US keyboard, the character
// following its key-down as text from the keyboard layout does; Backspace,
// Tab, Return and Escape get theirs from translateMessage, and Ctrl with a
// key types nothing here.
constexpr char kDigitsShifted[] = ")!@#$%^&*(";
struct OemKey {
  int vk;
  char plain, shifted;
};
constexpr OemKey kOemKeys[] = {
    {VK_SPACE, ' ', ' '},      {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_COMMA, ',', '<'},  {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},      {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},
    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},
    {VK_DECIMAL, '.', '.'},    {VK_DIVIDE, '/', '/'},
};

// Nothing is typed while Ctrl is held. A letter is a capital when exactly one of Shift and the
// Caps Lock toggle is on, so 'A' with both gives 'a'. Shift+2 gives '@' from the table, keypad
// digits ignore Shift, and other keys give 0.
unsigned char typedCharOf(int vk) {
  if (keyDown(VK_CONTROL)) return 0;
  const bool shift = keyDown(VK_SHIFT);
  if (vk >= 'A' && vk <= 'Z') {
    const bool caps = (state().keys[VK_CAPITAL] & 0x01) != 0;
    return static_cast<unsigned char>(shift != caps ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return static_cast<unsigned char>(shift ? kDigitsShifted[vk - '0'] : vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<unsigned char>('0' + vk - VK_NUMPAD0);
  for (const OemKey& k : kOemKeys)
    if (k.vk == vk) return static_cast<unsigned char>(shift ? k.shifted : k.plain);
  return 0;
}

// The character is queued after the key-down, so the window sees WM_KEYDOWN first.
void scriptedKeyDown(int vk) {
  keyEvent(vk, true);
  if (const unsigned char c = typedCharOf(vk)) charEvent(c);
}

uintptr_t mouseFlags() {
  uintptr_t f = 0;
  if (keyDown(VK_LBUTTON)) f |= MK_LBUTTON;
  if (keyDown(VK_RBUTTON)) f |= MK_RBUTTON;
  if (keyDown(VK_MBUTTON)) f |= MK_MBUTTON;
  if (keyDown(VK_SHIFT)) f |= MK_SHIFT;
  if (keyDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

// The cursor is kept in screen coordinates, while the message carries client coordinates.
void mouseMove(Window w, int x, int y) {
  if (!takesInput(w)) return;
  state().cursor = clientToScreen(w, {x, y});
  queueMessage(w, WM_MOUSEMOVE, mouseFlags(), makeLParam(x, y));
}

// Out-of-range buttons are clamped to left, right or middle. A press is a double click when the
// class has CS_DBLCLKS and the same button was pressed last, at most 500 ms ago and at most 2
// pixels away on each axis: presses at (100, 50) and, 400 ms later, at (101, 52) qualify. A double
// click clears lastButton, so a third press starts a new pair.
void mouseButton(Window w, int button, bool down, int x, int y) {
  if (!takesInput(w)) return;
  State& s = state();
  s.cursor = clientToScreen(w, {x, y});
  static constexpr int kVk[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  static constexpr uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr uint32_t kDbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  button = std::clamp(button, 0, 2);
  setKey(kVk[button], down);
  uint32_t msg = down ? kDown[button] : kUp[button];
  if (down) {
    const uint32_t now = tickCountMs();
    const bool dbl = (w->classStyle & CS_DBLCLKS) && s.lastButton == button &&
                     now - s.lastDownMs <= kDoubleClickMs &&
                     std::abs(s.lastDownAt.x - x) <= kDoubleClickSlop &&
                     std::abs(s.lastDownAt.y - y) <= kDoubleClickSlop;
    if (dbl) {
      msg = kDbl[button];
      s.lastButton = -1;
    } else {
      s.lastButton = button;
      s.lastDownMs = now;
      s.lastDownAt = {x, y};
    }
  }
  queueMessage(w, msg, mouseFlags(), makeLParam(x, y));
}

// The target is looked up once, before any message, so every part of a click goes to the same
// window. A click sends a move, then the press, then the release.
void deliverScripted(const ScriptedInput& ev) {
  Window w = topLevelTarget();
  switch (ev.kind) {
    case ScriptedInput::Kind::Key:
      scriptedKeyDown(ev.vk);
      keyEvent(ev.vk, false);
      break;
    case ScriptedInput::Kind::KeyDown:
      // A half press types nothing: scripts give its character as text.
      keyEvent(ev.vk, true);
      break;
    case ScriptedInput::Kind::KeyUp:
      keyEvent(ev.vk, false);
      break;
    case ScriptedInput::Kind::Text:
      textEvent(ev.text);
      break;
    case ScriptedInput::Kind::Move:
      mouseMove(w, ev.x, ev.y);
      break;
    case ScriptedInput::Kind::Click:
      mouseMove(w, ev.x, ev.y);
      mouseButton(w, ev.button, true, ev.x, ev.y);
      mouseButton(w, ev.button, false, ev.x, ev.y);
      break;
    case ScriptedInput::Kind::ButtonDown:
      mouseMove(w, ev.x, ev.y);
      mouseButton(w, ev.button, true, ev.x, ev.y);
      break;
    case ScriptedInput::Kind::ButtonUp:
      mouseMove(w, ev.x, ev.y);
      mouseButton(w, ev.button, false, ev.x, ev.y);
      break;
    case ScriptedInput::Kind::Close:
      if (w) queueMessage(w, WM_CLOSE, 0, 0);
      break;
  }
}

// Runs once per reset. startMs is set here even without a script, so "@" times count from the
// first poll. A missing, unreadable or malformed file is reported on stderr and leaves the script
// empty. Lines meant for other programs are dropped here.
void loadScript() {
  State& s = state();
  if (s.scriptLoaded) return;
  s.scriptLoaded = true;
  s.startMs = tickCountMs();
  const auto file = getEnv("VORANTIS_INPUT");
  if (!file || file->empty()) return;
  const auto bytes = readWholeFile(*file);
  if (!bytes) {
    std::fprintf(stderr, "VORANTIS_INPUT: cannot read %s\n", file->c_str());
    return;
  }
  std::string error;
  auto events = parseInputScript(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
  if (!events) {
    std::fprintf(stderr, "VORANTIS_INPUT: %s: %s\n", file->c_str(), error.c_str());
    return;
  }
  const std::string me = programName();
  std::erase_if(*events, [&](const ScriptedInput& ev) {
    return !ev.program.empty() && !programAnswersTo(ev.program, me);
  });
  s.script = std::move(*events);
  s.scriptDone.assign(s.script.size(), false);
}

// Nothing is delivered until a top-level window exists, so events that fall due earlier wait and
// are not lost. All due events are delivered in file order in the same call, each only once.
void pollScript() {
  State& s = state();
  loadScript();
  if (s.script.empty() || !topLevelTarget()) return;
  const uint32_t elapsed = tickCountMs() - s.startMs;
  for (size_t i = 0; i < s.script.size(); ++i) {
    if (s.scriptDone[i]) continue;
    const ScriptedInput& ev = s.script[i];
    if (ev.atMillis ? ev.at <= elapsed : ev.at <= s.pass) {
      s.scriptDone[i] = true;
      deliverScripted(ev);
    }
  }
}

// SDL scan codes name physical keys, so this mapping ignores the keyboard layout. Keypad Enter
// folds into VK_RETURN, and unlisted keys give 0, which pollSdl drops.
int vkOfScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers the digit row 1..9 and then 0, so 0 is handled in the switch.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
      return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return VK_BACK;
    case SDL_SCANCODE_TAB:
      return VK_TAB;
    case SDL_SCANCODE_SPACE:
      return VK_SPACE;
    case SDL_SCANCODE_MINUS:
      return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
      return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
      return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
      return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
      return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
      return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
      return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
      return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
      return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
      return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
      return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK:
      return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
      return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
      return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
      return VK_INSERT;
    case SDL_SCANCODE_HOME:
      return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
      return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
      return VK_DELETE;
    case SDL_SCANCODE_END:
      return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
      return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
      return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
      return VK_LEFT;
    case SDL_SCANCODE_DOWN:
      return VK_DOWN;
    case SDL_SCANCODE_UP:
      return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_LCTRL:
      return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
      return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT:
      return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return VK_RSHIFT;
    case SDL_SCANCODE_LALT:
      return VK_LMENU;
    case SDL_SCANCODE_RALT:
      return VK_RMENU;
    case SDL_SCANCODE_LGUI:
      return VK_LWIN;
    case SDL_SCANCODE_RGUI:
      return VK_RWIN;
    case SDL_SCANCODE_APPLICATION:
      return VK_APPS;
    default:
      return 0;
  }
}

// A position in the real window to one in the picture it shows.
Point pictureOf(Window w, int x, int y) {
  if (!w || w->shownWidth < 1 || w->shownHeight < 1 || w->shownArea.width() < 1 ||
      w->shownArea.height() < 1)
    return {x, y};
  const Rect& a = w->shownArea;
  const int px = int(int64_t(x - a.left) * w->shownWidth / a.width());
  const int py = int(int64_t(y - a.top) * w->shownHeight / a.height());
  return {std::clamp(px, 0, w->shownWidth - 1), std::clamp(py, 0, w->shownHeight - 1)};
}

// The inverse: the middle of a picture pixel in the real window.
Point realOf(Window w, Point p) {
  if (!w || w->shownWidth < 1 || w->shownHeight < 1) return p;
  const Rect& a = w->shownArea;
  return {a.left + int((int64_t(p.x) * 2 + 1) * a.width() / (2 * int64_t(w->shownWidth))),
          a.top + int((int64_t(p.y) * 2 + 1) * a.height() / (2 * int64_t(w->shownHeight)))};
}

Window windowOfSdl(uint32_t id) {
  for (const auto& w : state().windows)
    if (w->alive && w->sdl && SDL_GetWindowID(w->sdl) == id) return w.get();
  return nullptr;
}

void activate(Window w, bool on);

// Drains every pending SDL event, and does nothing without SDL or when headless. Keys go to the
// top-level target whichever window SDL names. Mouse events go to their own window in picture
// coordinates, and mouseMove and mouseButton drop them when that window is none of ours.
void pollSdl() {
  State& s = state();
  if (!s.sdlOk || isHeadless()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (int vk = vkOfScancode(e.key.keysym.scancode))
          keyEvent(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
      case SDL_TEXTINPUT:
        textEvent(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        Window w = windowOfSdl(e.motion.windowID);
        const Point p = pictureOf(w, e.motion.x, e.motion.y);
        mouseMove(w, p.x, p.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                      : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                            : 2;
        Window w = windowOfSdl(e.button.windowID);
        const Point p = pictureOf(w, e.button.x, e.button.y);
        mouseButton(w, b, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
        break;
      }
      case SDL_WINDOWEVENT: {
        Window w = windowOfSdl(e.window.windowID);
        if (!w) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            queueMessage(w, WM_CLOSE, 0, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            activate(w, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            activate(w, false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            w->minimized = true;
            queueMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            w->minimized = false;
            queueMessage(w, WM_SIZE, SIZE_RESTORED,
                         makeLParam(clientRect(w).right, clientRect(w).bottom));
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            w->invalid = true;
            ++s.exposures;
            break;
          case SDL_WINDOWEVENT_MOVED: {
            // SDL reports where the inside of the window now is, so the frame insets are
            // subtracted and the outer size is kept.
            const Rect in = nonClientInsets(w->style);
            const int width = w->rect.width(), height = w->rect.height();
            w->rect.left = e.window.data1 - in.left;
            w->rect.top = e.window.data2 - in.top;
            w->rect.right = w->rect.left + width;
            w->rect.bottom = w->rect.top + height;
            const Point origin = clientToScreen(w, {0, 0});
            queueMessage(w, WM_MOVE, 0, makeLParam(origin.x, origin.y));
            break;
          }
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
}

// Switching on sends WM_ACTIVATEAPP only when no window was active, then WM_ACTIVATE and
// WM_SETFOCUS; activating the already active window sends nothing. Switching off applies only to
// the active window, and clears it before telling the window.
void activate(Window w, bool on) {
  State& s = state();
  if (on) {
    if (s.active == w) return;
    const bool appWasActive = alive(s.active);
    s.active = w;
    if (!appWasActive) sendMessage(w, WM_ACTIVATEAPP, 1, 0);
    sendMessage(w, WM_ACTIVATE, WA_ACTIVE, 0);
    sendMessage(w, WM_SETFOCUS, 0, 0);
  } else if (s.active == w) {
    s.active = nullptr;
    sendMessage(w, WM_ACTIVATE, WA_INACTIVE, 0);
    sendMessage(w, WM_KILLFOCUS, 0, 0);
    sendMessage(w, WM_ACTIVATEAPP, 0, 0);
  }
}

}  // namespace

// Refused when the name is empty, the procedure is missing, or the name is already registered in
// any case; the stored name keeps the caller's case.
bool registerWindowClass(std::string_view name, uint32_t classStyle, WindowProc proc) {
  if (name.empty() || !proc) return false;
  auto [it, inserted] = state().classes.try_emplace(lower(name));
  if (!inserted) return false;
  it->second = {std::string(name), classStyle, proc};
  return true;
}

bool unregisterWindowClass(std::string_view name) {
  return state().classes.erase(lower(name)) > 0;
}

// With WS_OVERLAPPEDWINDOW, WS_THICKFRAME gives 4 on each side and the caption adds 19 on top, so
// a 640 x 480 window has a 632 x 453 client area.
Rect nonClientInsets(uint32_t style) {
  Rect in;
  if (style & WS_POPUP && !(style & (WS_CAPTION | WS_THICKFRAME))) return in;
  const int frame = (style & WS_THICKFRAME) ? 4 : (style & (WS_BORDER | WS_DLGFRAME)) ? 3 : 0;
  in.left = in.right = in.top = in.bottom = frame;
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += 19;
  return in;
}

// Without a display the screen is taken as 1024 x 768.
int screenWidth() {
  SDL_DisplayMode mode;
  if (ensureSdl() && !isHeadless() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.w;
  return 1024;
}

int screenHeight() {
  SDL_DisplayMode mode;
  if (ensureSdl() && !isHeadless() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.h;
  return 768;
}

// The window joins the list before WM_CREATE so that the procedure may already use its handle; a
// WM_CREATE result of -1 destroys it and returns null. WS_VISIBLE is held back from the style, and
// showWindow applies it after creation. CW_USEDEFAULT as x places the window at (32, 32), and as
// width makes it 640 x 480; negative sizes become 0.
Window createWindow(uint32_t exStyle, std::string_view className, std::string_view title,
                    uint32_t style, int x, int y, int width, int height, Window parent) {
  State& s = state();
  auto cls = s.classes.find(lower(className));
  if (cls == s.classes.end()) return nullptr;
  if (parent && !alive(parent)) return nullptr;
  auto obj = std::make_unique<WindowObject>();
  obj->className = cls->second.name;
  obj->classStyle = cls->second.style;
  obj->proc = cls->second.proc;
  obj->style = style & ~WS_VISIBLE;
  obj->exStyle = exStyle;
  obj->title = std::string(title);
  obj->parent = parent;
  if (x == CW_USEDEFAULT) x = y = 32;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  width = std::max(width, 0);
  height = std::max(height, 0);
  obj->rect = {x, y, x + width, y + height};
  Window w = obj.get();
  s.windows.push_back(std::move(obj));

  // The SDL window starts hidden and is sized to the client area, at least 1 x 1. It is resizable
  // with WS_THICKFRAME and borderless without a full caption.
  if (!parent && ensureSdl()) {
    const Rect client = clientRect(w);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    // Where this module believes the inside is, so that screen coordinates
    // agree with the display's until a window manager moves it.
    const Point origin = clientToScreen(w, {0, 0});
    w->sdl = SDL_CreateWindow(w->title.c_str(), origin.x, origin.y, std::max(client.right, 1),
                              std::max(client.bottom, 1), flags);
  }
  if (sendMessage(w, WM_CREATE, 0, 0) == -1) {
    destroyWindow(w);
    return nullptr;
  }
  if (style & WS_VISIBLE) showWindow(w, SW_SHOW);
  return w;
}

// Children go first, depth first. The window then loses activation and gets WM_DESTROY while still
// alive, so its procedure can still use it. After that it is marked dead and its queued messages
// are dropped; the object itself stays in the list until resetWindows.
bool destroyWindow(Window w) {
  if (!alive(w)) return false;
  State& s = state();
  for (const auto& child : s.windows)
    if (child->alive && child->parent == w) destroyWindow(child.get());
  if (s.active == w) activate(w, false);
  sendMessage(w, WM_DESTROY, 0, 0);
  w->alive = false;
  w->visible = false;
  if (w->sdl) {
    SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
  }
  std::erase_if(s.queue, [w](const Message& m) { return m.window == w; });
  return true;
}

bool isWindow(Window w) {
  return alive(w);
}

SDL_Window* sdlWindowOf(Window w) {
  return alive(w) ? w->sdl : nullptr;
}

// Returns whether the window was visible before. Hiding deactivates it, and minimizing acts only
// when it is not yet minimized. Any other command shows and restores the window, activates it when
// top-level, sends WM_SIZE and WM_MOVE on the first showing or after a minimize, and marks it for
// a paint.
bool showWindow(Window w, int command) {
  if (!alive(w)) return false;
  const bool wasVisible = w->visible;
  switch (command) {
    case SW_HIDE:
      w->visible = false;
      if (w->sdl) SDL_HideWindow(w->sdl);
      activate(w, false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      w->visible = true;
      if (!w->minimized) {
        w->minimized = true;
        if (w->sdl) SDL_MinimizeWindow(w->sdl);
        sendMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
        activate(w, false);
      }
      break;
    default: {
      w->visible = true;
      const bool wasMinimized = w->minimized;
      w->minimized = false;
      if (w->sdl) {
        SDL_ShowWindow(w->sdl);
        if (wasMinimized) SDL_RestoreWindow(w->sdl);
      }
      if (!w->parent) activate(w, true);
      if (!w->shownOnce || wasMinimized) {
        const Rect c = clientRect(w);
        sendMessage(w, WM_SIZE, SIZE_RESTORED, makeLParam(c.right, c.bottom));
        const Point origin = clientToScreen(w, {0, 0});
        sendMessage(w, WM_MOVE, 0, makeLParam(origin.x, origin.y));
      }
      w->shownOnce = true;
      w->invalid = true;
      break;
    }
  }
  return wasVisible;
}

// Paints at once through the procedure rather than through the queue, and only a visible window
// that needs it.
void updateWindow(Window w) {
  if (alive(w) && w->visible && w->invalid) {
    w->invalid = false;
    sendMessage(w, WM_PAINT, 0, 0);
  }
}

bool invalidateWindow(Window w) {
  if (!alive(w)) return false;
  w->invalid = true;
  return true;
}

bool isIconic(Window w) {
  return alive(w) && w->minimized;
}

bool setWindowText(Window w, std::string_view text) {
  if (!alive(w)) return false;
  w->title = std::string(text);
  if (w->sdl) SDL_SetWindowTitle(w->sdl, w->title.c_str());
  return true;
}

std::string windowText(Window w) {
  return alive(w) ? w->title : std::string();
}
uint32_t windowStyle(Window w) {
  return alive(w) ? w->style : 0;
}

// The rectangle is kept, so a change of frame changes the client area; the SDL border follows
// whether the new style has a full caption.
bool setWindowStyle(Window w, uint32_t style) {
  if (!alive(w)) return false;
  w->style = style & ~WS_VISIBLE;
  if (w->sdl)
    SDL_SetWindowBordered(w->sdl, (style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
  return true;
}

uint32_t windowExStyle(Window w) {
  return alive(w) ? w->exStyle : 0;
}

// The topmost bit is not taken from the argument; it keeps its old value.
bool setWindowExStyle(Window w, uint32_t exStyle) {
  if (!alive(w)) return false;
  w->exStyle = (exStyle & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
  return true;
}

// A null procedure is refused and null returned, so the old procedure stays.
WindowProc setWindowProc(Window w, WindowProc proc) {
  if (!alive(w) || !proc) return nullptr;
  WindowProc old = w->proc;
  w->proc = proc;
  return old;
}

WindowProc windowProc(Window w) {
  return alive(w) ? w->proc : nullptr;
}

intptr_t callWindowProc(WindowProc proc, Window w, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) {
  return proc ? proc(w, message, wParam, lParam) : 0;
}

Rect windowRect(Window w) {
  return alive(w) ? w->rect : Rect{};
}

// The origin is (0, 0), with right and bottom equal to the client width and height, never
// negative.
Rect clientRect(Window w) {
  if (!alive(w)) return {};
  const Rect in = nonClientInsets(w->style);
  return {0, 0, std::max(0, w->rect.width() - in.left - in.right),
          std::max(0, w->rect.height() - in.top - in.bottom)};
}

// WM_MOVE is always sent; WM_SIZE and the SDL resize happen only when the outer size differs from
// before.
bool moveWindow(Window w, int x, int y, int width, int height) {
  if (!alive(w)) return false;
  const bool resized = width != w->rect.width() || height != w->rect.height();
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  const Rect c = clientRect(w);
  if (w->sdl) {
    const Point origin = clientToScreen(w, {0, 0});
    SDL_SetWindowPosition(w->sdl, origin.x, origin.y);
    if (resized) SDL_SetWindowSize(w->sdl, std::max(c.right, 1), std::max(c.bottom, 1));
  }
  const Point origin = clientToScreen(w, {0, 0});
  sendMessage(w, WM_MOVE, 0, makeLParam(origin.x, origin.y));
  if (resized) sendMessage(w, WM_SIZE, SIZE_RESTORED, makeLParam(c.right, c.bottom));
  return true;
}

// A child's rectangle is in its parent's client coordinates, so the origins add up through each
// parent. A dead window returns p unchanged.
Point clientToScreen(Window w, Point p) {
  if (!alive(w)) return p;
  const Rect in = nonClientInsets(w->style);
  Point origin{w->rect.left + in.left, w->rect.top + in.top};
  if (w->parent) origin = clientToScreen(w->parent, origin);
  return {p.x + origin.x, p.y + origin.y};
}

Point screenToClient(Window w, Point p) {
  const Point origin = clientToScreen(w, {0, 0});
  return {p.x - origin.x, p.y - origin.y};
}

Window activeWindow() {
  return alive(state().active) ? state().active : nullptr;
}

bool setForegroundWindow(Window w) {
  if (!alive(w)) return false;
  if (w->sdl) SDL_RaiseWindow(w->sdl);
  activate(w, true);
  return true;
}

Window setActiveWindow(Window w) {
  Window old = activeWindow();
  if (alive(w)) activate(w, true);
  return old;
}

bool setWindowZOrder(Window w, ZOrder where) {
  if (!alive(w)) return false;
  switch (where) {
    case ZOrder::Top:
      if (w->sdl) SDL_RaiseWindow(w->sdl);
      break;
    case ZOrder::Topmost:
      w->exStyle |= WS_EX_TOPMOST;
      if (w->sdl) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
      break;
    case ZOrder::NotTopmost:
      w->exStyle &= ~WS_EX_TOPMOST;
      if (w->sdl) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
      break;
  }
  return true;
}

// Returns whether the window was disabled before the call.
bool enableWindow(Window w, bool enable) {
  if (!alive(w)) return false;
  const bool wasDisabled = !w->enabled;
  w->enabled = enable;
  return wasDisabled;
}

bool isWindowEnabled(Window w) {
  return alive(w) && w->enabled;
}

// A new system quit first queues WM_CLOSE for each top-level window, once. Only an empty queue
// pulls in SDL events and due script events. Then comes the first queued message that matches the
// filter, then a posted quit, then one WM_PAINT for an invalid visible window. Only when none of
// these is there does the pump pass count up.
bool peekMessage(Message& out, Window filter, bool remove) {
  State& s = state();
  if (systemQuitRequested() && !s.systemQuitSeen) {
    // The system wants the program to end: its windows are closed as their
    // close buttons would close them. The programs' close handlers ask
    // systemQuitRequested() before asking the player anything.
    s.systemQuitSeen = true;
    for (const auto& w : s.windows)
      if (w->alive && !w->parent) queueMessage(w.get(), WM_CLOSE, 0, 0);
  }
  if (s.queue.empty()) {
    pollSdl();
    pollScript();
  }
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (filter && it->window != filter) continue;
    out = *it;
    if (remove) s.queue.erase(it);
    return true;
  }
  // The quit comes only once no queued message matches, and remove clears it.
  if (s.quitPosted) {
    out = Message{};
    out.message = WM_QUIT;
    out.wParam = static_cast<uintptr_t>(s.quitCode);
    out.time = tickCountMs();
    if (remove) s.quitPosted = false;
    return true;
  }
  // The paint clears the flag even when remove is false, so a peek without removal still uses it
  // up.
  for (const auto& w : s.windows) {
    if (w->alive && w->visible && w->invalid && (!filter || filter == w.get())) {
      // One paint message for each time the window became invalid.
      w->invalid = false;
      out = Message{};
      out.window = w.get();
      out.message = WM_PAINT;
      out.time = tickCountMs();
      return true;
    }
  }
  ++s.pass;
  return false;
}

// Sleeps 1 ms between empty polls, and returns false when the message is WM_QUIT.
bool getMessage(Message& out, Window filter) {
  while (!peekMessage(out, filter, true)) sleepMs(1);
  return out.message != WM_QUIT;
}

// The character is pushed to the front of the queue, so it is the very next message. Ctrl+C, with
// wParam 'C', gives 3; with Alt also held, a letter gives nothing.
bool translateMessage(const Message& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
  int c = 0;
  switch (static_cast<int>(m.wParam)) {
    case VK_BACK:
      c = 8;
      break;
    case VK_TAB:
      c = 9;
      break;
    case VK_RETURN:
      c = 13;
      break;
    case VK_ESCAPE:
      c = 27;
      break;
    default:
      // Ctrl and a letter give the control characters 1..26; other
      // characters arrive as text from the keyboard layout.
      if (m.wParam >= 'A' && m.wParam <= 'Z' && keyDown(VK_CONTROL) && !keyDown(VK_MENU))
        c = static_cast<int>(m.wParam) - 'A' + 1;
      break;
  }
  if (!c) return false;
  Message ch = m;
  ch.message = m.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  ch.wParam = static_cast<uintptr_t>(c);
  ch.lParam = m.lParam;
  state().queue.push_front(ch);
  return true;
}

// A dead window takes nothing and yields 0.
intptr_t dispatchMessage(const Message& m) {
  if (!alive(m.window)) return 0;
  return m.window->proc(m.window, m.message, m.wParam, m.lParam);
}

intptr_t sendMessage(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!alive(w)) return 0;
  return w->proc(w, message, wParam, lParam);
}

// A null window is allowed and queued as it is; a dead one is refused.
bool postMessage(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (w && !alive(w)) return false;
  queueMessage(w, message, wParam, lParam);
  return true;
}

// The quit is not queued: peekMessage hands it out once the queue is empty, and a second call
// before then replaces the exit code.
void postQuitMessage(int exitCode) {
  state().quitPosted = true;
  state().quitCode = exitCode;
}

// WM_CLOSE destroys the window, and Alt+F4 (VK_F1 + 3 with Alt held) posts WM_CLOSE.
intptr_t defWindowProc(Window w, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case WM_CLOSE:
      destroyWindow(w);
      return 0;
    case WM_PAINT:
      if (alive(w)) w->invalid = false;
      return 0;
    case WM_SYSKEYDOWN:
      if (static_cast<int>(wParam) == VK_F1 + 3 && keyDown(VK_MENU)) postMessage(w, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

// pictureOf and realOf use this to map positions in the real window to picture pixels and back.
void setWindowShownArea(Window w, int width, int height, Rect area) {
  if (!alive(w)) return;
  w->shownWidth = width;
  w->shownHeight = height;
  w->shownArea = area;
}

uint32_t windowExposures() {
  return state().exposures;
}

uint32_t pumpPass() {
  return state().pass;
}

// Loads the script first if it has not been loaded yet.
bool scriptedInputPending() {
  State& s = state();
  loadScript();
  // Events due at a time come by the clock whatever the pace; only those
  // counted in passes want the passes fast.
  for (size_t i = 0; i < s.script.size(); ++i)
    if (!s.scriptDone[i] && !s.script[i].atMillis) return true;
  return false;
}

// Reports only the held bit, 0x8000.
int16_t getAsyncKeyState(int vk) {
  return (vk > 0 && vk < 256 && (state().keys[vk] & 0x80)) ? static_cast<int16_t>(0x8000) : 0;
}

// Bit 15 is set while held and bit 0 holds the toggle, so after one press and release of Caps Lock
// it returns 1.
int16_t getKeyState(int vk) {
  if (vk <= 0 || vk >= 256) return 0;
  const uint8_t k = state().keys[vk];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// The cursor shows while the count is 0 or more; returns the new count.
int showCursor(bool show) {
  State& s = state();
  s.cursorCount += show ? 1 : -1;
  if (s.sdlOk && !isHeadless()) SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return s.cursorCount;
}

// Only IDC_ARROW is taken; any other id leaves the shape as it is. Either way it returns the shape
// from before the call.
int setSystemCursor(int id) {
  State& s = state();
  const int old = s.cursorShape;
  if (id != IDC_ARROW) return old;
  s.cursorShape = id;
  if (s.sdlOk && !isHeadless()) {
    if (!s.arrow) s.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (s.arrow) SDL_SetCursor(s.arrow);
  }
  return old;
}

int systemCursor() {
  return state().cursorShape;
}

Point cursorPos() {
  return state().cursor;
}

// The stored position is in screen coordinates; the real mouse moves to the middle of the matching
// picture pixel in the target window.
bool setCursorPos(int x, int y) {
  State& s = state();
  s.cursor = {x, y};
  Window w = topLevelTarget();
  if (w && w->sdl && !isHeadless()) {
    const Point c = realOf(w, screenToClient(w, {x, y}));
    SDL_WarpMouseInWindow(w->sdl, c.x, c.y);
  }
  return true;
}

// Delivered at once, outside the script's timing.
void injectInput(const ScriptedInput& event) {
  deliverScripted(event);
}

// SDL windows are destroyed without WM_DESTROY, and all state starts over except SDL's init result
// and the arrow cursor. The script is read again on the next poll, with its counts started anew.
void resetWindows() {
  State& s = state();
  for (const auto& w : s.windows)
    if (w->sdl) SDL_DestroyWindow(w->sdl);
  const bool sdlTried = s.sdlTried, sdlOk = s.sdlOk;
  SDL_Cursor* arrow = s.arrow;
  s = State{};
  s.sdlTried = sdlTried;
  s.sdlOk = sdlOk;
  s.arrow = arrow;  // SDL keeps the cursor; it is made once
}

}  // namespace platform
