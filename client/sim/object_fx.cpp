// Creation, hit and destruction effects; the screen shake, the attacker
// memory and the module bag.
#include "client/sim/object_fx.h"

#include <algorithm>
#include <limits>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/sfx.h"
#include "client/core/type_codes.h"
#include "client/sim/glows.h"
#include "client/sim/physical_object.h"
#include "client/sim/projectile.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

bool gBodiesSwitch = false;

namespace {

// Clamps a 64-bit result into int32 range so offsets near the limits saturate instead of wrapping:
// a y of -2147483600 raised 600 gives -2147484200, returned as -2147483648.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The kind an effect is chosen by: a shot's kind, else the object's type.
int32_t effectType(const PhysicalObject* o) {
  // Shots all share type E_BULLET and carry their kind in subtype, so a shot and the type it is
  // named after choose the same case in the effect switches.
  return o->type == E_BULLET ? o->subtype : o->type;
}

// Effects at a point `up` units above the owner (y grows downward).
WorldPoint above(const PhysicalObject* o, int32_t up) {
  // Subtracts because y grows downward; x and z stay as they are.
  return {o->position.x, sat(int64_t{o->position.y} - up), o->position.z};
}

}  // namespace

// ------------------------------------------------------------------ ObjectFx

bool ObjectFx::nearPlayer() const {
  // The player's own pod always counts; objects owned by the player count only when a player id
  // (>= 0) is set.
  if (!owner) return false;
  return owner == gPlayerPod || (gPlayerId >= 0 && owner->owner == gPlayerId);
}

// With no player id set no shooter is local, so firing puffs always appear.
bool ObjectFx::localShooter() const {
  return owner && gPlayerId >= 0 && owner->owner == gPlayerId;
}

void ObjectFx::stop() {
  if (!owner) return;
  owner->moving = 0;
  owner->speed = 0;
  owner->velocity[0] = owner->velocity[1] = owner->velocity[2] = 0;
}

void ObjectFx::flashGlow(float r, float g, float b, float scale, int32_t lifetime) {
  if (!owner || !Glows::initialised()) return;
  // The owner itself is lifted 10 units and stays there; the glow is placed at that new position.
  // Without glows initialised neither happens.
  owner->position.y = sat(int64_t{owner->position.y} - 10);
  Glows::Create(owner->position, 2, 2, 255.0f, r, g, b, scale, lifetime);
}

void ObjectFx::OnSpawn(PhysicalObject* newOwner) {
  owner = newOwner;
  // The state is reset even for a null owner; -4 is not the value 4 at which PlaySound falls
  // silent.
  state = -4;
  if (!owner) return;
  const int32_t t = effectType(owner);
  int32_t sound = 0;
  int32_t puff = 0;
  bool shake = true;
  bool puffFirst = false;
  // Types not listed return at default with no sound, puff or shake.
  switch (t) {
    case E_B1FLASH: case E_B2FLASH: case E_B3FLASH: case E_B5FLASH:
      sound = 46;
      shake = false;
      break;
    case E_B4FLASH:
      sound = 64;
      shake = false;
      break;
    case E_B6FLASH: case E_B7FLASH:
      sound = 1;
      shake = false;
      break;
    case E_CLUSTER:
      sound = 51;
      puff = E_FIRPUF;
      break;
    case E_ROCKEYE: case E_TROCKET: case E_FLARE:
      sound = 40;
      puff = E_FIRPUF;
      break;
    case E_MORTAR: case E_CMORTAR: case E_MMORTAR:
      sound = 53;
      puff = E_FIRPUF;
      break;
    case E_GRENADE1: case E_GRENADE2: case E_GRENADE3: case E_GRENADE4:
    case E_ROLLER1: case E_ROLLER2: case E_ROLLER3: case E_ROLLER4:
      sound = 52;
      puff = E_FIRPUF;
      break;
    case E_MASS:
      puff = E_BLUEPUF;
      puffFirst = true;
      sound = 52;
      break;
    case E_PLASMA:
      sound = 58;
      break;
    case E_PROTON:
      sound = 46;
      break;
    case E_GAUSS:
      puff = E_REDPUF;
      puffFirst = true;
      sound = 62;
      break;
    default:
      return;
  }
  // The local player's own shots get no firing puff from here.
  const bool makePuff = puff && !localShooter();
  // Mass and gauss shots spawn their puff before the sound; the other puffing kinds spawn it after
  // the shake.
  if (puffFirst && makePuff) SpawnEffect(puff);
  PlaySound(sound);
  // The flash kinds turn shake off, so only launched shots shake the camera, and only near the
  // player; a shake already running swallows this one.
  if (shake && nearPlayer()) ScreenEffectLink::Start(12, 10, 4);
  if (!puffFirst && makePuff) SpawnEffect(puff);
}

void ObjectFx::PlaySound(int32_t index) {
  // State 4 mutes every sound of this component, those from Burst and OnHit included.
  if (!owner || state == 4) return;
  Sfx::Play3D(index, owner->position.x, owner->position.y, owner->position.z, false);
}

void ObjectFx::SpawnEffect(int32_t type) {
  if (!owner) return;
  World::SpawnEffect(type, owner->position.x, owner->position.y, owner->position.z, 0, 0);
}

void ObjectFx::Burst(int32_t fragments, int32_t effect, int32_t sound, bool puff) {
  if (sound) PlaySound(sound);
  if (!owner) return;
  if (effect) SpawnEffect(effect);
  const WorldPoint& p = owner->position;
  // Fragments are capped at 16: Burst(20, ...) spawns 16, and zero or a negative count spawns
  // none.
  for (int32_t i = 0, n = std::min(fragments, 16); i < n; ++i) {
    World::SpawnDebris(E_FLASHFRAG, p.x, p.y, p.z, 0, 0, nullptr, 0, 0, 0);
  }
  if (!puff) return;
  int32_t type;
  // Draws 0 to 3, 7, 8 and 10 fall to the red puff, so it comes out 7 times in 13; each other puff
  // 1 time in 13.
  switch (randomNext() % 13) {
    case 4: type = E_BLUEPUF; break;
    case 5: type = E_REDPOP; break;
    case 6: type = E_FIREDEB; break;
    case 9: type = E_FIRPUF; break;
    case 11: type = E_FIRJET; break;
    case 12: type = E_BLUCLD; break;
    default: type = E_REDPUF; break;
  }
  SpawnEffect(type);
}

void ObjectFx::Chunks(int32_t n) {
  if (!owner) return;
  const WorldPoint& p = owner->position;
  for (int32_t i = 0; i < n; ++i) {
    // One of the six consecutive type codes that start at E_CHUNK1.
    World::SpawnDebris(E_CHUNK1 + randomNext() % 6, p.x, p.y, p.z, 0, 0, nullptr, 0, 0, 0);
  }
}

void ObjectFx::Bodies(int32_t n) {
  // Bodies need the global switch on, except for a UFO, which throws them regardless.
  if (!owner || !(gBodiesSwitch || owner->type == E_UFO)) return;
  const WorldPoint p = above(owner, 600);
  for (int32_t i = 0; i < n; ++i) {
    World::SpawnDebris(E_BODY2, p.x, p.y, p.z, randomNext() % 4096, 0, nullptr, 0, 0, 0);
  }
}

void ObjectFx::DebrisColumn(bool fragments) {
  if (!owner) return;
  // A heavy tank throws two bodies first, under the same switch rule as Bodies.
  if (owner->type == E_HTANK) Bodies(2);
  // Four levels of effects at 0, 500, 1000 and 1500 units above the owner.
  for (int32_t level = 0; level < 4; ++level) {
    const WorldPoint p = above(owner, level * 500);
    World::SpawnEffect(E_DEIMOS, p.x, p.y, p.z, 0, 0);
    if (fragments) {
      for (int32_t i = 0; i < 5; ++i) {
        World::SpawnDebris(E_FLASHFRAG, p.x, p.y, p.z, 0, 0, nullptr, 0, 0, 0);
      }
    }
    if (Glows::initialised()) {
      Glows::Create(above(owner, 500), 2, 2, 255.0f, 255.0f, 255.0f, 255.0f, 6.0f, 5);
    }
  }
}

void ObjectFx::Spark() {
  if (!owner) return;
  const WorldPoint& p = owner->position;
  World::SpawnEffect(E_BURST, p.x, p.y, p.z, 0, -8);
  SpawnEffect(E_DEIMOS);
}

void ObjectFx::ShellPuffs() {
  if (!owner) return;
  switch (effectType(owner)) {
    case E_CLUSTER:
      SpawnEffect(E_REDPOP);
      SpawnEffect(E_FIREDEB);
      break;
    case E_CMORTAR:
      SpawnEffect(E_REDPUF);
      break;
    case E_MMORTAR:
      SpawnEffect(E_BLUEPUF);
      break;
    default:
      break;
  }
}

void ObjectFx::Exhaust() {
  if (!owner) return;
  World::SpawnSmoke(E_EXHAUST1, owner->position.x, owner->position.y, owner->position.z, 0,
                    owner->id);
}

void ObjectFx::BlackSmoke() {
  if (!owner) return;
  const WorldPoint p = above(owner, 400);
  World::SpawnSmoke(E_BLACKSMOKE, p.x, p.y, p.z, 0);
}

void ObjectFx::Lightning(bool sound) {
  if (!owner) return;
  if (sound) PlaySound(91);
  static constexpr int32_t kTypes[3] = {E_BLUCLD, E_BLUEPUF, E_BURST};
  const WorldPoint p = above(owner, 600);
  // One of the three effects at random, 600 units above the owner.
  World::SpawnEffect(kTypes[randomNext() % 3], p.x, p.y, p.z, 0, 0);
}

void PlayThunder(int32_t x, int32_t y, int32_t z) {
  Sfx::Play3D(92, x, y, z, false);
}

namespace {
int32_t gHitsPlayed = 0;
}  // namespace

int32_t ObjectFx::HitsPlayed() {
  return gHitsPlayed;
}

void ObjectFx::OnHit(bool hit, bool destroyed, uint8_t extra) {
  if (!owner) return;
  // Counted on every call with an owner, even for types that then play nothing.
  ++gHitsPlayed;
  const bool puff = true;
  switch (effectType(owner)) {
    case E_BOMBLET:
      // A bomblet plays nothing until its age passes the armed age from the game values.
      if (owner->age > gValues.bomblet_arm) {
        Burst(4, E_SMALLSHOCKWAVE, 27, puff);
        stop();
        flashGlow(128, 255, 255, 6.0f, 5);
      }
      break;
    case E_ROCKEYE:
    case E_TROCKET:
      SpawnEffect(E_REDPUF);
      Burst(2, E_FIRPUF, 50, false);
      stop();
      flashGlow(255, 200, 0, 8.0f, 5);
      break;
    case E_MORTAR:
      // A mortar of age 10 or less shows only the flash, without the burst or the stop.
      if (owner->age > 10) {
        Burst(8, E_SMALLSHOCKWAVE, 54, puff);
        stop();
      }
      flashGlow(255, 255, 255, 8.0f, 5);
      break;
    case E_GRENADE1: case E_GRENADE2: case E_GRENADE3: case E_GRENADE4:
      Burst(4, E_SMALLSHOCKWAVE, 27, puff);
      stop();
      flashGlow(255, 255, 255, 3.0f, 3);
      break;
    case E_ROLLER1: case E_ROLLER2: case E_ROLLER3: case E_ROLLER4:
      Burst(1, E_TINYSHOCKWAVE, 27, puff);
      stop();
      flashGlow(255, 255, 255, 3.0f, 3);
      break;
    case E_MASS: case E_PLASMA: case E_PROTON: case E_GAUSS: {
      const int32_t kind = effectType(owner);
      const int32_t p = kind == E_MASS ? E_BLUCLD : kind == E_PLASMA ? E_BLUEPUF
                                                  : kind == E_PROTON ? E_REDPUF
                                                                     : E_REDPOP;
      // Energy shots stop on any hit; a destroyed shot plays sound 48 and an exhaust, a plain hit
      // sound 47, and a call with neither flag plays nothing.
      if (hit) stop();
      if (destroyed) {
        Burst(0, p, 48, extra != 0);
        Exhaust();
      } else if (hit) {
        Burst(0, p, 47, extra != 0);
      }
      break;
    }
    case E_XMESH:
      // A zero extra plays the full destruction; any other value plays one of four glass sounds at
      // random.
      if (!extra) {
        DebrisColumn(false);
        Burst(2, E_SMALLSHOCKWAVE, 55, puff);
        Chunks(2);
      } else {
        static constexpr int32_t kGlass[4] = {93, 97, 98, 99};
        PlaySound(kGlass[randomNext() % 4]);
      }
      break;
    case E_JAMMER:
    case E_RADARSTATION:
      DebrisColumn(false);
      Burst(4, E_SMALLSHOCKWAVE, 55, puff);
      Chunks(8);
      break;
    case E_SHIELDGENERATOR:
    case E_OUTPOST:
      Burst(12, E_SHOCKWAVE, 0, puff);
      Chunks(10);
      break;
    case E_FIGHTER: case E_UFO: case E_RAVEN: case E_SPACESHIP: case E_AFREIGHT: case E_DROPSHIP:
      Bodies(4);
      Burst(4, E_SHOCKWAVE, 55, puff);
      Chunks(8);
      break;
    case E_MODULE:
      if (owner->subtype == M_BOMB) {
        Burst(12, E_SHOCKWAVE, 0, puff);
        SpawnEffect(E_SPHERE1);
        stop();
      } else {
        Burst(2, 0, 55, puff);
      }
      break;
    case E_HTANK: case E_TRANSPORT: case E_HFREIGHT:
      DebrisColumn(false);
      Burst(4, E_SMALLSHOCKWAVE, 55, puff);
      Chunks(8);
      break;
    case E_MINE1:
    case E_MINE2:
      Burst(4, E_SMALLSHOCKWAVE, 27, puff);
      stop();
      break;
    case E_BASED: case E_MONOD: case E_DUALD: case E_AIRD: {
      const int32_t t = effectType(owner);
      DebrisColumn(false);
      Burst(0, E_SMALLSHOCKWAVE, 55, puff);
      // The chunk count rises with the defence kind: 3, 4, 6 or 8.
      Chunks(t == E_BASED ? 3 : t == E_MONOD ? 4 : t == E_DUALD ? 6 : 8);
      break;
    }
    case E_TOWER:
      DebrisColumn(true);
      Burst(0, E_SMALLSHOCKWAVE, 27, puff);
      break;
    default:
      break;
  }
}

// --------------------------------------------------------------- ScreenShake

namespace ScreenShake {
namespace {
// One shake state for the whole program, held in a function-local static.
struct Shake {
  bool running = false;
  uint32_t start = 0;
  int32_t duration = 0;
  int32_t position = 0;
  int32_t angle = 0;
};
Shake& shake() {
  static Shake s;
  return s;
}
// rand() % amplitude - amplitude / 2; nothing moves for amplitude 0.
int32_t offset(int32_t amplitude) {
  if (amplitude <= 0) return 0;
  // For a non-negative draw of 7 with amplitude 10 the offset is 7 % 10 - 5 = 2; amplitude 10
  // spans -5 to 4.
  return randomNext() % amplitude - amplitude / 2;
}
}  // namespace

void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude) {
  Shake& s = shake();
  // A Start while a shake runs is dropped; the running one keeps its duration and amplitudes.
  if (s.running) return;
  s.running = true;
  s.start = clientServices().GameTicks();
  s.duration = duration;
  s.position = positionAmplitude;
  s.angle = angleAmplitude;
}

bool Get(int32_t out[5]) {
  Shake& s = shake();
  for (int32_t i = 0; i < 5; ++i) out[i] = 0;
  if (!s.running) return false;
  // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps between Start
  // and Get.
  const uint32_t elapsed = clientServices().GameTicks() - s.start;
  // A shake ends on the first Get at or past its duration, and at once for a zero or negative
  // duration.
  if (s.duration <= 0 || elapsed >= static_cast<uint32_t>(s.duration)) {
    s.running = false;
    return false;
  }
  // x, y and z each take their own draw.
  for (int32_t i = 0; i < 3; ++i) out[i] = offset(s.position);
  out[3] = offset(s.angle);
  out[4] = offset(s.angle);
  return true;
}

bool Running() {
  // Stays true past the duration until a Get has seen the shake expire.
  return shake().running;
}

void Reset() {
  // Stops any running shake and zeroes its settings.
  shake() = Shake{};
}

const ScreenEffectExports& Exports() {
  static const ScreenEffectExports kEntries = {
      &Start,
      [](ShakeOffsets* o) {
        // Adapts Get's five-element array to the ShakeOffsets struct the export table uses.
        int32_t v[5];
        const bool on = Get(v);
        *o = ShakeOffsets{v[0], v[1], v[2], v[3], v[4]};
        return on;
      },
  };
  return kEntries;
}
}  // namespace ScreenShake

// ------------------------------------------------------------ AttackerMemory

void AttackerMemory::Clear() {
  for (Slot& s : slots_) s = Slot{};
}

void AttackerMemory::Add(int32_t id, int32_t damage) {
  const uint32_t now = clientServices().GameTicks();
  Slot* target = nullptr;
  for (Slot& s : slots_) {
    // The last matching slot wins; id -1 never matches, as it marks free slots.
    if (s.id == id && id != -1) target = &s;
  }
  if (target) {
    // Damage from the same attacker adds up, saturating at the int32 limits, and its tick is
    // refreshed.
    target->damage = sat(int64_t{target->damage} + damage);
    target->tick = now;
    return;
  }
  for (Slot& s : slots_) {
    if (s.id == -1) {
      target = &s;
      break;
    }
  }
  // With no free slot the one unheard from longest is replaced; unsigned differences stay right
  // across tick wraparound: at now 5000, ticks 4000 and 1000 give ages 1000 and 4000, so the
  // tick-1000 slot goes.
  if (!target) {
    target = &slots_[0];
    for (Slot& s : slots_) {
      if (now - s.tick > now - target->tick) target = &s;
    }
  }
  *target = Slot{id, damage, now};
}

int32_t AttackerMemory::Top(bool teamFilter, int32_t ownTeam) const {
  const uint32_t now = clientServices().GameTicks();
  const Slot* recent = nullptr;
  const Slot* older = nullptr;
  for (const Slot& s : slots_) {
    if (s.id == -1) continue;
    const IdEntry* e = IdRegistry::Find(s.id);
    // Attackers no longer registered, or with no handle, are passed over.
    if (!e || e->handle == 0) continue;
    if (teamFilter) {
      const auto* o = reinterpret_cast<const PhysicalObject*>(
          IdRegistry::SendToId(s.id, MSG_RPHYSICS));
      if (o && o->team == ownTeam) continue;
    }
    // A hit within the last 1800 ticks outranks every older one whatever the damage: 10 recent
    // damage beats 500 older.
    const Slot** best = now - s.tick <= kRecent ? &recent : &older;
    // On equal damage the earlier slot keeps its place.
    if (!*best || s.damage > (*best)->damage) *best = &s;
  }
  if (recent) return recent->id;
  return older ? older->id : -1;
}

// ----------------------------------------------------------------- ModuleBag

ModuleBag::ModuleBag(int32_t mode) {
  static constexpr int32_t kLight[] = {M_LONGSHOT,    M_REPAIR,     M_ROCKEYE, M_GRENADES,
                                       M_ROLLERS,     M_PULSE,      M_ROCKETFUEL,
                                       M_SPREADSHOT,  M_REFLECT,    M_EXPLOSIVE, M_PLASMA,
                                       M_RESERVE};
  static constexpr int32_t kHeavy[] = {
      M_MINES,      M_MORTAR,       M_CLUSTER,     M_TRISHOT,    M_JUMPJET,
      M_MASSDRIVER, M_PHAY,         M_SHIELDP,     M_SDISRUPT,   M_PROTON,
      M_GAUSS,      M_DESCRAMBLER,  M_AUTOREPAIR,  M_ARMOREDHULL, M_MINEMORTAR,
      M_TROCKET,    M_HWCAPACITOR,  M_CMORTAR,     M_HSHIELD,    M_MEGACELL};
  // Mode 2 fills 32 of the 40 slots; any other mode leaves the bag empty, so Draw returns 0.
  if (mode == 0 || mode == 2) {
    for (int32_t t : kLight) types_[count_++] = t;
  }
  if (mode == 1 || mode == 2) {
    for (int32_t t : kHeavy) types_[count_++] = t;
  }
  remaining_ = count_;
}

int32_t ModuleBag::Draw() {
  if (count_ == 0) return 0;
  // Once every type has been dealt the whole bag is dealt again.
  if (remaining_ == 0) remaining_ = count_;
  const int32_t pick = randomNext() % remaining_;
  const int32_t type = types_[pick];
  // The picked type is swapped into the dealt tail: with 12 types, pick 3 swaps types_[3] with
  // types_[11] and remaining drops to 11, so it cannot come again this round.
  std::swap(types_[pick], types_[remaining_ - 1]);
  --remaining_;
  return type;
}
