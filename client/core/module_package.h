// The six stored module packages: saving a pod's bays into one, and asking
// for delivery of a package's modules.
#pragma once

#include <cstdint>

// A bay as the pod's status record shows it.
struct PackageBay {
  int32_t type = 0;  // 0 for an empty bay
  bool destroyed = false;
};

// What the module packages need of the pods and of the message window. The
// simulation registers its implementation; without one there are no pods.
class ModulePackageServices {
 public:
  virtual ~ModulePackageServices() = default;
  // The pod's ten bays (GetPodStatus); false when the pod does not exist.
  virtual bool GetPodStatus(int32_t podId, PackageBay bays[10]) = 0;
  // Whether the player's pod can act.
  virtual bool PodCanAct() = 0;
  virtual bool FindPod(int32_t podId) = 0;
  // Whether the pod may not take another module of the type.
  virtual bool BayHasModule(int32_t podId, int32_t type) = 0;
  // Pod::RequestDelivery: 1 when the request was accepted, else 0.
  virtual int32_t RequestDelivery(int32_t type, int32_t podId) = 0;
  virtual void GameMessage(const char* text) = 0;
};
void SetModulePackageServices(ModulePackageServices* services);

// Stores the pod's current bays as package index (0..5), saves VR.CFG and
// says so.
void SaveModulePackage(int32_t podId, int32_t index);
// Asks for delivery of the package's modules that the pod does not hold.
void RequestModulePackage(int32_t podId, int32_t index);
