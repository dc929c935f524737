// Opening a web address in the user's browser.
#pragma once

#include <string_view>

namespace platform {

// Runs VORANTIS_BROWSER (default "xdg-open"; blanks separate the program from
// arguments of its own) with the address as its last argument and waits for
// it. True when the command started and exited 0.
bool openWebAddress(std::string_view address);

}  // namespace platform
