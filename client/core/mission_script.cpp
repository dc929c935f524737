/*
 * Creates the mission script through the factory installed with InstallMissionScript, or a
 * built-in script whose calls go to leastLayerCall and whose queries answer fixed values.
 */
#include "client/core/mission_script.h"

#include "client/core/least_layer.h"

namespace {

class LeastScript : public MissionScript {
 public:
  int32_t Start(const char*) override { return leastLayerCall("VRLScript::Start", 1); }
  uint32_t PostStart() override {
    leastLayerCall("VRLScript::PostStart");
    return 0;
  }
  void PostTick() override { leastLayerCall("VRLScript::PostTick"); }
  void PostMenuChoice(int32_t) override { leastLayerCall("VRLScript::PostMenuChoice"); }
  // The built-in script answers -1 for the primary end game and 0 for everything else it reports.
  int32_t PrimaryEndGame() const override { return -1; }
  uint32_t SecondaryEndGame() const override { return 0; }
  void SetPrimaryEndGameOnce(int32_t) override {
    leastLayerCall("VRLScript::SetPrimaryEndGameOnce");
  }
  int32_t Team() const override { return 0; }
  int32_t City() const override { return 0; }
};

MissionScriptFactory gFactory = nullptr;

}  // namespace

void InstallMissionScript(MissionScriptFactory factory) {
  gFactory = factory;
}

std::unique_ptr<MissionScript> CreateMissionScript() {
  // The factory is read on every call, so installing one affects only scripts created afterwards.
  if (gFactory) return gFactory();
  return std::make_unique<LeastScript>();
}
