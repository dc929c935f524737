// Client state that the message window and the radio menu read: whether
// the radio is blocked (the radio menu then lists no squad pods) and the
// help text that the pop-up box takes back when Escape closes it. Both
// start clear.
#pragma once

#include <cstddef>

extern bool gRadioBlocked;

inline constexpr std::size_t kHelpTextSize = 4096;
// Zero-terminated.
extern char gHelpText[kHelpTextSize];
