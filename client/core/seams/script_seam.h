// What the client core calls of the mission script. The script machine
// lives above the core (client/script); `direct` installs its table at
// start-up (InstallScript). Without one the core makes a script that runs
// nothing, declares team 0 and no city, and reports its calls to the call
// probe.
#pragma once

#include <cstdint>
#include <memory>

class MissionScript {
 public:
  virtual ~MissionScript() = default;
  // Non-zero when the compiled script was loaded.
  virtual int32_t Start(const char* missionName) = 0;
  // Runs the start code and the start handlers; the script's message handle.
  virtual uint32_t PostStart() = 0;
  virtual void PostTick() = 0;
  virtual void PostMenuChoice(int32_t value) = 0;
  virtual int32_t PrimaryEndGame() const = 0;
  virtual uint32_t SecondaryEndGame() const = 0;
  // Stores the code only while no primary end-game code is set.
  virtual void SetPrimaryEndGameOnce(int32_t code) = 0;
  virtual int32_t Team() const = 0;
  virtual int32_t City() const = 0;
  // The script's message handle, -1 before it runs.
  virtual int32_t Handle() const { return -1; }
};

using MissionScriptFactory = std::unique_ptr<MissionScript> (*)();

// Everything the script machine exports, in one table.
struct ScriptExports {
  MissionScriptFactory createScript;
};
// Null puts the script that runs nothing back.
void InstallScript(const ScriptExports* script);
namespace ScriptLink {
std::unique_ptr<MissionScript> CreateMissionScript();
}  // namespace ScriptLink
// The first seam of the script machine still empty (its name), or null.
const char* MissingScriptSeam();
