// A pod's module bays: installing, using, selecting and removing modules,
// and the shot type the selected weapon gives.
#pragma once

#include <cstdint>

#include "client/sim/pods/robot.h"

// Empties the bay (any index outside 0..9 is ignored).
void EmptyBay(Robot& pod, int32_t bay);
// Takes the bay's module out of the pod: the bay is emptied, the module's
// status bits and AI capabilities go with it, and a weapon it selected is
// put down (the pod fires its bullet again).
void RemoveBayModule(Robot& pod, int32_t bay);
// Installs the nearest useful module lying within reach of the pod.
void PickUpModule(int32_t podId);
// True for 0..9 inside the pod's bay count.
inline bool BayIndexValid(const Robot& pod, int32_t bay) {
  return bay >= 0 && bay < kBayCount && bay < pod.bayCount;
}
// The first empty usable bay; -1 when none (or the bay count is below 1).
int32_t FirstFreeBay(const Robot& pod);
// True when the pod may not take another module of the type.
bool BayHasModule(const Robot& pod, int32_t type);
// Installs a module; 1 on success, 0 when refused. `bay` is used only in
// multi-player games (the server's choice).
int32_t PodUseItem(Robot& pod, int32_t type, int32_t amount, int32_t bay, int32_t fixedMark);
// Uses, toggles or selects the bay's module.
void ActivateBayModule(Robot& pod, int32_t bay);
// Throws the bay's module out at the pod's aim point. The bay keeps the
// module when no module object could be made.
void EjectBayModule(Robot& pod, int32_t bay);
// Empties the first bay holding the type; its index or -1.
int32_t RemoveModuleType(Robot& pod, int32_t type);
void RemoveAllOfType(Robot& pod, int32_t type);
// The shot a weapon module selects; 0 for a module that is no weapon.
int32_t ShotForModule(int32_t module, int32_t team);
// The weapon the AI core is given for a shot type (the team's bullet).
int32_t AiWeaponForShot(int32_t shot, int32_t team);
