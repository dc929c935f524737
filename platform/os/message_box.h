// Modal message boxes owned by no window.
#pragma once

#include <string_view>

namespace platform {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageBoxIcon { None, Error, Warning, Information, Question };

// Button ids, numbered as the programs test them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows the box and returns the id of the button pressed. Headless (or with
// no display) it prints one line "<caption>: <text>" to stderr and answers
// with the default button, the first one of the set unless defaultIndex says
// otherwise; so does it once the system asked the program to end
// (systemQuitRequested).
int messageBox(std::string_view text, std::string_view caption,
               MessageBoxButtons buttons = MessageBoxButtons::Ok,
               MessageBoxIcon icon = MessageBoxIcon::None, int defaultIndex = 0);

}  // namespace platform
