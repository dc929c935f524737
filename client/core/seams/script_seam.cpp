/*
 * Hands the core a mission script, either from the installed script machine's factory or as a new
 * UnlinkedScript. An UnlinkedScript reports its actions to the call probe and answers its queries
 * with fixed values. The caller owns each script made.
 */
#include "client/core/seams/script_seam.h"

#include "client/core/seams/seam_check.h"
#include "client/util/call_probe.h"

namespace {

class UnlinkedScript : public MissionScript {
 public:
  int32_t Start(const char*) override { return probeCall("VRLScript::Start", 1); }
  uint32_t PostStart() override {
    probeCall("VRLScript::PostStart");
    return 0;
  }
  void PostTick() override { probeCall("VRLScript::PostTick"); }
  void PostMenuChoice(int32_t) override { probeCall("VRLScript::PostMenuChoice"); }
  int32_t PrimaryEndGame() const override { return -1; }
  uint32_t SecondaryEndGame() const override { return 0; }
  void SetPrimaryEndGameOnce(int32_t) override { probeCall("VRLScript::SetPrimaryEndGameOnce"); }
  int32_t Team() const override { return 0; }
  int32_t City() const override { return 0; }
};

const ScriptExports* gScript = nullptr;

}  // namespace

void InstallScript(const ScriptExports* script) {
  gScript = script;
}

namespace ScriptLink {
std::unique_ptr<MissionScript> CreateMissionScript() {
  if (gScript) return gScript->createScript();
  return std::make_unique<UnlinkedScript>();
}
}  // namespace ScriptLink

const char* MissingScriptSeam() {
  // With no table this names "script machine"; with a table whose factory is null, it names
  // "script machine (entry 1)".
  return SeamCheck().Table("script machine", gScript).missing();
}
