// Window messages, virtual keys and the flags that go with them, numbered as
// the programs test them.
#pragma once

#include <cstdint>

namespace platform {

// Messages.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_NCPAINT = 0x0085;
// keyEvent sends the SYS forms of the key messages while Alt is held and for F10 and Alt
// themselves; translateMessage turns a SYS key-down into WM_SYSCHAR.
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_DEADCHAR = 0x0103;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_SYSDEADCHAR = 0x0107;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_INITMENUPOPUP = 0x0117;
// Mouse messages carry the MK_ flags in wParam and client coordinates in lParam, which pointX and
// pointY read back.
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
// A double-click message replaces a second button-down only for windows whose class has
// CS_DBLCLKS.
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_ENTERMENULOOP = 0x0211;
inline constexpr uint32_t WM_EXITMENULOOP = 0x0212;
inline constexpr uint32_t WM_MOVING = 0x0216;
inline constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
inline constexpr uint32_t WM_PALETTECHANGED = 0x0311;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_USER = 0x0400;

// System commands (WM_SYSCOMMAND's word, low four bits masked off).
inline constexpr uintptr_t SC_MAXIMIZE = 0xF030;

// WM_ACTIVATE
inline constexpr uintptr_t WA_INACTIVE = 0;
// WA_ACTIVE and WA_INACTIVE are the wParam of WM_ACTIVATE as activate sends it.
inline constexpr uintptr_t WA_ACTIVE = 1;
// WM_SIZE
inline constexpr uintptr_t SIZE_RESTORED = 0;
// WM_SIZE carries SIZE_MINIMIZED with an lParam of 0, and SIZE_RESTORED with the client width and
// height packed into lParam.
inline constexpr uintptr_t SIZE_MINIMIZED = 1;
inline constexpr uintptr_t SIZE_MAXIMIZED = 2;

// Mouse-message key flags (wParam).
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_SHIFT = 0x0004;
inline constexpr uintptr_t MK_CONTROL = 0x0008;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
// showWindow handles SW_HIDE and the two minimizing commands on their own; every other command,
// SW_SHOWMAXIMIZED included, shows and restores the window.
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
// A WS_POPUP window without WS_CAPTION or WS_THICKFRAME has no frame at all in nonClientInsets.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A caption is therefore tested
// with (style & WS_CAPTION) == WS_CAPTION, since a lone WS_BORDER would pass a plain & test.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// WS_OVERLAPPEDWINDOW is WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
// WS_MAXIMIZEBOX: 0x00C00000 + 0x00080000 + 0x00040000 + 0x00020000 + 0x00010000 = 0x00CF0000.
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
// WS_EX_TOPMOST changes only through setWindowZOrder; setWindowExStyle keeps whatever value it
// had.
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
// Class styles.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t CS_DBLCLKS = 0x0008;

// The bit pattern 0x80000000 as an int, the lowest int value; createWindow compares x and width
// against it.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// System cursor shapes.
inline constexpr int IDC_ARROW = 32512;

// Virtual keys (letters and digits are their upper-case ASCII codes).
inline constexpr int VK_LBUTTON = 0x01;
// Mouse buttons have virtual-key slots too: mouseButton records their state in the key table, and
// mouseFlags reads it back.
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// The keypad digits are VK_NUMPAD0 + 0..9 and the function keys VK_F1 + 0..11, as the key tables
// write them; Alt+F4 is tested as VK_F1 + 3.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// The key table stores the sided modifiers for real keys, while messages report them as VK_SHIFT,
// VK_CONTROL and VK_MENU.
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_1 = 0xBA;       // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;    // =+
inline constexpr int VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr int VK_OEM_MINUS = 0xBD;   // -_
inline constexpr int VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr int VK_OEM_2 = 0xBF;       // /?
inline constexpr int VK_OEM_3 = 0xC0;       // `~
inline constexpr int VK_OEM_4 = 0xDB;       // [{
inline constexpr int VK_OEM_5 = 0xDC;       // \|
inline constexpr int VK_OEM_6 = 0xDD;       // ]}
inline constexpr int VK_OEM_7 = 0xDE;       // '"

// Packs two 16-bit words as a message's lParam carries them.
constexpr intptr_t makeLParam(int low, int high) {
  // Each word is cut to 16 bits and the result is sign-extended from 32 bits. makeLParam(-5, 10)
  // gives 0x000AFFFB, and makeLParam(0, -1) gives a negative lParam.
  return static_cast<intptr_t>(static_cast<int32_t>(
      (static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16)));
}
constexpr int lowWord(intptr_t v) {
  // lowWord and highWord return the words unsigned, 0..65535, so lowWord of makeLParam(-5, 10) is
  // 65531.
  return static_cast<int>(static_cast<uint32_t>(v) & 0xFFFFu);
}
constexpr int highWord(intptr_t v) {
  return static_cast<int>((static_cast<uint32_t>(v) >> 16) & 0xFFFFu);
}
// Signed coordinates of a mouse message.
constexpr int pointX(intptr_t v) {
  // Sign-extends the word, so pointX(makeLParam(-5, 10)) is -5 again; this is why scripted
  // coordinates must fit -32768..32767.
  return static_cast<int16_t>(lowWord(v));
}
constexpr int pointY(intptr_t v) {
  return static_cast<int16_t>(highWord(v));
}

}  // namespace platform
