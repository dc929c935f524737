// The client's one fatal-shutdown routine.
#pragma once

// Ends the client: writes the reason into the results file "gamesout.cfg",
// gives the system keys back, closes the display, runs the game's shutdown
// and exits with code 0. Acts once; a second call returns at once.
// sourceFile is written GameClient\<area>\<file>.
void ShutdownGame(const char* shortText, const char* detail, const char* sourceFile, int line);

// Clears the shutdown-entered flag (tests).
void resetShutdownGame();
