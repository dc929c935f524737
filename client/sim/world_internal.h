// State shared by the world's source files.
#pragma once

#include <cstdint>

#include "client/render/random_table.h"
#include "client/sim/node_pool.h"
#include "client/sim/world.h"

namespace world_detail {

template <class T>
struct EntityPool {
  NodePool<T> pool;
  PooledList<T>* list = nullptr;

  void create(int32_t capacity, int32_t listId) {
    pool.Create(capacity);
    list = new PooledList<T>(listId, pool.FreeList());
  }
  // Every element goes back to the pool before the pool is destroyed.
  void destroy() {
    delete list;
    list = nullptr;
    pool.Destroy();
  }
  // Takes an element at the tail; null when the pool is exhausted or the
  // list does not exist.
  T* take() { return list ? NodePool<T>::New(*list) : nullptr; }
  void giveBack(T* element) {
    if (list && element) pool.Delete(*list, element);
  }
};

struct WorldState {
  EntityPool<Projectile> projectiles;
  EntityPool<Debris> debris;
  EntityPool<Effect> effects;
  EntityPool<SmokeEmitter> smoke;
  EntityPool<VehicleUnit> vehicles;
  EntityPool<DefenceUnit> defences;
  EntityPool<TowerUnit> towers;
  EntityPool<AircraftUnit> aircraft;
  EntityPool<MineUnit> mines;
  EntityPool<OutpostUnit> outposts;
  EntityPool<ModuleUnit> modules;
  EntityPool<Raindrop> rain;

  RandomTable debrisChoice;    // 128..255
  RandomTable small;           // 0..14
  RandomFloatTable smokeRing;  // 40000..80000
  RandomFloatTable exhaust;    // 20000..60000
  RandomTable rainOffset;      // 500..19999

  bool initialised = false;
  // Steps since Init; wraps harmlessly.
  uint32_t steps = 0;
  int32_t view = 0;
  ColourArgb environment;
  uint32_t environmentPacked = 0;
  int32_t environmentValues[3] = {};
  int32_t environmentFlag = 0;
};

WorldState& state();

// Walks a list from its head without its cursor (so that a walk of the same
// list in progress keeps its place). The step may send messages that create
// elements; should it free the element after the current one, the walk
// stops rather than follow a freed link.
template <class T, class Fn>
void forEach(PooledList<T>* list, Fn fn) {
  if (!list) return;
  const uint32_t alive = kNodeAliveTag | static_cast<uint32_t>(list->listId());
  for (T* e = list->head(); e;) {
    T* next = PooledList<T>::after(e);
    fn(e);
    if (next && next->tag != alive) return;
    e = next;
  }
}

// The shared assets.
Object3D* mesh(const char* name);
Hierarchy* hierarchy(const char* name);
void loadModels();
void forgetAssets();
Sprite* smokeSprite();
Sprite* exhaustSprite();
Sprite* flameSprite();
Sprite* rainSprite();
Sprite* plasmaSprite();
Sprite* mineSprite();
Sprite* environmentSprite();

}  // namespace world_detail
