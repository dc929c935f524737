// The particle pool, its step and the shattering of polygons.
#include "client/sim/particle_system.h"

#include <cmath>

#include "client/render/matrix.h"
#include "client/sim/city_buildings.h"
#include "client/sim/node_pool.h"
#include "client/util/random.h"

namespace {

// Every piece's longest edge ends below 2000 units.
constexpr float kPieceLimit = 4000000.0f;

// Ring of 1024 pre-drawn values read in turn; the cursor is masked with 1023, so the 1025th read
// returns values[0] again.
template <class T>
struct CyclicTable {
  T values[1024];
  int32_t cursor = 0;
  T next() { return values[cursor++ & 1023]; }
};

// All particle state lives in one function-local static, built on first use.
struct Particles {
  NodePool<Particle> pool;
  PooledList<Particle>* list = nullptr;
  CyclicTable<float> velocity;
  CyclicTable<int32_t> spinRate;
  CyclicTable<int32_t> life;
  CyclicTable<int32_t> frame;
  ParticleDrawer drawer = nullptr;
};
Particles& particles() {
  static Particles p;
  return p;
}

// Fills the table with lo to hi inclusive, e.g. lo 30 and hi 40 draw 30 + randomNext() % 11.
void fillInt(CyclicTable<int32_t>& t, int32_t lo, int32_t hi) {
  for (int32_t& v : t.values) v = lo + randomNext() % (hi - lo + 1);
  t.cursor = 0;
}

// Spawns one particle per piece until a spawn fails; after that goOn stays false and every later
// Visit returns 0 to Subdivide without spawning.
class ShatterVisitor : public Triangle::Visitor {
 public:
  ShatterVisitor(int32_t material, int32_t texture) : material_(material), texture_(texture) {}
  int32_t Visit(const Triangle& piece) override {
    if (goOn) goOn = ParticleSystem::Spawn(piece, material_, texture_);
    return goOn ? 1 : 0;
  }
  bool goOn = true;

 private:
  int32_t material_;
  int32_t texture_;
};

TriangleVertex corner(const Matrix34* matrix, const float p[3], float u, float v) {
  float out[3] = {p[0], p[1], p[2]};
  // With no matrix the corner passes through unchanged.
  if (matrix) TransformPoint(p, out, *matrix);
  return TriangleVertex{out[0], out[1], out[2], u, v};
}

// The triangle of corners a, b, c of the polygon.
bool shatterTriangle(ShatterVisitor& visitor, const Matrix34* matrix, const ShatterPolygon& poly,
                     int32_t a, int32_t b, int32_t c) {
  Triangle t;
  const int32_t idx[3] = {a, b, c};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t k = idx[i];
    t.v[i] = corner(matrix, poly.corners[k], poly.u[k], poly.v[k]);
  }
  // kPieceLimit is a squared length, 2000 squared, compared against the pieces' edges.
  Triangle::Subdivide(visitor, t, kPieceLimit);
  return visitor.goOn;
}

// One tick: life drops by one, spin advances on the 4096 circle, y velocity grows by 5, and x and
// z velocity shrink by the fixed drag set at spawn, e.g. a launch vx of 400 loses 0.4 per tick.
void step(Particle& p) {
  --p.life;
  p.spinAngle = (p.spinAngle + p.spinRate) & 4095;
  p.velocity[1] += 5.0f;
  p.velocity[0] += p.drag[0];
  p.velocity[2] += p.drag[1];
  for (int32_t i = 0; i < 3; ++i) p.position[i] += p.velocity[i];
}

}  // namespace

namespace ParticleSystem {

void InitPool() {
  Particles& s = particles();
  // Any earlier pool and list are released first, so a second InitPool does not leak them.
  Shutdown();
  s.pool.Create(kParticleCapacity);
  s.list = new PooledList<Particle>(kParticleListId, s.pool.FreeList());
  // Velocity components are drawn from -400 up to just below 400.
  for (float& v : s.velocity.values) v = -400.0f + 800.0f * (randomNext() & 0x7fff) / 32768.0f;
  s.velocity.cursor = 0;
  fillInt(s.spinRate, 40, 60);
  fillInt(s.life, 30, 40);
  fillInt(s.frame, 0, 2);
}

void Shutdown() {
  Particles& s = particles();
  delete s.list;
  s.list = nullptr;
  s.pool.Destroy();
}

// False with no list (before InitPool or after Shutdown) or when the pool is full.
bool Spawn(const Triangle& piece, int32_t material, int32_t texture) {
  Particles& s = particles();
  if (!s.list) return false;
  Particle* p = NodePool<Particle>::New(*s.list);
  if (!p) return false;
  p->piece = piece;
  p->material = material;
  p->texture = texture;
  for (int32_t i = 0; i < 3; ++i) {
    p->position[i] = 0.0f;
  }
  // The particle starts at the piece's centroid, the mean of its three corners.
  for (const TriangleVertex& v : piece.v) {
    p->position[0] += v.x / 3.0f;
    p->position[1] += v.y / 3.0f;
    p->position[2] += v.z / 3.0f;
  }
  for (float& v : p->velocity) v = s.velocity.next();
  // Drag opposes x and z at a thousandth of the launch speed and stays fixed for the particle's
  // life.
  p->drag[0] = -0.001f * p->velocity[0];
  p->drag[1] = -0.001f * p->velocity[2];
  p->spinAngle = 0;
  p->spinRate = s.spinRate.next();
  p->frame = s.frame.next();
  p->life = s.life.next();
  return true;
}

bool Shatter(const Matrix34* matrix, const ShatterPolygon& polygon) {
  ShatterVisitor visitor(polygon.material, polygon.texture);
  if (!shatterTriangle(visitor, matrix, polygon, 0, 1, 2)) return false;
  // The second triangle is used only when 0x100 is set and 0x80 is not, and only if the first
  // finished without the pool running out.
  const bool four = !(polygon.flags & 0x80u) && (polygon.flags & 0x100u);
  if (four) shatterTriangle(visitor, matrix, polygon, 0, 2, 3);
  return visitor.goOn;
}

bool Shatter(const Matrix34* matrix, const CityPolygon& polygon) {
  ShatterPolygon p;
  // Polygons with four or more vertices shatter as quads from their first four corners; the flags
  // record the count as Shatter expects.
  const int32_t n = CityPolygonVertexCount(polygon.flags) >= 4 ? 4 : 3;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < 3; ++k) p.corners[i][k] = polygon.vertices[i][k];
    p.u[i] = polygon.u[i];
    p.v[i] = polygon.v[i];
  }
  p.flags = n == 4 ? 0x100u : 0x80u;
  p.material = polygon.material;
  p.texture = polygon.texture;
  return Shatter(matrix, p);
}

void Tick() {
  Particles& s = particles();
  if (!s.list) return;
  s.list->First();
  while (Particle* p = s.list->Next()) {
    // A particle spawned with life 30 steps 30 times and is freed on the 31st tick.
    if (p->life < 1) {
      s.pool.Delete(*s.list, p);
      continue;
    }
    step(*p);
  }
}

void DrawAll() {
  Particles& s = particles();
  // Nothing draws until both InitPool and setDrawer have run; a particle the drawer rejects is
  // freed during the walk.
  if (!s.list || !s.drawer) return;
  s.list->First();
  while (Particle* p = s.list->Next()) {
    if (!s.drawer(*p)) s.pool.Delete(*s.list, p);
  }
}

int32_t Count() {
  // 0 while there is no list.
  return particles().list ? particles().list->count() : 0;
}

PooledList<Particle>* List() {
  return particles().list;
}

void setDrawer(ParticleDrawer drawer) {
  particles().drawer = drawer;
}

}  // namespace ParticleSystem
