/*
 * Keeps one table of named virtual keys, each with the set-1 scan code it sends and whether that
 * code is extended. Three lookups read it by a linear scan: name to key, key to code, and code to
 * key. Where a key or a code appears in several rows, the earliest row decides, so the order of
 * the table is part of what it means.
 */
#include "platform/window/keys.h"

#include <charconv>

#include "platform/os/path.h"
#include "platform/window/messages.h"

namespace platform {
namespace {

// One key: its virtual-key code, its name as scripts spell it, its scan code, and the extended
// flag that keyEvent puts into bit 24 of a key message's lParam.
struct KeyRow {
  int vk;
  const char* name;
  int scan;
  bool extended;
};

// The US keyboard layout.
constexpr KeyRow kKeys[] = {
    {VK_BACK, "BACK", 0x0E, false},
    {VK_TAB, "TAB", 0x0F, false},
    {VK_RETURN, "RETURN", 0x1C, false},
    {VK_SHIFT, "SHIFT", 0x2A, false},
    {VK_CONTROL, "CONTROL", 0x1D, false},
    {VK_MENU, "MENU", 0x38, false},
    {VK_PAUSE, "PAUSE", 0x45, false},
    {VK_CAPITAL, "CAPITAL", 0x3A, false},
    {VK_ESCAPE, "ESCAPE", 0x01, false},
    {VK_SPACE, "SPACE", 0x39, false},
    {VK_PRIOR, "PRIOR", 0x49, true},
    {VK_NEXT, "NEXT", 0x51, true},
    {VK_END, "END", 0x4F, true},
    {VK_HOME, "HOME", 0x47, true},
    {VK_LEFT, "LEFT", 0x4B, true},
    {VK_UP, "UP", 0x48, true},
    {VK_RIGHT, "RIGHT", 0x4D, true},
    {VK_DOWN, "DOWN", 0x50, true},
    {VK_SNAPSHOT, "SNAPSHOT", 0x37, true},
    {VK_INSERT, "INSERT", 0x52, true},
    {VK_DELETE, "DELETE", 0x53, true},
    {'0', "0", 0x0B, false},
    {'1', "1", 0x02, false},
    {'2', "2", 0x03, false},
    {'3', "3", 0x04, false},
    {'4', "4", 0x05, false},
    {'5', "5", 0x06, false},
    {'6', "6", 0x07, false},
    {'7', "7", 0x08, false},
    {'8', "8", 0x09, false},
    {'9', "9", 0x0A, false},
    {'A', "A", 0x1E, false},
    {'B', "B", 0x30, false},
    {'C', "C", 0x2E, false},
    {'D', "D", 0x20, false},
    {'E', "E", 0x12, false},
    {'F', "F", 0x21, false},
    {'G', "G", 0x22, false},
    {'H', "H", 0x23, false},
    {'I', "I", 0x17, false},
    {'J', "J", 0x24, false},
    {'K', "K", 0x25, false},
    {'L', "L", 0x26, false},
    {'M', "M", 0x32, false},
    {'N', "N", 0x31, false},
    {'O', "O", 0x18, false},
    {'P', "P", 0x19, false},
    {'Q', "Q", 0x10, false},
    {'R', "R", 0x13, false},
    {'S', "S", 0x1F, false},
    {'T', "T", 0x14, false},
    {'U', "U", 0x16, false},
    {'V', "V", 0x2F, false},
    {'W', "W", 0x11, false},
    {'X', "X", 0x2D, false},
    {'Y', "Y", 0x15, false},
    {'Z', "Z", 0x2C, false},
    {VK_LWIN, "LWIN", 0x5B, true},
    {VK_RWIN, "RWIN", 0x5C, true},
    {VK_APPS, "APPS", 0x5D, true},
    {VK_NUMPAD0, "NUMPAD0", 0x52, false},
    {VK_NUMPAD0 + 1, "NUMPAD1", 0x4F, false},
    {VK_NUMPAD0 + 2, "NUMPAD2", 0x50, false},
    {VK_NUMPAD0 + 3, "NUMPAD3", 0x51, false},
    {VK_NUMPAD0 + 4, "NUMPAD4", 0x4B, false},
    {VK_NUMPAD0 + 5, "NUMPAD5", 0x4C, false},
    {VK_NUMPAD0 + 6, "NUMPAD6", 0x4D, false},
    {VK_NUMPAD0 + 7, "NUMPAD7", 0x47, false},
    {VK_NUMPAD0 + 8, "NUMPAD8", 0x48, false},
    {VK_NUMPAD0 + 9, "NUMPAD9", 0x49, false},
    {VK_MULTIPLY, "MULTIPLY", 0x37, false},
    {VK_ADD, "ADD", 0x4E, false},
    {VK_SUBTRACT, "SUBTRACT", 0x4A, false},
    {VK_DECIMAL, "DECIMAL", 0x53, false},
    {VK_DIVIDE, "DIVIDE", 0x35, true},
    {VK_F1, "F1", 0x3B, false},
    {VK_F1 + 1, "F2", 0x3C, false},
    {VK_F1 + 2, "F3", 0x3D, false},
    {VK_F1 + 3, "F4", 0x3E, false},
    {VK_F1 + 4, "F5", 0x3F, false},
    {VK_F1 + 5, "F6", 0x40, false},
    {VK_F1 + 6, "F7", 0x41, false},
    {VK_F1 + 7, "F8", 0x42, false},
    {VK_F1 + 8, "F9", 0x43, false},
    {VK_F10, "F10", 0x44, false},
    {VK_F1 + 10, "F11", 0x57, false},
    {VK_F12, "F12", 0x58, false},
    {VK_NUMLOCK, "NUMLOCK", 0x45, true},
    {VK_SCROLL, "SCROLL", 0x46, false},
    {VK_LSHIFT, "LSHIFT", 0x2A, false},
    {VK_RSHIFT, "RSHIFT", 0x36, false},
    {VK_LCONTROL, "LCONTROL", 0x1D, false},
    {VK_RCONTROL, "RCONTROL", 0x1D, true},
    {VK_LMENU, "LMENU", 0x38, false},
    {VK_RMENU, "RMENU", 0x38, true},
    {VK_OEM_1, "OEM_1", 0x27, false},
    {VK_OEM_PLUS, "OEM_PLUS", 0x0D, false},
    {VK_OEM_COMMA, "OEM_COMMA", 0x33, false},
    {VK_OEM_MINUS, "OEM_MINUS", 0x0C, false},
    {VK_OEM_PERIOD, "OEM_PERIOD", 0x34, false},
    {VK_OEM_2, "OEM_2", 0x35, false},
    {VK_OEM_3, "OEM_3", 0x29, false},
    {VK_OEM_4, "OEM_4", 0x1A, false},
    {VK_OEM_5, "OEM_5", 0x2B, false},
    {VK_OEM_6, "OEM_6", 0x1B, false},
    {VK_OEM_7, "OEM_7", 0x28, false},
};

}  // namespace

std::optional<int> virtualKeyFromName(std::string_view name) {
  // Either case of the prefix is stripped, so "VK_ESCAPE", "vk_escape" and "Escape" all give 0x1B.
  if (name.starts_with("VK_") || name.starts_with("vk_")) name.remove_prefix(3);
  for (const KeyRow& row : kKeys)
    if (equalsIgnoreCase(name, row.name)) return row.vk;
  // A number is tried only after the names. It must be decimal, have two or more digits and lie in
  // 1..255, because one-digit words are the digit keys of the table: "5" gives '5' (0x35) while
  // "27" gives 27, and "0x1B" and "256" fail.
  int value = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (ec == std::errc() && end == name.data() + name.size() && name.size() > 1 && value > 0 &&
      value < 256)
    return value;
  return std::nullopt;
}

int scanCodeOfVirtualKey(int vk, bool* extended) {
  // The first row for the key wins, so VK_SHIFT and VK_LSHIFT both yield 0x2A. A key with no row,
  // such as VK_CLEAR, gives 0 with *extended false.
  for (const KeyRow& row : kKeys) {
    if (row.vk == vk) {
      if (extended) *extended = row.extended;
      return row.scan;
    }
  }
  if (extended) *extended = false;
  return 0;
}

// For instance, 0x4B gives VK_NUMPAD0 + 4 when not extended and VK_LEFT when extended, and 0x2A
// gives VK_SHIFT rather than VK_LSHIFT.
int virtualKeyOfScanCode(int scanCode, bool extended) {
  // Generic keys come before their left/right forms in the table, and the
  // keypad's digits share their codes with the cursor block: the first row
  // that matches both code and extension wins.
  for (const KeyRow& row : kKeys)
    if (row.scan == scanCode && row.extended == extended) return row.vk;
  return 0;
}

}  // namespace platform
