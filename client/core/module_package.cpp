/*
 * Saves a pod's bays into one of the stored module packages and requests delivery of a package's
 * modules. Both go through the installed ModulePackageServices and report through its GameMessage.
 * Package contents are checked only when they are requested. With no services installed, both
 * calls stop at their first query.
 */
#include "client/core/module_package.h"

#include <cstdarg>
#include <cstdio>

#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/util/debug_log.h"

namespace {

// Every query fails, so saving and requesting stop early; messages go to the debug log.
class NoPods final : public ModulePackageServices {
 public:
  bool GetPodStatus(int32_t, PackageBay*) override { return false; }
  bool PodCanAct() override { return false; }
  bool FindPod(int32_t) override { return false; }
  bool BayHasModule(int32_t, int32_t) override { return false; }
  int32_t RequestDelivery(int32_t, int32_t) override { return 0; }
  void GameMessage(const char* text) override { DebugPrint("GameMessage: %s\n", text); }
};

NoPods gNoPods;
// Never null: SetModulePackageServices substitutes gNoPods for null.
ModulePackageServices* gServices = &gNoPods;

constexpr int32_t kFirstPackageModule = M_RAPIDFIRE;  // 37
constexpr int32_t kLastPackageModule = M_FLARES;      // 103

void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void message(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 255 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gServices->GameMessage(text);
}

bool validIndex(int32_t index) {
  return index >= 0 && index < kModulePackageCount;
}

}  // namespace

void SetModulePackageServices(ModulePackageServices* services) {
  gServices = services ? services : &gNoPods;
}

void SaveModulePackage(int32_t podId, int32_t index) {
  if (!validIndex(index)) return;
  PackageBay bays[kPackageBayCount];
  if (!gServices->GetPodStatus(podId, bays)) return;
  for (int bay = 0; bay < kPackageBayCount; ++bay) {
    // Empty and destroyed bays are both stored as 0.
    gModulePackages[index][bay] = bays[bay].type != 0 && !bays[bay].destroyed ? bays[bay].type : 0;
  }
  // The file is written before the confirmation message.
  SavePlayerConfig();
  message("Module package %d saved.", index + 1);
}

void RequestModulePackage(int32_t podId, int32_t index) {
  if (!validIndex(index)) return;
  if (!gServices->PodCanAct() || !gServices->FindPod(podId)) return;
  const int32_t* package = gModulePackages[index];
  for (int bay = 0; bay < kPackageBayCount; ++bay) {
    int32_t type = package[bay];
    // One out-of-range bay, e.g. type 120, rejects the whole package before any delivery is
    // requested.
    if (type != 0 && (type < kFirstPackageModule || type > kLastPackageModule)) {
      message("This package contains an invalid module number: %d", type);
      return;
    }
  }
  int requested = 0;
  for (int bay = 0; bay < kPackageBayCount; ++bay) {
    int32_t type = package[bay];
    // Empty bays and types the pod may not take again are skipped.
    if (type == 0 || gServices->BayHasModule(podId, type)) continue;
    TypeDesc desc(type);
    if (!desc.name || !desc.enabled) continue;
    message("Module %s requested.", desc.name);
    // The "requested" message is shown before delivery is tried, but only accepted deliveries are
    // counted.
    if (gServices->RequestDelivery(type, podId) == 1) ++requested;
  }
  if (requested > 0) {
    message("%d modules requested from package %d.", requested, index + 1);
  } else {
    message("No modules requested from package %d.", index + 1);
  }
}
