// The world: owner of every pooled simulated entity other than pods (shots,
// debris, effects, smoke emitters, rain drops and the seven unit kinds). It
// creates the pools and the shared render assets once per mission, builds
// entities from their type codes, ticks them in a fixed order, hands them
// to the renderer once per frame and answers area queries and bulk
// requests. Game thread only.
//
// The program calls World::Init once the core modules are up (at mission
// load), World::UpdateAll once per simulation step, World::DrawAll once per
// frame and World::Shutdown at the end of the mission.
#pragma once

#include <cstdint>

#include "client/render/random_table.h"
#include "client/sim/angle_math.h"
#include "client/sim/effect.h"
#include "client/sim/node_pool.h"
#include "client/sim/projectile.h"
#include "client/sim/unit.h"
#include "client/util/colour_argb.h"
#include "client/util/pooled_list.h"

class Transform;
class Object3D;
class Hierarchy;
class Sprite;
struct WorldExports;

// Counted down once per tick while positive; units set it when a burst of
// modules is released so that they appear one at a time.
extern int32_t gModuleStagger;
// The last E_SUN effect spawned, or null.
extern Effect* gCurrentSun;

namespace World {

void Init();
void Shutdown();
bool initialised();
// Its part of the simulation's table of exports (sim_exports.cpp): the
// world's frame calls and its unit grid (UnitGrid), which the frame sets up
// before the world and frees after it.
const WorldExports& Exports();

// The new object's id, or -1 when the type, subtype, kind or team is not one
// the factory makes, or the kind's pool is exhausted; nothing is taken from
// a pool for a refused request.
int32_t CreateEntity(int32_t type, int32_t subtype, int32_t id, int32_t x, int32_t y, int32_t z,
                     int32_t heading, int32_t pitch, int32_t speed, int32_t owner, uint32_t value,
                     int32_t team);
OutpostUnit* CreateStaticObject(int32_t type, int32_t subtype, const WorldPoint& position,
                                int32_t maxHull, uint32_t value, int32_t team);
void AssignModel(PhysicalObject* object, int32_t type, int32_t subtype, int32_t team);
void LoadEffectSprites();

// One shot or a volley; the first projectile made, or null.
Projectile* FireProjectile(int32_t type, int32_t id, int32_t x, int32_t y, int32_t z,
                           int32_t heading, int32_t pitch, int32_t speed, int32_t owner,
                           int32_t kind, uint32_t flags, int32_t team);
Projectile* DropBulletAt(const WorldPoint& point);
Debris* SpawnDebris(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
                    Object3D* model, int32_t a, int32_t b, int32_t c);
Effect* SpawnEffect(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t value);
Effect* SpawnSpecialEffect(int32_t type, int32_t x, int32_t y, int32_t z, int32_t lifetime,
                           float size);
// `seconds` non-zero overrides the type's lifetime (see world.cpp).
// The emitter stops with the attached object (by id; -1 for none), but a
// black smoke ring keeps going.
SmokeEmitter* SpawnSmoke(int32_t type, int32_t x, int32_t y, int32_t z, int32_t seconds,
                         int32_t attachedId = -1);

void UpdateAll();
void DrawAll(const Transform& camera, int32_t view);

// Queries and bulk operations.
void AlertByKind(int32_t handle, const WorldPoint& point, int32_t radius, int64_t maxSquare,
                 uint32_t mask, int32_t sourceId);
void SweepMines(int32_t x, int32_t y, int32_t z);
bool NoMarkerNear(int32_t x, int32_t y, int32_t z);
int32_t DetonateBombs(int32_t owner, int32_t team);
int32_t AttachToXMesh(int32_t type, int32_t a, int32_t b, int32_t meshId, int32_t value);
bool TypeAllowedInCity(int32_t type);
Sprite* EffectSprite(int32_t type);
AircraftUnit* FindDropship(PhysicalObject* unit, int32_t corner, const WorldPoint& position);
AircraftUnit* TakeDropshipRequest();
bool DropshipBusy();
void DropshipToTeamCorner(PhysicalObject* unit);
void SetTankCount(int32_t n);
void SetRavenCount(int32_t n);
void SetEnvironment(uint32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag);
void SetEnvironmentTexture(const char* name);
void DestroyStaticsInBox(const int32_t box[6]);
bool JammerPresent();
bool TriggerStaticObject(uint32_t value);
void DumpUnitAi();

// A drop offset around the camera for the rain, -9500..9999 (see world.cpp).
int32_t RainOffset();

// The lists, null outside Init .. Shutdown.
PooledList<Projectile>* Projectiles();
PooledList<Debris>* DebrisList();
PooledList<Effect>* Effects();
PooledList<SmokeEmitter>* SmokeEmitters();
PooledList<VehicleUnit>* Vehicles();
PooledList<DefenceUnit>* Defences();
PooledList<TowerUnit>* Towers();
PooledList<AircraftUnit>* Aircraft();
PooledList<MineUnit>* Mines();
PooledList<OutpostUnit>* Outposts();
PooledList<ModuleUnit>* Modules();
PooledList<Raindrop>* Raindrops();
// The view stored by the last DrawAll.
int32_t CurrentView();

}  // namespace World

// Module category 1..7 of a module type 37..103, else 0.
int32_t ModuleCategory(int32_t type);
