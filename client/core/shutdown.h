// The client's one fatal-shutdown routine.
#pragma once

// Ends the client: writes the reason into the results file and exits. Acts
// once; a second call returns at once. sourceFile is written
// GameClient\<area>\<file>.
void ShutdownGame(const char* shortText, const char* detail, const char* sourceFile, int line);
