// The module packages' view of the pods, registered with the core while the
// pod list exists.
#include "client/sim/pods/pod_packages.h"

#include "client/core/game_message.h"
#include "client/core/module_package.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"

namespace {

// Adapter that answers the module packages' questions by forwarding each one to the pod functions.
// The single instance lives for the whole program, and InstallPodPackages only swaps the pointer
// the core holds.
class PodPackageServices : public ModulePackageServices {
 public:
  // The false argument skips the percentage fields. The drawn flag that GetPodStatus returns is
  // ignored, so hidden or dead pods still report their bays. Only each bay's type is copied, with
  // the second field false. The result is false and bays untouched when the record holds no bay
  // array.
  bool GetPodStatus(int32_t podId, PackageBay bays[10]) override {
    PodStatusRecord record;
    ::GetPodStatus(&record, podId, false);
    if (!record.bays) return false;
    for (int32_t bay = 0; bay < kBayCount; ++bay)
      bays[bay] = PackageBay{record.bays[bay].type, false};
    return true;
  }
  bool PodCanAct() override {
    const Robot* pod = PlayerRobot();
    // No player pod counts as unable to act.
    return pod && ::PodCanAct(*pod);
  }
  bool FindPod(int32_t podId) override { return ::FindPod(podId) != nullptr; }
  bool BayHasModule(int32_t podId, int32_t type) override {
    const Robot* pod = ::FindPod(podId);
    return pod && ::BayHasModule(*pod, type);
  }
  int32_t RequestDelivery(int32_t type, int32_t podId) override {
    return Pod::RequestDelivery(type, podId);
  }
  void GameMessage(const char* text) override { ::GameMessage(text); }
};

PodPackageServices gPackages;

}  // namespace

void InstallPodPackages(bool on) {
  // Off registers null, so the packages see no services.
  SetModulePackageServices(on ? &gPackages : nullptr);
}
