// Least forms of shots, debris and rain drops: a shot registers, flies
// straight for its lifetime and is then detonated without effect; debris
// lives out its lifetime; a drop falls to the ground. Every call reports to
// the least-call observer.
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/sim/least_calls.h"
#include "client/sim/projectile.h"
#include "client/sim/render_assets.h"

namespace {
// The message system's callback for shots: it passes the message to the registered shot's
// OnMessage and answers 0 for a null object.
MsgWord projectileHandler(void* object, int32_t kind, const MsgArgs& args) {
  auto* shot = static_cast<Projectile*>(object);
  return shot ? shot->OnMessage(kind, args) : 0;
}
// Motion flags of a plain shot, with the flag every shot's reset gets.
constexpr uint32_t kShotMotionFlags = 32 + 16384;
// The same bit as kShotNetworkCopy; a shot carrying it gets no visual entry in Spawn.
constexpr uint32_t kNetworkCopy = 0x40000000;
}  // namespace

bool Projectile::Spawn(int32_t newType, int32_t newId, int32_t x, int32_t y, int32_t z,
                       int32_t newHeading, int32_t newPitch, int32_t newSpeed, int32_t newLifetime,
                       int32_t newOwner, int32_t newSubtype, uint32_t newStatus, int32_t newTeam) {
  // The handler for MSG_PROJECTILE is set again on every spawn, before this shot registers for
  // that kind.
  MessageSystem::setHandler(MSG_PROJECTILE, projectileHandler);
  handle = MessageSystem::Register(MSG_PROJECTILE, static_cast<Projectile*>(this));
  // Init gets the id the registry hands back, not newId itself.
  const int32_t registered = IdRegistry::Add(newId, handle, newType);
  lifetime = newLifetime;
  sizeWord = 1;
  status = newStatus;
  owner = newOwner;
  age = 0;
  position = {x, y, z};
  // saved starts equal to position, so the first move begins at the spawn point.
  saved = position;
  Init(registered, newType, newSubtype, newTeam);
  heading = newHeading;
  pitch = newPitch;
  speed = newSpeed;
  visEntry = (newStatus & kNetworkCopy) ? nullptr : VisTest::NewEntry(position);
  Reset(0, kShotMotionFlags, 0, 0);
  fx.owner = this;
  return leastCall("Projectile::Spawn", this, true);
}

bool Projectile::Update() {
  ++age;
  Move(-1);
  // The shot goes on while alive and age is below lifetime; age is already 1 on the first update,
  // so a lifetime of 0 or 1 ends it there.
  return leastCall("Projectile::Update", this, alive && age < lifetime);
}

void Projectile::Detonate() {
  leastCall("Projectile::Detonate", this);
  Remove(true, true);
  IdRegistry::Remove(id);
  MessageSystem::Release(handle);
  handle = 0;
  // visEntry is nulled after freeing, so a repeated call frees no entry twice.
  if (visEntry) VisTest::FreeEntry(visEntry);
  visEntry = nullptr;
}

bool Debris::Spawn(int32_t newType, int32_t x, int32_t y, int32_t z, int32_t newHeading,
                   int32_t newPitch, int32_t lifetimeFactor, int32_t newKeep, int32_t startAge,
                   int32_t, int32_t) {
  // Lifetime in updates is four times the factor: a factor of 5 gives 20 updates.
  lifetime = 4 * lifetimeFactor;
  keep = newKeep ? 1 : 0;
  owner = -1;
  position = {x, y, z};
  saved = position;
  heading = newHeading;
  pitch = newPitch;
  Init(-1, newType, 0, 0);
  // An ejection seat gets motion flags 2, every other piece 578.
  Reset(0, newType == E_EJECTSEAT ? 2 : 578, 0, 0);
  // A negative start age holds the piece still: with -3, the first three updates bring age to -2,
  // -1 and 0 without a move, and it moves from the fourth.
  age = startAge;
  visEntry = VisTest::NewEntry(position);
  return leastCall("Debris::Spawn", this, true);
}

bool Debris::Update() {
  ++age;
  if (age > 0) Move(-1);
  // A kept piece outlives its lifetime; any other ends once age reaches lifetime.
  return leastCall("Debris::Update", this, keep || age < lifetime);
}

void Debris::Destroy() {
  leastCall("Debris::Destroy", this);
  Remove(false, true);
  if (visEntry) VisTest::FreeEntry(visEntry);
  visEntry = nullptr;
}

void Raindrop::ClassInit() {
  leastCall("Raindrop::ClassInit", nullptr);
}
void Raindrop::ClassTick() {
  leastCall("Raindrop::ClassTick", nullptr);
}

bool Raindrop::Spawn(int32_t x, int32_t y, int32_t z) {
  type = E_RAINDROP;
  position = {x, y, z};
  // The drop falls 1000 a step toward a ground 20000 beyond its start, so the 20th update returns
  // false.
  groundHeight = y + 20000;
  age = 0;
  visEntry = VisTest::NewEntry(position);
  return leastCall("Raindrop::Spawn", this, true);
}

bool Raindrop::Update() {
  position.y += 1000;
  ++age;
  return leastCall("Raindrop::Update", this, position.y < groundHeight);
}

void Raindrop::Destroy() {
  leastCall("Raindrop::Destroy", this);
  if (visEntry) VisTest::FreeEntry(visEntry);
  visEntry = nullptr;
}
