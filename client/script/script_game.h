// The game as the mission script sees it: every call that leaves the script
// other than messages to objects. The default goes to the client's services
// by their own names; tests put a recording fake in its place.
#pragma once

#include <cstdint>

class ScriptGame {
 public:
  virtual ~ScriptGame() = default;
  virtual void SetTimeOfDay(int32_t seconds);
  virtual void PlayWave(const char* name, int32_t voice, int32_t volume);
  virtual void ShowMessage(const char* text);
  virtual void ConsoleCommand(const char* line);
  virtual void SendPlayerToScript();
  virtual void AddInvFileLine(const char* text);
  virtual void AddInvTypeNames(const char* list);
  // The timed message's serial.
  virtual int32_t ScheduleTimer(int32_t ticks, int32_t handle);
  virtual void CancelTimer(int32_t serial);
  virtual void ReceiveChatText(int32_t sender, const char* text);
  virtual int32_t AttachToXMesh(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
  virtual bool ConfigFileExists();
  virtual void AddInventory(int32_t item, int32_t team, int32_t subtype, int32_t quantity);
  virtual int32_t AddMenuCommand(const char* text, int32_t value);
  virtual void RemoveMenuCommand(int32_t id);
  virtual int32_t CreatePod(int32_t x, int32_t y, int32_t z, const char* name, int32_t team);
  virtual int32_t CreateEntity(int32_t type, int32_t moduleType, int32_t x, int32_t y, int32_t z,
                               uint32_t teamWord, int32_t team);
  virtual uint32_t SearchFlagsFor(int32_t type, int32_t team);
  virtual void AreaAlert(int32_t handle, const int32_t position[3], int32_t radius,
                         uint32_t flags);
  virtual void EndGame(int32_t reason, int32_t detail, const char* text);
  virtual int32_t PlayerObjectId();
  virtual int32_t CityNumber();
  virtual int32_t PlayerTeam();
};

// The game every new script talks to; null puts the client's back.
void setScriptGame(ScriptGame* game);
ScriptGame& scriptGame();
