/*
 * Connects the AI core to the simulation's unit calls. Each small function wraps one AICORE member
 * or one navigation-graph query, and the unit side reaches them only through the table that
 * Install registers with AICoreLink. Install also sets the rail path loader and installs the
 * awareness calls.
 */
#include "client/ai/unit_ai_entry.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "client/ai/ai_core.h"
#include "client/ai/awareness.h"
#include "client/ai/nav_graph.h"
#include "client/ai/path.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/rail_follower.h"

namespace UnitAiEntry {
namespace {

AICORE* build(int32_t type, int32_t subtype, int32_t id, int32_t handle, PhysicalObject* unit,
              WorldPoint* muzzle) {
  // The same muzzle point is passed for both point arguments, or null for both when no muzzle is
  // given.
  int32_t* point = muzzle ? &muzzle->x : nullptr;
  // With nothrow, a failed allocation gives null rather than an exception.
  return new (std::nothrow) AICORE(type, subtype, id, handle, unit, point, point, nullptr, nullptr);
}

bool tick(AICORE* core, bool mayFire) {
  return core->Tick(mayFire, nullptr, 1);
}

MsgWord onMessage(AICORE* core, int32_t kind, const MsgArgs& args) {
  return core->OnMessage(kind, args);
}

void aimTurret(AICORE* core) {
  core->AimTurret();
}

int32_t behavior(const AICORE* core) {
  return core->BehaviorType();
}

void setBehavior(AICORE* core, int32_t value) {
  core->SetBehavior(value);
}

bool hasOwnGoal(const AICORE* core) {
  return core->MotionGoal() != nullptr;
}

void cancelGoal(AICORE* core) {
  core->StopMotionGoal();
}

int32_t trait(const AICORE* core, int32_t index) {
  return core->Trait(index);
}

bool fireIdle(const AICORE* core) {
  return core->IsFireControlIdle();
}

int32_t currentTarget(const AICORE* core) {
  const Awareness* awareness = core->awareness();
  // -1 when the core has no awareness.
  return awareness ? awareness->CurrentTarget() : -1;
}

bool randomNodeNear(const WorldPoint& point, int32_t nearest, int32_t farthest, WorldPoint* out) {
  const NavGraph& graph = NavGraph::Instance();
  // An empty graph fails before any pick, and `out` is written only on success.
  if (graph.NodeCount() == 0) return false;
  std::vector<int32_t> chosen;
  const int32_t node = graph.PickRandomNode(&point, nearest, farthest, &chosen, 0);
  if (node == kNoNode) return false;
  *out = graph.NodePosition(node);
  return true;
}

// The rail path is an ordinary path file; the car's walker runs it back and
// forth.
class RailPathWalker : public RailWalker {
 public:
  // path_ is declared before walker_, so it is built first and the walker refers to this object's
  // own copy.
  explicit RailPathWalker(Path path) : path_(std::move(path)), walker_(path_) {}
  int32_t Advance(int32_t distance, WorldPoint* at, bool* forward) override {
    return walker_.Advance(distance, at, forward);
  }

 private:
  Path path_;
  PathWalker walker_;
};

std::unique_ptr<RailWalker> loadRail(const char* name) {
  Path path = Path::Load(name);
  // A path with no points gives null, which leaves the rail car without a path.
  if (path.Count() == 0) return nullptr;
  return std::make_unique<RailPathWalker>(std::move(path));
}

}  // namespace

// Every field of the table is filled before it is registered in a single call.
void Install() {
  AICoreLink::UnitCalls calls;
  calls.build = &build;
  calls.tick = &tick;
  calls.onMessage = &onMessage;
  calls.aimTurret = &aimTurret;
  calls.behavior = &behavior;
  calls.setBehavior = &setBehavior;
  calls.hasOwnGoal = &hasOwnGoal;
  calls.cancelGoal = &cancelGoal;
  calls.trait = &trait;
  calls.fireIdle = &fireIdle;
  calls.currentTarget = &currentTarget;
  calls.randomNodeNear = &randomNodeNear;
  AICoreLink::RegisterUnitCalls(calls);
  setRailPathLoader(&loadRail);
  // Area alerts (area forces, the pods' module search, the script) reach
  // the awareness from the start, before any awareness exists.
  Awareness::InstallCalls();
}

}  // namespace UnitAiEntry
