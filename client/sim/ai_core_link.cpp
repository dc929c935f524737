/*
 * Forwards AI calls through two tables of function pointers that the AI side registers. Each
 * forwarding call checks that its pointer is set and, where it takes a core, that the core is
 * non-null, so calls before registration fall back to a default: null, false, 0, -1, or true for
 * FireIdle. Register and RegisterUnitCalls copy their table, replacing any earlier one.
 */
#include "client/sim/ai_core_link.h"

namespace {
// Empty until registered, so every call returns its default.
AICoreLink::Calls gCalls;
AICoreLink::UnitCalls gUnitCalls;
}  // namespace

namespace AICoreLink {
void Register(const Calls& calls) { gCalls = calls; }
void Destroy(AICORE* core) {
  if (core && gCalls.destroy) gCalls.destroy(core);
}
void Dump(const AICORE* core) {
  if (core && gCalls.dump) gCalls.dump(core);
}

void RegisterUnitCalls(const UnitCalls& calls) { gUnitCalls = calls; }
const UnitCalls& unitCalls() { return gUnitCalls; }
AICORE* Build(int32_t type, int32_t subtype, int32_t id, int32_t handle, PhysicalObject* unit,
              WorldPoint* muzzle) {
  return gUnitCalls.build ? gUnitCalls.build(type, subtype, id, handle, unit, muzzle) : nullptr;
}
bool Tick(AICORE* core, bool mayFire) {
  return core && gUnitCalls.tick ? gUnitCalls.tick(core, mayFire) : false;
}
MsgWord OnMessage(AICORE* core, int32_t kind, const MsgArgs& args) {
  return core && gUnitCalls.onMessage ? gUnitCalls.onMessage(core, kind, args) : 0;
}
void AimTurret(AICORE* core) {
  if (core && gUnitCalls.aimTurret) gUnitCalls.aimTurret(core);
}
int32_t Behavior(const AICORE* core) {
  return core && gUnitCalls.behavior ? gUnitCalls.behavior(core) : -1;
}
void SetBehavior(AICORE* core, int32_t behavior) {
  if (core && gUnitCalls.setBehavior) gUnitCalls.setBehavior(core, behavior);
}
bool HasOwnGoal(const AICORE* core) {
  return core && gUnitCalls.hasOwnGoal ? gUnitCalls.hasOwnGoal(core) : false;
}
void CancelGoal(AICORE* core) {
  if (core && gUnitCalls.cancelGoal) gUnitCalls.cancelGoal(core);
}
int32_t Trait(const AICORE* core, int32_t trait) {
  return core && gUnitCalls.trait ? gUnitCalls.trait(core, trait) : 0;
}
bool RandomNodeNear(const WorldPoint& point, int32_t nearest, int32_t farthest, WorldPoint* node) {
  // Needs no core, only a non-null output point; false when either that or the call is missing.
  return gUnitCalls.randomNodeNear && node &&
         gUnitCalls.randomNodeNear(point, nearest, farthest, node);
}
bool FireIdle(const AICORE* core) {
  // With no core or no call, the unit counts as idle for firing.
  return core && gUnitCalls.fireIdle ? gUnitCalls.fireIdle(core) : true;
}
int32_t CurrentTarget(const AICORE* core) {
  return core && gUnitCalls.currentTarget ? gUnitCalls.currentTarget(core) : -1;
}
}  // namespace AICoreLink
