// The AI core a unit owns. The AI library sits above the simulation, so a
// unit holds its core through this forward-declared type; the AI library
// registers how a core is destroyed and dumped when it builds its first one
// (a unit can hold a core only after that).
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class AICORE;
class PhysicalObject;

namespace AICoreLink {
struct Calls {
  void (*destroy)(AICORE* core) = nullptr;
  void (*dump)(const AICORE* core) = nullptr;
};
void Register(const Calls& calls);
void Destroy(AICORE* core);
void Dump(const AICORE* core);

// What the computer-controlled units ask of their core. The AI library
// registers these when it can build cores for units; until then a unit
// has no core and each call below answers as for none.
struct UnitCalls {
  AICORE* (*build)(int32_t type, int32_t subtype, int32_t id, int32_t handle,
                   PhysicalObject* unit, WorldPoint* muzzle) = nullptr;
  // True when the core fired this tick.
  bool (*tick)(AICORE* core, bool mayFire) = nullptr;
  MsgWord (*onMessage)(AICORE* core, int32_t kind, const MsgArgs& args) = nullptr;
  void (*aimTurret)(AICORE* core) = nullptr;
  int32_t (*behavior)(const AICORE* core) = nullptr;
  void (*setBehavior)(AICORE* core, int32_t behavior) = nullptr;
  // The core steers toward a goal of its own.
  bool (*hasOwnGoal)(const AICORE* core) = nullptr;
  void (*cancelGoal)(AICORE* core) = nullptr;
  // The personality trait's value (bravery: 100 stays put).
  int32_t (*trait)(const AICORE* core, int32_t trait) = nullptr;
  // The core's fire control has nothing to aim at.
  bool (*fireIdle)(const AICORE* core) = nullptr;
  // The id of the core's current target (for the player's pod the target
  // the pilot selected); -1 for none.
  int32_t (*currentTarget)(const AICORE* core) = nullptr;
  // A random navigation node between the two distances from the point;
  // false when there is none.
  bool (*randomNodeNear)(const WorldPoint& point, int32_t nearest, int32_t farthest,
                         WorldPoint* node) = nullptr;
};
void RegisterUnitCalls(const UnitCalls& calls);
const UnitCalls& unitCalls();
AICORE* Build(int32_t type, int32_t subtype, int32_t id, int32_t handle, PhysicalObject* unit,
              WorldPoint* muzzle);
bool Tick(AICORE* core, bool mayFire);
MsgWord OnMessage(AICORE* core, int32_t kind, const MsgArgs& args);
void AimTurret(AICORE* core);
// -1 without a core.
int32_t Behavior(const AICORE* core);
void SetBehavior(AICORE* core, int32_t behavior);
bool HasOwnGoal(const AICORE* core);
void CancelGoal(AICORE* core);
int32_t Trait(const AICORE* core, int32_t trait);
// True without a core.
bool FireIdle(const AICORE* core);
// -1 without a core.
int32_t CurrentTarget(const AICORE* core);
// False without a navigation graph.
bool RandomNodeNear(const WorldPoint& point, int32_t nearest, int32_t farthest, WorldPoint* node);
}  // namespace AICoreLink

struct AICoreDeleter {
  void operator()(AICORE* core) const { AICoreLink::Destroy(core); }
};
using AICorePtr = std::unique_ptr<AICORE, AICoreDeleter>;
