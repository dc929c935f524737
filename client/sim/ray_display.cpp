/*
 * Keeps up to kPoolSize lines: the shown ones in a doubly linked list, the rest on a singly linked
 * free list. AddLine takes a line and builds its quad from its ends and widths, Expire ages every
 * shown line and frees those at their lifetime, and Draw hands each to the current canvas, freeing
 * any it refuses. The pool is one static built on first use; Reset empties it.
 */
#include "client/sim/ray_display.h"

#include <cstddef>
#include <string>

#include "client/core/client_services.h"
#include "client/core/type_codes.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/poly3d.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/render_pipe.h"

// A negative count makes an empty pool; lines are pushed onto the free list in order, so the last
// of the vector is handed out first.
RayLinePool::RayLinePool(int32_t n) : lines_(static_cast<std::size_t>(n > 0 ? n : 0)) {
  for (RayLine& line : lines_) {
    line.next = free_;
    free_ = &line;
  }
}

RayLine* RayLinePool::Alloc() {
  RayLine* line = free_;
  if (!line) return nullptr;
  free_ = line->next;
  *line = RayLine{};
  line->next = shown_;
  if (shown_) shown_->prev = line;
  shown_ = line;
  ++shownCount_;
  return line;
}

void RayLinePool::Free(RayLine* line) {
  if (!line) return;
  if (line->prev)
    line->prev->next = line->next;
  else
    shown_ = line->next;
  if (line->next) line->next->prev = line->prev;
  line->prev = nullptr;
  // next now serves as the free-list link.
  line->next = free_;
  free_ = line;
  --shownCount_;
}

namespace {

// The four corners of a line in one colour 0xAARRGGBB.
struct ColourSet {
  ColourRecord corners[4];
};
constexpr ColourSet colourSet(uint32_t argb) {
  // The channels go in as floats 0..255 in the order alpha, red, green, blue, followed by the
  // packed word.
  const ColourRecord c{static_cast<float>(argb >> 24), static_cast<float>((argb >> 16) & 0xFF),
                       static_cast<float>((argb >> 8) & 0xFF), static_cast<float>(argb & 0xFF),
                       argb};
  return ColourSet{{c, c, c, c}};
}
// Default (lightning): a translucent blue-white; hits red, misses grey,
// both opaque.
constexpr ColourSet kColourSets[3] = {colourSet(0xC0C0D0FFu), colourSet(0xFFFF5030u),
                                      colourSet(0xFFA0A0A0u)};

// The texture's index, looked up again only when the databases change.
int32_t textureIndex(const char* name) {
  static std::string cachedName;
  static int32_t cachedCount = -1;
  static int32_t cachedIndex = -1;
  // The lookup repeats only when the texture count changes or another name is asked for; a name
  // not found caches -1, so every line is refused until the count changes.
  if (TextureDb::Count() != cachedCount || cachedName != name) {
    bool found = false;
    const int32_t index = TextureDb::Find(name, nullptr, nullptr, nullptr, &found);
    cachedName = name;
    cachedCount = TextureDb::Count();
    cachedIndex = found ? index : -1;
  }
  return cachedIndex;
}

}  // namespace

bool RayCanvas::DrawQuad(const RayLine& line, const char* texture, int32_t colourSet) {
  // Nothing draws before the renderer runs; the line lives on until it expires.
  if (!RenderPipe::Initialised()) return true;
  const int32_t index = textureIndex(texture ? texture : "");
  // A false answer makes Draw free the line.
  if (index < 0) return false;
  Poly3D quad;
  for (int32_t c = 0; c < 4; ++c) {
    const RayVertex& v = line.quad[c];
    quad.corners[c] = Poly3DCorner{v.x, v.y, v.z, v.u, v.v};
  }
  quad.four = 1;
  // A set outside 0..2 draws in the default colours.
  const int32_t set = colourSet >= 0 && colourSet < 3 ? colourSet : RayCanvas::kDefault;
  quad.DrawTinted(index, kColourSets[set].corners);
  return true;
}

namespace RayDisplay {
namespace {

RayCanvas gRealCanvas;
RayCanvas* gCanvas = &gRealCanvas;

}  // namespace

RayLinePool& Pool() {
  static RayLinePool pool(kPoolSize);
  return pool;
}

bool AddLine(int32_t kind, int32_t lifetime, const float from[3], const float to[3],
             float startWidth, float endWidth, uint32_t tick) {
  RayLine* line = Pool().Alloc();
  if (!line) return false;
  // Tick modulo 4 picks the axis: 1 gives y, 2 gives z, 0 and 3 give x.
  const int32_t axis = tick % 4 == 1 ? 1 : tick % 4 == 2 ? 2 : 0;
  const float* ends[2] = {from, to};
  const float widths[2] = {startWidth, endWidth};
  // Corners in order round the quad: start -w, start +w, end +w, end -w.
  const int32_t endOf[4] = {0, 0, 1, 1};
  const float sideOf[4] = {-1, 1, 1, -1};
  for (int32_t c = 0; c < 4; ++c) {
    const float* p = ends[endOf[c]];
    float q[3] = {p[0], p[1], p[2]};
    // Example: a start width of 5 on the x axis puts the start corners at x-5 and x+5; u is 0 at
    // the start and 1 at the end, v is 0 on the minus side and 1 on the plus side.
    q[axis] += sideOf[c] * widths[endOf[c]];
    line->quad[c] = {q[0], q[1], q[2], static_cast<float>(endOf[c]), sideOf[c] > 0 ? 1.0f : 0.0f};
  }
  line->age = 0;
  line->lifetime = lifetime;
  line->kind = kind;
  return true;
}

bool AddLine(int32_t kind, int32_t lifetime, const float from[3], const float to[3],
             float startWidth, float endWidth) {
  return AddLine(kind, lifetime, from, to, startWidth, endWidth, clientServices().GameTicks());
}

void Expire() {
  RayLinePool& pool = Pool();
  for (RayLine* line = pool.First(); line;) {
    // Next is read first because Free relinks the line onto the free list.
    RayLine* next = line->next;
    // Age grows before the test: lifetime 3 frees the line on the third call, lifetime 0 or 1 on
    // the first.
    if (++line->age >= line->lifetime) pool.Free(line);
    line = next;
  }
}

void Draw() {
  RayLinePool& pool = Pool();
  for (RayLine* line = pool.First(); line;) {
    RayLine* next = line->next;
    const int32_t set = line->kind == E_RAYHIT    ? RayCanvas::kHit
                        : line->kind == E_RAYMISS ? RayCanvas::kMiss
                                                  : RayCanvas::kDefault;
    // A refused line is freed at once, before its lifetime runs out.
    if (!gCanvas->DrawQuad(*line, "1arc", set)) pool.Free(line);
    line = next;
  }
}

void Reset() {
  RayLinePool& pool = Pool();
  while (pool.First()) pool.Free(pool.First());
}

void SetCanvas(RayCanvas* canvas) {
  gCanvas = canvas ? canvas : &gRealCanvas;
}

}  // namespace RayDisplay
