// The client's life cycle: the data load before the window opens, the game
// start once it is open, the one ordered shutdown, and the game clocks.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

class MissionScript;

// Start-up state, read by most of the client.
struct GameState {
  bool dataLoaded = false;
  bool shutDown = false;
  bool multiplayer = false;
  bool hiresLogged = false;
  int32_t scriptLibraryLogged = 0;
  int32_t skirmish = 0;
  int32_t city = 7;
  int32_t team = 0;
  int32_t port = 0;
  int32_t beta = 0;
  int32_t useTimer = 1;
  char host[256] = "";
  char loginKey[256] = "player";
  char scriptName[256] = "";
  char cityName[64] = "";
  MissionScript* script = nullptr;
  // The game's window, kept for the input and audio set-up.
  platform::Window window = nullptr;
};
extern GameState gGame;

void GameLoadData(const char* commandLine);
void GameStart(const char* commandLine);
// Idempotent: the first call does the work.
void GameShutdown();

// Logs a .SLB library from the working directory, else from the cdrom path.
bool LogLibrary(const char* name);

// The game clock: 120 ticks a second. GameTick runs on the timer's thread.
void GameTick();
// The tick counter; *rate (when given) receives 120.
uint32_t GetGameTicks(int32_t* rate);
uint32_t GetSecondTicks();
// Without the timer each frame moves both counters itself.
void AddGameTicks(uint32_t ticks);
// Advanced by 4 per simulation step.
uint32_t SimulationTime();
void AdvanceSimulationTime();

void StartGameModules();
void StopGameModules();
int32_t AppLoadCity(const char* cityName);
int32_t SkirmishStart();
void ResetPerGameSettings();

// The display name of a city number, into buffer (at least 16 bytes).
const char* CityDisplayName(int32_t city, char* buffer, int32_t size);

// Back to a process that has loaded nothing (tests start clean).
void resetGame();
