// One world step of shots, smoke, rain, effects and particles against
// updating the same objects straight from arrays; the glows' update and
// draw against a plain loop over a vector of the same records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "bench/pairs.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/glows.h"
#include "client/sim/ground/ray_queue.h"
#include "client/sim/particle_system.h"
#include "client/sim/world.h"
#include "client/sim/world_internal.h"
#include "client/util/random.h"

namespace {

const bench::Pairs kPairs("WorldStep Frame", "FlatArrays Vector");

// The largest int32_t, used as the lifetime of every object fillWorld creates and as each
// raindrop's groundHeight, so that nothing lives out its count during the run.
constexpr int32_t kForever = std::numeric_limits<int32_t>::max();

// 200 shots (50 of them network copies), 800 smoke emitters, 500 drops,
// 400 effects; everything lives for the whole run.
void fillWorld() {
  // Set up in this order; emptyWorld tears down the same systems in the reverse order.
  MessageSystem::Init();
  IdRegistry::Init();
  World::Init();
  ParticleSystem::InitPool();
  // A fixed seed, so both world benchmarks, which each call fillWorld, start from the same world.
  randomSeed(3);
  static constexpr int32_t kKinds[4] = {E_B1FLASH, E_ROCKEYE, E_PLASMA, E_MASS};
  for (int32_t i = 0; i < 200; ++i) {
    // Shots with i < 50 get the 0x40000000 status word and the other 150 get zero, which gives the
    // 50 network copies.
    const uint32_t status = i < 50 ? 0x40000000u : 0u;
    // Shots sit on a grid of 20 columns spaced 3000 at height -4000, with rows 3000 apart; for
    // example, i = 45 lands at x = 15000, z = 6000 with kind kKinds[1].
    Projectile* p = World::FireProjectile(E_BULLET, -1, (i % 20) * 3000, -4000, (i / 20) * 3000,
                                          i * 97, 0, 20, -1, kKinds[i % 4], status, 1);
    // FireProjectile can return null, and only shots that were created get the endless lifetime.
    if (p) p->lifetime = kForever;
  }
  for (int32_t i = 0; i < 800; ++i) {
    World::SpawnSmoke(i % 2 ? E_EXHAUST1 : E_BLACKSMOKE, i * 40, -2000, 0, 0);
  }
  // SpawnSmoke's result is not kept, so lifetimes are set afterwards by walking the emitter list.
  for (SmokeEmitter* e = World::SmokeEmitters()->head(); e;
       e = PooledList<SmokeEmitter>::after(e)) {
    e->lifetime = kForever;
  }
  // Drops are taken straight from the world's internal rain pool; take() can return null, so fewer
  // than 500 may exist.
  auto& rain = world_detail::state().rain;
  for (int32_t i = 0; i < 500; ++i) {
    if (Raindrop* r = rain.take()) {
      r->Spawn(i * 20, -100000, i * 30);
      r->groundHeight = kForever;
    }
  }
  // Effects already in the list get kForever before the list is topped up to 400.
  for (Effect* e = World::Effects()->head(); e; e = PooledList<Effect>::after(e)) {
    e->lifetime = kForever;
  }
  while (World::Effects()->count() < 400) {
    Effect* e = World::SpawnEffect(E_FIRE, 0, 0, 0, 0, 0);
    // Stops when SpawnEffect returns null, so a full pool cannot keep the loop spinning.
    if (!e) break;
    e->lifetime = kForever;
  }
}

void emptyWorld() {
  ParticleSystem::Shutdown();
  World::Shutdown();
  IdRegistry::Shutdown();
  // Handlers are cleared before the message system shuts down.
  MessageSystem::clearHandlers();
  MessageSystem::Shutdown();
}

// Tops the particles up to 100.
void refillParticles() {
  // A triangle with one vertex moved 100 along x and another 100 along z; Spawn is called until it
  // returns false.
  Triangle t;
  t.v[1].x = 100;
  t.v[2].z = 100;
  while (ParticleSystem::Spawn(t, 0)) {
  }
}

// Each timed step refills particles, runs World::UpdateAll, then ticks the particle system.
void BM_EffectsWorldStep(benchmark::State& state) {
  fillWorld();
  for (auto _ : state) {
    refillParticles();
    World::UpdateAll();
    ParticleSystem::Tick();
  }
  // Read after the loop, these counts show how many objects were still live after the 2000 steps.
  state.counters["shots"] = World::Projectiles()->count();
  state.counters["smoke"] = World::SmokeEmitters()->count();
  state.counters["effects"] = World::Effects()->count();
  state.counters["rain"] = World::Raindrops()->count();
  emptyWorld();
}
BENCHMARK(BM_EffectsWorldStep)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Snapshots the list's elements in list order into a vector of pointers.
template <class T>
std::vector<T*> collect(PooledList<T>* list) {
  std::vector<T*> out;
  for (T* e = list->head(); e; e = PooledList<T>::after(e)) out.push_back(e);
  return out;
}

// The same world and the same per-object Update calls, but over vectors gathered once before
// timing, in the order shots, smoke, effects, rain; each result goes to DoNotOptimize so the calls
// are kept.
void BM_EffectsFlatArrays(benchmark::State& state) {
  fillWorld();
  const auto shots = collect(World::Projectiles());
  const auto smoke = collect(World::SmokeEmitters());
  const auto rain = collect(World::Raindrops());
  const auto effects = collect(World::Effects());
  for (auto _ : state) {
    refillParticles();
    for (Projectile* p : shots) benchmark::DoNotOptimize(p->Update());
    for (SmokeEmitter* e : smoke) benchmark::DoNotOptimize(e->Update());
    for (Effect* e : effects) benchmark::DoNotOptimize(e->Update());
    for (Raindrop* r : rain) benchmark::DoNotOptimize(r->Update());
    ParticleSystem::Tick();
  }
  emptyWorld();
}
BENCHMARK(BM_EffectsFlatArrays)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Projects by a fixed scale and records the sprites drawn.
class Recorder : public GlowProjector {
 public:
  // Perspective with depth z + 20000 and a scale of 256 about (320, 240); for example, (800, 600,
  // 1000) gives depth 21000, x ≈ 329.8, y ≈ 247.3, size ≈ 0.0122, and a depth of 1 or less is
  // rejected.
  bool Project(const WorldPoint& p, float* x, float* y, float* depth, float* size) override {
    *depth = static_cast<float>(p.z) + 20000.0f;
    if (*depth <= 1.0f) return false;
    *x = 320.0f + static_cast<float>(p.x) * 256.0f / *depth;
    *y = 240.0f + static_cast<float>(p.y) * 256.0f / *depth;
    *size = 256.0f / *depth;
    return true;
  }
  // A 640 x 480 screen.
  bool OnScreen(float x, float y) override { return x >= 0 && x < 640 && y >= 0 && y < 480; }
  void DrawSprite(float x, float y, float, float size, uint32_t colour, int32_t) override {
    // Folds each sprite's position, size and low colour byte into sum, so the drawing work shows
    // up in a result that is kept.
    sum += x + y + size + static_cast<float>(colour & 0xFF);
    ++sprites;
  }
  float sum = 0;
  int64_t sprites = 0;
};

// Builds the same glow for index i in both glow benchmarks; i = 25 gives (-4000, -2400, 2250),
// flare 1, green 25 and scale 2.
GloRecord record(int32_t i) {
  GloRecord r;
  r.type = 2;
  r.flare = i % 4;
  r.position = {(i % 20 - 10) * 800, (i / 20 - 5) * 600, 1000 + i * 50};
  r.red = 255;
  r.green = static_cast<float>(i);
  r.blue = 64;
  r.scale = 1.0f + static_cast<float>(i % 3);
  return r;
}

void BM_GlowsFrame(benchmark::State& state) {
  MessageSystem::Init();
  Glows::Init();
  Recorder projector;
  Glows::setProjector(&projector);
  for (int32_t i = 0; i < kGlowCapacity; ++i) {
    const GloRecord r = record(i);
    // Creates each glow from the fields of record(i), with 255 as the value before the colour
    // components.
    Glows::Create(r.position, r.type, r.flare, 255.0f, r.red, r.green, r.blue, r.scale, -1);
  }
  // As in a game: the visibility rays run in their queue, a few steps a
  // tick, so a glow on screen is seen and has its next ray waiting (a new
  // one is asked only when the last came back). Frames until every glow's
  // first ray has come back.
  RayQueue::Init();
  // The warm-up stops after 5000 frames at most, even if some glow never turns visible.
  for (int32_t frame = 0; frame < 5000; ++frame) {
    Glows::Draw();
    RayQueue::Update();
    bool waiting = false;
    // waiting stays true while any glow is still not visible.
    for (Glow* g = Glows::List()->head(); g; g = PooledList<Glow>::after(g)) waiting |= !g->visible;
    if (!waiting) break;
  }
  Glows::Draw();
  // The count is reset after the last untimed Draw, so only timed frames are counted.
  projector.sprites = 0;
  for (auto _ : state) {
    Glows::Update();
    Glows::Draw();
  }
  benchmark::DoNotOptimize(projector.sum);
  // Sprites drawn per frame, averaged over the iterations.
  state.counters["sprites"] =
      static_cast<double>(projector.sprites) / static_cast<double>(state.iterations());
  // The projector is cleared before the local Recorder goes out of scope.
  Glows::setProjector(nullptr);
  Glows::Shutdown();
  RayQueue::Shutdown();
  MessageSystem::clearHandlers();
  MessageSystem::Shutdown();
}
BENCHMARK(BM_GlowsFrame)->Unit(benchmark::kMicrosecond);

// The same records in a vector: position refresh, projection, brightness
// scaling and the sprite with its flare.
void BM_GlowsVector(benchmark::State& state) {
  // argb is the packed colour, a lifetime of -1 is never counted down, and fade runs from 0 to 8.
  struct Plain {
    GloRecord r;
    uint32_t argb;
    int32_t lifetime;
    int32_t fade;
  };
  std::vector<Plain> glows;
  for (int32_t i = 0; i < kGlowCapacity; ++i) {
    const GloRecord r = record(i);
    glows.push_back({r, ColorFromFloats(255, r.red, r.green, r.blue), -1, 0});
  }
  Recorder recorder;
  // Drawn through the renderer's interface, as the glows draw: the loop
  // does not see which projector it has.
  GlowProjector* projector = &recorder;
  // Hides the pointer's value from the compiler, so the calls below stay virtual.
  benchmark::DoNotOptimize(projector);
  for (auto _ : state) {
    for (Plain& g : glows) {
      // Every record is created with -1, so this loop only tests.
      if (g.lifetime != -1) --g.lifetime;
    }
    for (Plain& g : glows) {
      float x, y, depth, size;
      if (!projector->Project(g.r.position, &x, &y, &depth, &size) || !projector->OnScreen(x, y)) {
        continue;
      }
      // Fade rises by one for each frame on screen and stops at 8.
      g.fade = g.fade < 8 ? g.fade + 1 : 8;
      // For i = 0, at depth 21000: size ≈ 0.01219, times scale 1, times 76800, gives s ≈ 936.
      const float s = size * g.r.scale * 76800.0f;
      uint32_t c = g.argb;
      const uint32_t level = static_cast<uint32_t>(g.fade);
      // Each colour channel is scaled by fade/8 and alpha is kept; for example, red 255 at fade 4
      // becomes 127.
      c = (c & 0xFF000000u) | ((((c >> 16) & 0xFF) * level / 8) << 16) |
          ((((c >> 8) & 0xFF) * level / 8) << 8) | ((c & 0xFF) * level / 8);
      projector->DrawSprite(x, y, depth, s, c, 0);
      // A flare is drawn only for flare types 1 to 3, nearer than depth 30000, and with half the
      // sprite size at least 5.
      if (g.r.flare != 0 && depth < 30000.0f && s * 0.5f >= 5.0f) {
        if (g.r.flare == 1 || g.r.flare == 3) {
          // Three sprites on the line through the screen centre: halfway and three quarters of the
          // way towards it, and half the distance out past the glow on the other side.
          projector->DrawSprite(x + (320 - x) * 0.5f, y + (240 - y) * 0.5f, 0, 16, c, 0);
          projector->DrawSprite(x + (320 - x) * 0.75f, y + (240 - y) * 0.75f, 0, 16, c, 4);
          projector->DrawSprite(x - (320 - x) * 0.5f, y - (240 - y) * 0.5f, 0, 8, c, 0);
        }
        // Types 2 and 3 add a size-600 sprite at the glow itself.
        if (g.r.flare == 2 || g.r.flare == 3) projector->DrawSprite(x, y, depth, 600, c, 0);
      }
    }
  }
  benchmark::DoNotOptimize(recorder.sum);
  state.counters["sprites"] =
      static_cast<double>(recorder.sprites) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GlowsVector)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The tables are built once, before any benchmark runs.
  SinCosTables::Build();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
