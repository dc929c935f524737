// Shots, debris, rain drops and the rain's sound.
#include "client/sim/projectile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/sfx.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/city_buildings.h"
#include "client/sim/glows.h"
#include "client/sim/perf_stats.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/render_assets.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

struct RayRecord;
// The launch ray goes through the ground's ray queue (whose header brings
// the collision meshes' names, which clash with the renderer's).
namespace RayQueue {
// Queues a ray from `from` to `to` for the owner. Spawn treats a false return as no ray in flight,
// and OnMessage takes the MSG_RAYHIT or MSG_RAYMISS answers.
bool Request(int32_t ownerId, int32_t replyHandle, const WorldPoint& from, const WorldPoint& to,
             MsgWord a, MsgWord b, MsgWord c, int32_t kind, RayRecord** out);
}  // namespace RayQueue

namespace {

// Called by the message system for MSG_PROJECTILE objects; a null object answers 0.
MsgWord projectileHandler(void* object, int32_t kind, const MsgArgs& args) {
  auto* shot = static_cast<Projectile*>(object);
  return shot ? shot->OnMessage(kind, args) : 0;
}

// Added to every motion flag word Spawn passes to Reset.
constexpr uint32_t kMotionBase = 16384;
constexpr uint32_t kMotionRayTested = 8192;
// Below this age Update passes the owner to Move, and from then on -1.
constexpr int32_t kIgnoreOwnerAge = 10;
// The age at which a flare slows, starts to sink and begins to fade.
constexpr int32_t kFlareFallAge = 90;
constexpr int32_t kRollStep = 140;

// Clamps a 64-bit sum into int32 range, so 2147483647 + 5 stays at 2147483647 instead of wrapping.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool bulletKind(int32_t k) {
  return k >= E_B1FLASH && k <= E_B7FLASH;
}
bool mortarKind(int32_t k) {
  return k == E_MORTAR || k == E_CMORTAR || k == E_MMORTAR;
}
bool rollerKind(int32_t k) {
  return k >= E_ROLLER1 && k <= E_ROLLER4;
}

// Maps a shot subtype to a light colour index; any type not listed takes 4.
int32_t lightColourIndex(int32_t type) {
  switch (type) {
    case 109: case 118: case 125: case 136: case 168: case 186: return 1;
    case 110: case 126: case 187: return 2;
    case 111: case 127: case 188: return 3;
    case 112: return 4;
    case 113: case 124: case 185: return 5;
    case 114: case 155: case 160: return 6;
    case 115: return 7;
    case 152: return 9;
    default: return 4;
  }
}

DynamicLight::Light* makeLight(const WorldPoint& p, int32_t colourIndex, float radius) {
  // Passes the address of p's coordinates, so callers hand in the object's own position member.
  return DynamicLight::Create(&p.x, colourIndex, radius, 256.0f, 0, 0xFFFFFF);
}

// A ray hit this close to a building's box counts as the building's.
constexpr int32_t kBuildingHitMargin = 64;

// The point the distance along the segment from a to b.
WorldPoint alongRay(const WorldPoint& a, const WorldPoint& b, int32_t distance) {
  const double dx = double{static_cast<double>(b.x)} - a.x;
  const double dy = double{static_cast<double>(b.y)} - a.y;
  const double dz = double{static_cast<double>(b.z)} - a.z;
  // Works in double so that differences of far-apart int32 coordinates cannot overflow. A
  // zero-length segment returns a.
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(length > 0.0)) return a;
  // For example, a = (0,0,0), b = (300,400,0) and distance 250 give length 500 and t = 0.5, so the
  // point is (150,200,0).
  const double t = distance / length;
  auto at = [](double v) {
    // Rounds to the nearest integer and clamps into int32 range before converting.
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
  };
  return WorldPoint{at(a.x + dx * t), at(a.y + dy * t), at(a.z + dz * t)};
}

bool localShooterOrSingle(int32_t owner) {
  // burst spawns bomblets and mines only when this holds, so in multiplayer only the shooter's
  // client makes them.
  return !clientServices().Multiplayer() || owner == gPlayerId;
}

// The burst generator: every client seeds it with the shell's position, so
// every client makes the same bomblets.
struct BurstRandom {
  uint32_t state;
  explicit BurstRandom(const WorldPoint& p)
      : state(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(p.y) +
              static_cast<uint32_t>(p.z)) {}
  int32_t next() {
    // A linear congruential step; each call returns bits 16 to 30 of the state, a value in
    // 0..32767.
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7fff);
  }
};

// The trail's table of random values 0..8.
int32_t trailRandom() {
  // The table is filled on the first call and then replayed in a cycle of 1024 values.
  static int32_t table[1024];
  static bool filled = false;
  static int32_t cursor = 0;
  if (!filled) {
    for (int32_t& v : table) v = randomNext() % 9;
    filled = true;
  }
  return table[cursor++ & 1023];
}

void flareColour(int32_t teamIndex, int32_t b, float out[3]) {
  const float hi = static_cast<float>(b);
  // lo is seven eighths of b: b = 255 gives hi 255 and lo 224, which matches the flare's launch
  // colours in Spawn. Each team index keeps a different set of channels at full; any index above 2
  // takes the last pattern.
  const float lo = static_cast<float>(b - b / 8);
  switch (teamIndex) {
    case 0: out[0] = hi; out[1] = lo; out[2] = hi; break;
    case 1: out[0] = hi; out[1] = lo; out[2] = lo; break;
    case 2: out[0] = lo; out[1] = hi; out[2] = lo; break;
    default: out[0] = lo; out[1] = lo; out[2] = hi; break;
  }
}

}  // namespace

// ---------------------------------------------------------------- Projectile

bool Projectile::Spawn(int32_t newType, int32_t newId, int32_t x, int32_t y, int32_t z,
                       int32_t newHeading, int32_t newPitch, int32_t newSpeed, int32_t newLifetime,
                       int32_t newOwner, int32_t newSubtype, uint32_t newStatus, int32_t newTeam) {
  // Every per-shot field is set here, so an object used before carries nothing over.
  reportPending = 0;
  reportHandle = 0;
  shot = 0;
  rayHitRecord = 0;
  rayBuilding = -1;
  armed = 0;
  fuse = 0;
  trail = 0;
  modelRoll = 0;
  light = nullptr;
  glow = nullptr;
  collider = nullptr;
  MessageSystem::setHandler(MSG_PROJECTILE, projectileHandler);
  handle = MessageSystem::Register(MSG_PROJECTILE, static_cast<Projectile*>(this));
  // The id the registry returns, not necessarily newId, becomes the shot's id through Init.
  const int32_t registered = IdRegistry::Add(newId, handle, newType);
  lifetime = newLifetime;
  // fullLife keeps the launch lifetime after a ray hit shortens lifetime; the cluster burst reads
  // it.
  fullLife = newLifetime;
  sizeWord = 1;
  status = newStatus;
  owner = newOwner;
  age = 0;
  position = {x, y, z};
  // The launch point, which hit reports send as the shot's origin.
  saved = position;
  Init(registered, newType, newSubtype, newTeam);
  heading = newHeading;
  pitch = newPitch;
  speed = newSpeed;
  const bool copy = IsCopy();
  // Copies get no visibility entry, no transform and no shown model.
  visEntry = copy ? nullptr : NewVisEntry(position);
  if (!copy) transform = Transform{};
  modelShown = copy ? 0 : 1;

  const int32_t kind = subtype;
  // Lobbed shells leave with an upward push on top of their aim; gravity
  // comes from the motion flags.
  int32_t push = 0;
  uint32_t flags = 32;
  bool wantsLight = false;
  if (bulletKind(kind)) {
    trail = 1;
    if (status & kShotReflect) {
      flags = 96;
      modelShown = 0;
    }
    wantsLight = (status & kShotAnnounce) && !copy;
  } else if (kind == E_BOMBLET) {
    flags = 48;
    fuse = 20 + randomNext() % 120;
  } else if (kind == E_ROCKEYE || kind == E_TROCKET || kind == E_FLARE) {
    wantsLight = !copy;
  } else if (mortarKind(kind)) {
    push = -320;
    flags = 33;
    // A mortar aimed with a pitch above 796 leaves level.
    if (pitch > 796) pitch = 0;
  } else if (kind >= E_GRENADE1 && kind <= E_GRENADE4) {
    push = -160;
    flags = 33;
  } else if (rollerKind(kind)) {
    push = -120;
    flags = 2081;
  } else if (kind == E_MASS || kind == E_PLASMA || kind == E_GAUSS) {
    if (status & kShotReflect) {
      flags = 96;
      modelShown = 0;
    }
  }
  // A shot whose flags hold none of bits 1, 16 or 64 gets a launch ray. Default 32 qualifies,
  // while reflected 96, bomblet 48 and lobbed shells (33 and up) do not, and tracking rockets and
  // protons are always excluded.
  const bool rayTested = !(flags & (1 | 16 | 64)) && kind != E_TROCKET && kind != E_PROTON;
  if (rayTested) flags |= kMotionRayTested;
  if (wantsLight) light = makeLight(position, lightColourIndex(kind), 512.0f);

  // Only a shot made here, with no id given, that asks to be announced is sent to the network;
  // copies are never announced.
  if (newId < 1 && (status & kShotAnnounce) && !copy) {
    Net::AnnounceCreate(id, type, x, y, z, speed, heading, pitch, subtype, status);
  }
  Reset(push, flags + kMotionBase, 0, 0);
  if (kind == E_TROCKET) {
    const int32_t target = homingTarget();
    // Tracking starts only for a target other than the shot itself that is registered and answers
    // MSG_RPHYSICS with a nonzero value.
    if (target != id && IdRegistry::Find(target) && IdRegistry::SendToId(target, MSG_RPHYSICS))
      StartTracking(target);
  }

  if (!copy) {
    fx.OnSpawn(this);
    const float* colour = nullptr;
    float scale = 2.0f;
    static constexpr float kOrange[3] = {255, 128, 0};
    static constexpr float kGauss[3] = {200, 200, 255};
    float flare[3];
    if (kind == E_CLUSTER || kind == E_ROCKEYE || kind == E_TROCKET) {
      colour = kOrange;
    } else if (kind == E_GAUSS) {
      colour = kGauss;
    } else if (kind == E_FLARE) {
      static constexpr float kTeams[4][3] = {
          {255, 224, 255}, {255, 224, 224}, {224, 255, 224}, {224, 224, 255}};
      // Flares pick their glow from the team's row; team indices outside 0..3 are clamped.
      const int32_t t = std::clamp(TeamIndex(team), 0, 3);
      std::copy(kTeams[t], kTeams[t] + 3, flare);
      colour = flare;
      scale = 8.0f;
    }
    if (colour && Glows::initialised()) {
      glow = Glows::CreateFollowing(&position, 2, 1, 255.0f, colour[0], colour[1], colour[2],
                                    scale);
    }
    // Runs the first trail step at launch, so the trail begins at the muzzle.
    trailStep();
  }
  if (rayTested) {
    const int64_t life = lifetime;
    // The ray covers the whole possible flight. For example, x 1000, velocity 50 and lifetime 100
    // give an end x of 6000.
    const WorldPoint end{sat(position.x + int64_t{velocity[0]} * life),
                         sat(position.y + int64_t{velocity[1]} * life),
                         sat(position.z + int64_t{velocity[2]} * life)};
    rayState = kRayWaiting;
    rayStart = position;
    rayEnd = end;
    // If the queue refuses the ray, the shot flies its full life and can still hit through its own
    // motion.
    if (!RayQueue::Request(id, handle, position, end, 0, 0, 0, 0, nullptr)) rayState = kRayNone;
  } else {
    rayState = kRayNone;
  }
  return true;
}

MsgWord Projectile::OnMessage(int32_t kind, const MsgArgs& args) {
  // The base class sees every message first, and its answer is what is returned.
  const MsgWord common = PhysicalObject::OnMessage(kind, args);
  if (kind == MSG_RAYHIT) {
    rayState = kRayHit;
    // A shot that does not move keeps its full life.
    const int32_t distance = static_cast<int32_t>(args[2]);
    // Shortens the life so the shot ends where the ray struck: distance 3000 at speed 50 leaves
    // lifetime 60.
    if (speed > 0) lifetime = distance / speed;
    rayHitRecord = args[4];
    // Finds the building within the margin of the struck point, or -1 if there is none.
    rayBuilding = TheCityBuildings().BuildingAt(alongRay(rayStart, rayEnd, distance),
                                                kBuildingHitMargin);
  } else if (kind == MSG_RAYMISS) {
    rayState = kRayNone;
  }
  return common;
}

void Projectile::OnApex() {
  // Only the two mortars that carry a payload stop moving at the top of the arc.
  if (subtype == E_CMORTAR || subtype == E_MMORTAR) moving = 0;
}

void Projectile::Cancel() {
  // The next Update's age test ends the shot. With the report cleared, Detonate sends neither a
  // hit nor a miss.
  age = lifetime;
  reportPending = 0;
}

void Projectile::ReportTo(int32_t newHandle) {
  // Arms a single report: the first hit or detonation after this sends it, then clears it.
  reportHandle = newHandle;
  reportPending = 1;
}

bool Projectile::Update() {
  const bool copy = IsCopy();
  // A copy covers 16 motion steps for each Update call.
  const int32_t subSteps = copy ? 16 : 1;
  for (int32_t step = 0; step < subSteps; ++step) {
    // Returning false ends the shot; the owner of the list then removes it.
    if (++age >= lifetime) return false;
    // Cleared every step, so only contact made during this step's Move counts as a hit.
    collider = nullptr;
    Move(age < kIgnoreOwnerAge ? owner : -1);
    switch (subtype) {
      case E_BOMBLET:
        // The fuse is 20..139 ticks after spawn. Once it expires the bomblet is armed, and one
        // coin picks both the sound and the effect.
        if (fuse > 0 && --fuse == 0) {
          armed = 2;
          if (!copy) {
            const bool first = (randomNext() & 1) != 0;
            fx.PlaySound(first ? 27 : 54);
            fx.SpawnEffect(first ? E_FLASH : E_BURST);
          }
        }
        break;
      case E_TROCKET:
        if (age == 5) fx.PlaySound(57);
        // The tracking rocket flies straight for 5 ticks, then turns toward its target each tick.
        if (age >= 5 && tracker) {
          UpdateTracker();
          SetVelocityFromAngles();
        }
        break;
      case E_FLARE:
        if (!copy && glow) {
          int32_t b = 255;
          if (age == kFlareFallAge) {
            velocity[0] /= 8;
            velocity[1] = 32;
            velocity[2] /= 8;
          }
          // Fading starts at full brightness, since 435 - 2 × 90 is 255, and the flare ends at age
          // 213, where b falls to 9.
          if (age >= kFlareFallAge) b = 435 - 2 * age;
          if (b < 10) return false;
          float c[3];
          flareColour(std::clamp(TeamIndex(team), 0, 3), b, c);
          glow->red = c[0];
          glow->green = c[1];
          glow->blue = c[2];
          glow->argb = ColorFromFloats(glow->alpha, c[0], c[1], c[2]);
        }
        break;
      default:
        break;
    }
    if (collider && collider->object) {
      hit(step);
      // A hit ends the shot at once, and any remaining sub-steps are skipped.
      return false;
    }
  }
  if (!copy) trailStep();
  return true;
}

void Projectile::hit(int32_t subStep) {
  PhysicalObject* target = collider->object;
  collider = nullptr;
  // Plays the sound of being struck when the target is the player's pod.
  if (target == gPlayerPod && target) fx.PlaySound(29);
  int32_t section = 0;
  // The damage comes from the shot type and the section from both headings; the section is written
  // into `section`.
  const int32_t dealt = Rules::TypeValueAndSection(subtype, gValues, heading, target->heading,
                                                   &section);
  if (reportPending) {
    // The report carries the sub-step, so a copy's hit can be placed within its 16-step tick.
    MessageSystem::Send(reportHandle, MSG_BHIT, subtype, target->id, dealt, subStep, saved.x,
                        saved.y, saved.z, reinterpret_cast<MsgWord>(this));
    reportPending = 0;
  }
  if (IsCopy()) return;
  // In multiplayer, damage is applied by the shooter's client or by the struck player's client,
  // never by a third one.
  const bool applied = !clientServices().Multiplayer() || owner == gPlayerId ||
                       target->id == gPlayerId;
  // Explosive shots deal their damage through the blast in Detonate instead.
  if (!applied || (status & kShotExplosive)) return;
  const PerfStats::ShotScope scope(shot);
  IdRegistry::SendDamage(target->id, owner, subtype, dealt, section, static_cast<int32_t>(status),
                         id, true);
}

void Projectile::trailStep() {
  modelRoll += kRollStep;
  const bool odd = (age & 1) != 0;
  const auto effectAt = [&](int32_t type, int64_t x, int64_t y, int64_t z) {
    World::SpawnEffect(type, sat(x), sat(y), sat(z), heading, 0);
  };
  if (bulletKind(subtype)) {
    // Bullets lay effects at 2 points, or 4 when reflected, spread along one tick's travel:
    // velocity 80 with 2 points gives offsets 0 and 40.
    const int32_t points = (status & kShotReflect) ? 4 : 2;
    for (int32_t k = 0; k < points; ++k) {
      effectAt(subtype, position.x + int64_t{velocity[0]} * k / points,
               position.y + int64_t{velocity[1]} * k / points,
               position.z + int64_t{velocity[2]} * k / points);
    }
  } else if ((subtype == E_PROTON || subtype == E_MASS) && odd) {
    // Protons and mass shots leave an effect on odd ages only, tilted to the shot's pitch.
    Effect* e = World::SpawnEffect(subtype == E_PROTON ? E_MPROTON : E_MSHOCK, position.x,
                                   position.y, position.z, heading, 0);
    if (e) e->pitch = pitch;
  } else if ((subtype == E_CLUSTER || subtype == E_ROCKEYE || subtype == E_TROCKET ||
              (subtype == E_FLARE && age < kFlareFallAge)) &&
             odd) {
    const int32_t r = trailRandom();
    // The smoke sits behind the shot by r/8 of one tick's travel, with r taken from trailRandom.
    SmokeEmitter* s = World::SpawnSmoke(E_EXHAUST1, sat(position.x - int64_t{velocity[0]} * r / 8),
                                        sat(position.y - int64_t{velocity[1]} * r / 8),
                                        sat(position.z - int64_t{velocity[2]} * r / 8), 0);
    if (s) s->age = age;
  } else if (mortarKind(subtype) && odd) {
    World::SpawnSmoke(E_EXHAUST2, position.x, position.y, position.z, 0);
  }
}

bool Projectile::ReportsBuilding(const MsgArgs& hitReport) const {
  // Recognises the shot's own building report: the building the launch ray hit, the building
  // damage value and a zero in the fourth word.
  return rayState == kRayHit && rayBuilding >= 0 && hitReport[1] == rayBuilding &&
         hitReport[2] == kBuildingHitDamage && hitReport[3] == 0;
}

void Projectile::Detonate() {
  Glows::RemoveIfListed(glow);
  if (reportPending) {
    // A building counts only while it still has an object id; otherwise a miss is reported at the
    // shot's position.
    if (rayState == kRayHit && rayBuilding >= 0 && TheCityBuildings().ObjectId(rayBuilding) != -1) {
      MessageSystem::Send(reportHandle, MSG_BHIT, subtype, rayBuilding, kBuildingHitDamage, 0,
                          saved.x, saved.y, saved.z, reinterpret_cast<MsgWord>(this));
    } else {
      MessageSystem::Send(reportHandle, MSG_BMISS, subtype, position.x, position.y, position.z,
                          reinterpret_cast<MsgWord>(this));
    }
    reportPending = 0;
  }
  // The launch ray still on its way would answer the handle released below;
  // the queue drops the rays of an owner that is gone.
  if (rayState == kRayWaiting) {
    MessageSystem::Send(MessageSystem::kRayQueueHandle, MSG_OBJECTGONE, id);
  }
  // Copies make no bomblets, mines or area event, because the shooter's client does.
  if (!IsCopy()) {
    const PerfStats::ShotScope scope(shot);
    burst();
    if (blasts()) EmitAreaEvent();
  }
  // The handle is released last, after the shot has left the world and the registry, and it is set
  // to zero so it cannot be used again.
  freeParts();
  Remove(false, true);
  IdRegistry::RemoveOwn(id, handle);
  MessageSystem::Release(handle);
  handle = 0;
}

int32_t Projectile::homingTarget() const {
  // A tracking rocket homes from launch on its shooter's target. A pod's
  // shot carries the pod's own word, so the pod's core names the target
  // (the one the pilot selected, for the player). Any other shooter names
  // it in the shot's word; the world adds the volley's lead bit and a
  // phantom's word carries the copy bit.
  const IdEntry* shooter = IdRegistry::Find(owner);
  if (shooter && shooter->type == E_VORANPOD) {
    const MsgWord core = IdRegistry::SendToId(owner, MSG_GETAICORE);
    return AICoreLink::CurrentTarget(reinterpret_cast<const AICORE*>(core));
  }
  // What remains of the status once the copy and announce bits are stripped is the target's id.
  return static_cast<int32_t>(status & ~(kShotNetworkCopy | kShotAnnounce));
}

bool Projectile::blasts() const {
  // Shells and bomblets burst where they end, and so does any shot of the
  // explosive module, which deals no damage where it hits. Other shots do
  // their damage by the hit alone.
  const bool shell = Rules::IsLobbed(subtype) || subtype == E_BOMBLET;
  // A type whose value is zero never blasts.
  return (shell || (status & kShotExplosive)) && Rules::TypeValue(subtype, gValues) != 0;
}

void Projectile::burst() {
  const bool local = localShooterOrSingle(owner);
  const bool falling = velocity[1] >= 0;
  switch (subtype) {
    case E_CLUSTER: {
      fx.PlaySound(42);
      // Bomblets come only from a shell that ended within 10 ticks of its full life. With fullLife
      // 100, ending at age 95 bursts and ending at age 50 does not.
      if (fullLife - age >= 10 || !local) break;
      BurstRandom rng(position);
      // The modulus is held at 1 or more so that the `%` below never divides by zero; each
      // bomblet's speed is 4 plus a value below the modulus.
      const int32_t modulus = std::max(gValues.bomblet_v, 1);
      for (int32_t i = 0; i < gValues.bomblet_count; ++i) {
        const int32_t h = rng.next() % 4096;
        const int32_t v = rng.next() % modulus + 4;
        Projectile* bomblet = World::FireProjectile(E_BULLET, -1, position.x, position.y,
                                                    position.z, h, 0, v, owner, E_BOMBLET, status,
                                                    team);
        if (bomblet) bomblet->shot = shot;
      }
      break;
    }
    case E_CMORTAR: {
      // A shell still rising, with negative vertical velocity, ends without a payload.
      if (!falling) break;
      fx.PlaySound(42);
      if (!local) break;
      BurstRandom rng(position);
      for (int32_t i = 0; i < gValues.cmortar_count; ++i) {
        Projectile* bomblet =
            World::FireProjectile(E_BULLET, -1, position.x, position.y, position.z,
                                  rng.next() % 4096, 0, gValues.bomblet_v, owner, E_BOMBLET,
                                  status, team);
        if (bomblet) bomblet->shot = shot;
      }
      break;
    }
    case E_MMORTAR: {
      if (!falling) break;
      fx.PlaySound(42);
      if (!local) break;
      BurstRandom rng(position);
      for (int32_t i = 0; i < gValues.mmortar_count; ++i) {
        const int32_t h = rng.next() % 4096;
        // Each mine uses two draws from the generator; the second is discarded.
        rng.next();
        // The mines belong to the shooter's side: an enemy's shell lays mines
        // that wait for the player.
        World::CreateEntity(E_MINE2, 0, -1, position.x, position.y, position.z, h, 0, 40, owner, 0,
                            team);
      }
      break;
    }
    case E_ROLLER1:
    case E_ROLLER2:
    case E_ROLLER3:
    case E_ROLLER4:
      fx.OnHit(true, false, 1);
      break;
    default:
      fx.OnHit(rayState == kRayHit, false, 1);
      // Only a ray hit on a building tells the buildings that the shot struck them.
      if (rayState == kRayHit && rayBuilding >= 0) tellBuilding();
      break;
  }
}

void Projectile::tellBuilding() {
  TheCityBuildings().OnHitBuilding(rayBuilding, subtype, owner);
}

void Projectile::ReleaseParts() {
  // Unlike Detonate, this frees the parts without bursting, reporting or leaving the world.
  Glows::RemoveIfListed(glow);
  freeParts();
}

void Projectile::freeParts() {
  if (visEntry) FreeVisEntry(visEntry);
  visEntry = nullptr;
  DynamicLight::Release(light);
  // Clears the effects' owner pointer, so the effects no longer point at this shot.
  fx.owner = nullptr;
}

// -------------------------------------------------------------------- Debris

bool Debris::Spawn(int32_t newType, int32_t x, int32_t y, int32_t z, int32_t newHeading,
                   int32_t newPitch, int32_t lifetimeFactor, int32_t newKeep, int32_t startAge,
                   int32_t newKindA, int32_t kindB) {
  // Speed lies in 100..299 and the lifetime is four times the factor.
  speed = 100 + randomNext() % 200;
  lifetime = sat(int64_t{lifetimeFactor} * 4);
  keep = newKeep ? 1 : 0;
  owner = -1;
  position = {x, y, z};
  saved = position;
  heading = newHeading;
  pitch = newPitch;
  Init(-1, newType, 0, 0);
  Reset(0, newType == E_EJECTSEAT ? 2 : 578, 0, 0);
  roll = 0;
  spin[0] = spin[1] = spin[2] = 0;
  landed = 0;
  body = kindB == 2 ? 1 : 0;
  kindA = newKindA;
  visEntry = NewVisEntry(position);
  light = nullptr;
  if (type == E_FRAGMENT || type == E_HEADFRAGMENT || type == E_EJECTSEAT) {
    light = makeLight(position, 4, 1024.0f);
  }
  // A head fragment always leaves a red puff; any other piece does so one time in four.
  redPuff = type == E_HEADFRAGMENT || randomNext() % 4 == 0 ? 1 : 0;
  // A negative start age makes Update wait that many ticks before the piece appears.
  age = startAge;
  trailType = E_B8FLASH;
  flickerStart = 7;
  return true;
}

void Debris::SetVelocity(const int32_t v[3]) {
  // Each component gets jitter between +20 and -19; age 2 skips the launch setup that Update
  // performs at age 1.
  for (int32_t i = 0; i < 3; ++i) velocity[i] = sat(int64_t{v[i]} + 20 - randomNext() % 40);
  age = 2;
}

bool Debris::Update() {
  ++age;
  if (!alive || age > lifetime) return false;
  if (age < 0) return true;
  const bool seat = type == E_EJECTSEAT;
  const bool fragment = type == E_FRAGMENT || type == E_HEADFRAGMENT;
  const bool visible = visEntry && !VisTest::Waiting(visEntry);
  // The light is dropped at age 121 whether or not the piece has landed.
  if (age == 121) DynamicLight::Release(light);
  if (age == 1) {
    if (fragment && redPuff) World::SpawnEffect(E_REDPUF, position.x, position.y, position.z, 0, 0);
    if (!seat) {
      heading = randomNext() % 4096;
      // Angles are in 4096ths of a turn, and the pitch lies in 166..935.
      pitch = 935 - randomNext() % 770;
      if (type == E_HEADFRAGMENT) {
        for (int32_t& s : spin) s = randomNext() % 20;
      } else {
        spin[0] = randomNext() % 110;
        spin[1] = randomNext() % 90;
        spin[2] = randomNext() % 120;
      }
      SetVelocityFromAngles();
    } else {
      heading = 0;
      pitch = 0;
      speed = 0;
      velocity[0] = 0;
      // The seat launches straight along the negative y axis with no spin.
      velocity[1] = -400;
      velocity[2] = 0;
    }
  }
  if (seat) {
    World::SpawnSmoke(E_EXHAUST1, position.x, position.y, position.z, 0);
    World::SpawnSmoke(E_EXHAUST1, sat(int64_t{position.x} + 20), sat(int64_t{position.y} - 10),
                      position.z, 0);
  } else if (!fragment && !body && age < 120 && visible) {
    World::SpawnEffect(trailType, position.x, position.y, position.z, 0, 0);
  }
  if ((fragment || body || seat) && visible && age >= flickerStart && age < 450) {
    // Flashes come every tick below age 32, on odd ticks up to 63, and every fourth tick up to 95,
    // with none after that.
    const bool flicker = age < 32 || (age < 64 && (age & 1)) || (age < 96 && (age & 3) == 0);
    if (flicker) World::SpawnEffect(E_FLASH, position.x, position.y, position.z, 0, 0);
  }
  if (moving && !seat) {
    // Spin is added each tick and wrapped to 0..4095.
    pitch = (pitch + spin[0]) & 4095;
    heading = (heading + spin[1]) & 4095;
    roll = (roll + spin[2]) & 4095;
  } else if (!moving && (type == E_BODY || type == E_BODY2)) {
    pitch = 0;
    roll = 0;
  }
  Move(-1);
  // The landed flag makes the landing effects happen only once.
  if (!moving && !landed) {
    landed = 1;
    if (age < 211 && type != E_FLASHFRAG && type != E_FLASHFRAG2) {
      if (type == E_HEADFRAGMENT) {
        World::SpawnEffect(E_REDPUF, position.x, position.y, position.z, 0, 0);
        if (kindA == 1) {
          World::SpawnDebris(E_BODY, position.x, position.y, position.z, heading, 0, nullptr, 0, 0,
                             0);
        }
      }
    }
    if (fragment || seat) Sfx::Play3D(3, position.x, position.y, position.z, false);
  }
  // A piece not marked keep is removed once it stops moving.
  return keep || moving;
}

void Debris::Destroy() {
  Remove(false, true);
  if (visEntry) FreeVisEntry(visEntry);
  visEntry = nullptr;
  DynamicLight::Release(light);
}

// ------------------------------------------------------------------ Raindrop

namespace {
int32_t gDrops = 0;
}  // namespace

void Raindrop::ClassInit() {
  gDrops = 0;
}
void Raindrop::ClassTick() {}
int32_t Raindrop::Count() {
  return gDrops;
}

bool Raindrop::Spawn(int32_t x, int32_t y, int32_t z) {
  type = E_RAINDROP;
  position = {x, y, z};
  // The ground height is read once here, so the drop ignores any change under it.
  groundHeight = HeightGrid::At(x, z);
  age = 0;
  visEntry = NewVisEntry(position);
  ++gDrops;
  return true;
}

bool Raindrop::Update() {
  // Drops are made only in rain and snow; any other state lets them fall
  // as rain does.
  position.y = sat(int64_t{position.y} + (gWeatherState == 2 ? 250 : 1000));
  ++age;
  // y grows as the drop falls, and it lives while y is below the ground height.
  return position.y < groundHeight;
}

void Raindrop::Destroy() {
  if (visEntry) FreeVisEntry(visEntry);
  visEntry = nullptr;
  // The count never goes below zero.
  if (gDrops > 0) --gDrops;
}

// ----------------------------------------------------------------- RainSound

namespace RainSound {
namespace {
struct State {
  int32_t channels[3] = {};
  int32_t table[1024] = {};
  int32_t cursor = 0;
  int32_t frames = 0;
  int32_t running = -1;
  WorldPoint point{0, 0, 0};
  bool ready = false;
};
State& rain() {
  static State s;
  return s;
}
}  // namespace

void Init() {
  State& s = rain();
  // Stops any channels left from a previous run before the table is refilled.
  Shutdown();
  // Table values lie in -4..4, and Update shifts them to 0..8.
  for (int32_t& v : s.table) v = randomNext() % 9 - 4;
  s.cursor = 0;
  s.frames = 0;
  s.running = -1;
  s.ready = true;
}

void Update(int32_t x, int32_t y, int32_t z) {
  State& s = rain();
  // Runs once every 30 calls.
  if (!s.ready || ++s.frames < 30) return;
  s.frames = 0;
  s.point = {x, y, z};
  const bool quiet = gWeatherState == 0 || gWeatherState == 2;
  // Weather states 0 and 2 silence every channel; otherwise one of three loops plays. For example,
  // a table value of -1 becomes 3, and 3 % 3 picks channel 0.
  const int32_t pick = quiet ? -1 : (s.table[s.cursor++ & 1023] + 4) % 3;
  for (int32_t i = 0; i < 3; ++i) {
    if (i == pick) {
      // Keeps the picked loop if it still plays at the new point; otherwise it starts that
      // channel's loop again.
      if (!s.channels[i] || !Sfx::UpdatePosition(s.channels[i], x, y, z)) {
        s.channels[i] = Sfx::Play3D(88 + i, x, y, z, true);
      }
    } else if (s.channels[i]) {
      Sfx::Stop(s.channels[i]);
      s.channels[i] = 0;
    }
  }
  s.running = pick;
}

void Shutdown() {
  State& s = rain();
  for (int32_t& c : s.channels) {
    if (c) Sfx::Stop(c);
    c = 0;
  }
  s.ready = false;
}
}  // namespace RainSound
