// The two system switches a full-screen game turns off while it runs: the
// screen saver, and the "screen saver running" switch that also keeps the
// task-switch keys from acting. Backed by SDL's screen-saver inhibition
// where a display is in use; the switches themselves live in the process.
#pragma once

namespace platform {

bool screenSaverActive();
// Broadcasts the change (inhibits or allows the desktop's screen saver).
void setScreenSaverActive(bool on);
// Sets the running switch; returns its previous value.
bool setScreenSaverRunning(bool on);
bool screenSaverRunning();

// Back to a desktop with the screen saver on and not running (tests).
void resetScreenSaver();

}  // namespace platform
