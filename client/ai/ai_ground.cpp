#include "client/ai/ai_ground.h"

#include <cstdlib>

#include "client/core/game.h"
#include "client/render/city_environment.h"
#include "client/sim/ground/ground_hash.h"

namespace {

class HashGround final : public AiGround {
 public:
  int32_t SurfacesAt(int32_t* out, int32_t x, int32_t z) override {
    return GroundHash::SurfacesAt(out, x, z);
  }
  int32_t HeightAt(int32_t x, int32_t z) override { return GroundHash::HeightAt(x, z); }
  int32_t Probe(int32_t x, int32_t y, int32_t z, int32_t* height, bool* found) override {
    const MeshPolygon* polygon = nullptr;
    const int32_t code = GroundHash::Probe(x, y, z, height, &polygon);
    *found = polygon != nullptr;
    return code;
  }
  // The first polygon the segment crosses, met from behind: the start lies
  // inside the city's solid shapes. (A crossing from the front is no more
  // than ground or a wall in view.)
  bool TraceSegment(const WorldPoint& a, const WorldPoint& b) override {
    Trajectory t;
    t.Init(a, b, 0);
    int32_t r = 0;
    while ((r = t.Step()) == 0) {
    }
    if (r != 1 || !t.hit) return false;
    const MeshPolygon& p = *t.hit;
    return double(a.x) * p.nx + double(a.y) * p.ny + double(a.z) * p.nz + p.d < 0;
  }
  // The city's height window (cities 3, 14 and 20 keep units within
  // theirs); the world ends where the ground hash does.
  bool WorldAccepts(int32_t x, int32_t y, int32_t z) override {
    return CityEnvironment::CityHeightInBounds(gGame.city, y) && std::abs(int64_t{x}) < 0x40000 &&
           std::abs(int64_t{z}) < 0x40000;
  }
};

HashGround gHashGround;
AiGround* gGround = &gHashGround;

}  // namespace

AiGround& GameGround() { return gHashGround; }
void SetAiGround(AiGround* ground) { gGround = ground ? ground : &gHashGround; }
AiGround& CurrentAiGround() { return *gGround; }
