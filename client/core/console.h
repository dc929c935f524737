// The developer and chat console: lines from the chat line ("/..."), from
// game.cfg, from the mission script and from the game server. Script and
// server lines are privileged: they may set game values and settings and
// pass every cheat gate.
#pragma once

#include <cstdint>

inline constexpr int32_t kConsoleCommandCount = 119;

struct ConsoleState {
  bool enabled = false;
  int32_t cheat = 0;
  int32_t spawnGate = 0;
  int32_t easter = 0;
  // Debug switches, toggled as value := 1 - value.
  int32_t drawWorld = 1;
  int32_t texture = 1;
  int32_t drawThings = 1;
  int32_t wire = 0;
  int32_t circles = 0;
  int32_t rays = 0;
  int32_t gridStep = 0;
  int32_t debugHud = 0;
  int32_t slew = 0;
  int32_t glowEdit = 0;
  int32_t hideHud = 0;
};
extern ConsoleState gConsole;

// True when the line was handled.
bool ConsoleCommand(const char* line, bool privileged);
// A line from the game server: privileged, except that a command or setting
// that reads or writes a file is refused (and counts as handled), and a
// setting it changes lasts for this game without reaching VR.CFG.
bool ConsoleServerLine(const char* line);
// Runs every line of the player's own options file with the rights of the
// player's configuration: setting lines take effect as they do from the
// settings files, game values stay with privileged lines, and commands pass
// the gates of an unprivileged line. A missing file runs nothing.
void RunConsoleScript(const char* fileName);
void ConsoleEnable();

// The command's index in the table (names without regard to case), or -1.
int32_t ConsoleCommandIndex(const char* name);
const char* ConsoleCommandName(int32_t index);

void resetConsole();
