// The command line of the client: key words and their values, read once
// into fixed variables and asked for by key number.
#pragma once

#include <cstdint>

enum CommandLineKey : int32_t {
  kCmdCity = 0,
  kCmdPort = 1,
  kCmdHost = 2,
  kCmdKey = 3,
  kCmdBeta = 4,
  kCmdTeam = 5,
  kCmdWindow = 6,
  kCmdScript = 7,
  kCmdGlide = 8,
  kCmdMode = 9,
  kCmdDevice = 10,
  kCmdMultiplayer = 11,
  kCmdNoTimer = 12,
  kCmdSkirmish = 13,
  kCmdCdrom = 14,
  kCmdKeyCount = 15,
};

// Reads the command line; the number of tokens. The keys window, glide, mode
// and device write their settings, so a second run after the settings files
// makes them win.
int32_t ParseCommandLine(const char* commandLine);

// The value of a key: string keys return their text and write 0, the script
// key returns the script name without extension and writes the script-given
// flag, the others return null and write their value. *value is always
// written when given; a key outside 0..14 writes 0 and returns null.
const char* GetCommandLineValue(int32_t key, int32_t* value);

// Removes the last "." and what follows when the name has 5 characters or more.
void CutExtension(char* name);

// Back to the values of an empty command line (tests start clean).
void ResetCommandLine();
