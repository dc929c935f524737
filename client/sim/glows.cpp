// The glows' runtime: their pool, making and removing them, their step and
// their drawing, and the queries over them. Their file is read and written
// in glow_file.cpp, the editor's keys are taken in glow_editor.cpp.
#include "client/sim/glows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/core/app_frame.h"
#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/render/stat_table.h"
#include "client/render/transform.h"
#include "client/sim/effect.h"
#include "client/sim/glows_internal.h"
#include "client/sim/ground/ray_queue.h"
#include "client/sim/physical_object.h"
#include "client/sim/pool_sizes.h"
#include "client/sim/render_assets.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/debug_log.h"
#include "client/util/random.h"

namespace glow_detail {

// The one GlowState shared by the runtime, the file and the editor; a function-local static, so it
// is built on first use.
GlowState& state() {
  static GlowState s;
  return s;
}

void showMessage(const char* text) {
  GameMessage(text);
}

WorldPoint viewPoint() {
  return gPlayerPod ? gPlayerPod->position : WorldPoint{0, 0, 0};
}

}  // namespace glow_detail

using namespace glow_detail;

namespace {

// A glow holds its fire effect and smoke emitter through a stamp, so that
// an effect that ended and whose slot was reused is never touched.
Effect* fireOf(Glow* g) {
  PooledList<Effect>* effects = World::Effects();
  if (!g->fire || !effects) return nullptr;
  // Found by address in the live list before it is read: the world may
  // have ended (and freed its pools) before the glows.
  for (Effect* e = effects->head(); e; e = PooledList<Effect>::after(e)) {
    if (e == g->fire) {
      // An effect counts as this glow's only while its pairSerial is non-zero and equals the
      // glow's handle; endHeld sets it to 0, so an effect once released is never matched again,
      // even by a glow whose handle is 0.
      return e->pairSerial != 0 && e->pairSerial == static_cast<uint32_t>(g->handle) ? e : nullptr;
    }
  }
  return nullptr;
}

// Ends the fire effect and smoke emitter by setting each one's lifetime to its current age, and
// clears their stamps so fireOf and smokeOf no longer match them. Both pointers are cleared either
// way, so the glow holds nothing afterwards even when its effect had already gone.
void endHeld(Glow* g) {
  if (Effect* e = fireOf(g)) {
    e->lifetime = e->age;
    e->pairSerial = 0;
  }
  g->fire = nullptr;
  if (g->smoke && World::SmokeEmitters()) {
    // The emitter is ended only while it still is the one this glow made.
    for (SmokeEmitter* s = World::SmokeEmitters()->head(); s;
         s = PooledList<SmokeEmitter>::after(s)) {
      if (s == g->smoke && s->holder == static_cast<uint32_t>(g->handle)) {
        s->lifetime = s->age;
        s->holder = 0;
      }
    }
  }
  g->smoke = nullptr;
}

// The smoke emitter the glow made, while it still is that one.
SmokeEmitter* smokeOf(Glow* g) {
  if (!g->smoke || !World::SmokeEmitters()) return nullptr;
  for (SmokeEmitter* s = World::SmokeEmitters()->head(); s;
       s = PooledList<SmokeEmitter>::after(s)) {
    // Found by address, then kept only if its holder still equals this glow's handle.
    if (s == g->smoke) return s->holder == static_cast<uint32_t>(g->handle) ? s : nullptr;
  }
  return nullptr;
}

MsgWord glowReceiver(void* object, int32_t kind, const MsgArgs& args) {
  return Glows::OnMessage(object, kind, args);
}

Glow* newGlow() {
  GlowState& s = state();
  // Null when glows are switched off, the `glow` setting is 0, the list is missing or the pool has
  // no free node.
  if (!s.enabled || gGlow == 0 || !s.list) return nullptr;
  Glow* g = s.list->NewNode();
  if (!g) return nullptr;
  // Glow{} would also reset the ListNode part that the pooled list owns, so the links are saved
  // and put back around the reset.
  ListNode links = *g;
  *g = Glow{};
  static_cast<ListNode&>(*g) = links;
  // For a non-negative random value, the phase falls in -100..99.
  g->phase = randomNext() % 200 - 100;
  // The handle stamps the glow's fire and smoke, and is the requester named in its visibility
  // rays.
  g->handle = MessageSystem::Register(MSG_GLOW, g);
  return g;
}

}  // namespace

// Worked example: (255, 127.6, 0, -3) gives channels 255, 128, 0 and 0, so the word is 0xFF800000.
uint32_t ColorFromFloats(float a, float r, float g, float b) {
  auto channel = [](float v) {
    return static_cast<uint32_t>(std::lround(clampChannel(v)));
  };
  return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

namespace Glows {

void Init() {
  // Calling Shutdown first means a second Init drops every existing glow and the old pool before
  // new ones are built.
  Shutdown();
  GlowState& s = state();
  s.pool.Create(kGlowCapacity);
  s.list = new PooledList<Glow>(kGlowListId, s.pool.FreeList());
  MessageSystem::setHandler(MSG_GLOW, glowReceiver);
  s.selected = nullptr;
  s.step = 1;
  s.keptDistance = 2000;
  s.moveWith = false;
  s.frameCount = 0;
  // Making glows is allowed only if the `glow` setting was non-zero at this point.
  s.enabled = gGlow != 0;
  // The glow sprites' pictures.
  if (RenderAssetsReal()) {
    LoadTextureDatabase("glow", 1, 0);
    RelinkTextures();
  }
}

void Shutdown() {
  GlowState& s = state();
  if (s.list) {
    while (Glow* g = s.list->head()) Remove(g);
    delete s.list;
    s.list = nullptr;
  }
  s.pool.Destroy();
  s.selected = nullptr;
}

bool initialised() {
  return state().list != nullptr;
}

PooledList<Glow>* List() {
  return state().list;
}

void setProjector(GlowProjector* projector) {
  state().projector = projector;
}
void setMapName(const char* map) {
  state().map = map ? map : "";
}
void setEnabled(bool on) {
  state().enabled = on;
}
void setSunShown(bool on) {
  state().sunShown = on;
}
void SetSunSize(float size) {
  state().sunSize = size;
}

Glow* Create(const WorldPoint& position, int32_t type, int32_t flare, float alpha, float red,
             float green, float blue, float scale, int32_t lifetime) {
  Glow* g = newGlow();
  if (!g) return nullptr;
  g->position = position;
  g->flare = flare;
  g->alpha = clampChannel(alpha);
  g->red = clampChannel(red);
  g->green = clampChannel(green);
  g->blue = clampChannel(blue);
  // A non-finite scale becomes 1; any other scale is raised to at least 0.1.
  g->scale = std::isfinite(scale) ? std::max(scale, 0.1f) : 1.0f;
  g->lifetime = lifetime;
  // argb is packed from the clamped channels before SetType, which may spawn fire or smoke at the
  // position just set.
  repack(*g);
  SetType(g, type);
  return g;
}

Glow* CreateFollowing(const WorldPoint* position, int32_t type, int32_t flare, float alpha,
                      float red, float green, float blue, float scale) {
  if (!position) return nullptr;
  Glow* g = Create(*position, type, flare, alpha, red, green, blue, scale, -1);
  // A following glow is made with lifetime -1, so it never expires; each Update copies the
  // followed position into it.
  if (g) g->follow = position;
  return g;
}

void SetType(Glow* g, int32_t type) {
  if (!alive(g)) return;
  // Out-of-range types wrap: below 0 becomes 5 and above 6 becomes 0, so a step past either end
  // cycles round 0..6.
  if (type < 0) type = 5;
  if (type > 6) type = 0;
  // Whatever the old type held is ended first, so a change from 4 to 5 leaves no fire burning.
  endHeld(g);
  g->type = type;
  if (type == 4) {
    // Type 4 carries a fire effect and type 5 a smoke emitter, each stamped with the glow's
    // handle.
    g->fire = World::SpawnEffect(E_FIRE, g->position.x, g->position.y, g->position.z, 0, 0);
    if (g->fire) g->fire->pairSerial = static_cast<uint32_t>(g->handle);
  } else if (type == 5) {
    g->smoke = World::SpawnSmoke(E_BLACKSMOKERING, g->position.x, g->position.y, g->position.z, 0);
    if (g->smoke) g->smoke->holder = static_cast<uint32_t>(g->handle);
  }
}

void RemoveIfListed(Glow*& glow) {
  PooledList<Glow>* list = List();
  // The walk stops early when the holder's pointer is null; the pointer is cleared whether or not
  // the glow was found.
  for (Glow* g = list ? list->head() : nullptr; g && glow; g = PooledList<Glow>::after(g)) {
    if (g == glow) {
      Remove(glow);
      break;
    }
  }
  glow = nullptr;
}

void Remove(Glow* g) {
  GlowState& s = state();
  if (!alive(g) || !s.list) return;
  // Before the node goes back to the pool, its ray is cancelled, its held effects are ended and
  // its handle is released.
  if (g->ray) RayQueue::Cancel(g->ray);
  g->ray = nullptr;
  endHeld(g);
  MessageSystem::Release(g->handle);
  if (s.selected == g) s.selected = nullptr;
  // No other glow's successor may point at the node once it is freed, so chain links to it are
  // cut.
  for (Glow* o = s.list->head(); o; o = PooledList<Glow>::after(o)) {
    if (o->successor == g) o->successor = nullptr;
  }
  s.list->Remove(g);
}

MsgWord OnMessage(void* object, int32_t kind, const MsgArgs&) {
  auto* g = static_cast<Glow*>(object);
  if (!alive(g)) return 0;
  // A ray that hits something between the camera and the glow means the glow is hidden; a miss
  // means it is seen. Both answers clear the ray, so the next Draw asks again.
  if (kind == MSG_RAYHIT) {
    g->visible = 0;
    g->ray = nullptr;
  } else if (kind == MSG_RAYMISS) {
    g->visible = 1;
    g->ray = nullptr;
  }
  return 0;
}

bool RequestVisibility(Glow* g) {
  if (!alive(g)) return false;
  if (!g->ray) {
    const GlowState& s = state();
    // The ray runs from the camera point set in Draw to the glow's position lowered by
    // heightOffset, with y clamped to the int32 range.
    const WorldPoint to{g->position.x,
                        clampCoordinate(static_cast<double>(g->position.y) - g->heightOffset),
                        g->position.z};
    RayRecord* r = nullptr;
    // If the queue refuses the request, the glow counts as hidden for now. Otherwise its answer
    // arrives later through OnMessage, and until then the glow keeps its last visibility.
    if (!RayQueue::Request(-1, g->handle, s.camera, to, 0, 0, 0, 2, &r)) {
      g->visible = 0;
    } else {
      g->ray = r;
    }
  }
  return g->visible != 0;
}

int32_t Level(Glow* g, uint32_t tick) {
  if (!g->lit) return 0;
  if (g->period == 0) return g->fade;
  if (!g->successor) {
    // Worked example: period 2 gives a 128-tick cycle, lit while tick % 128 <= 64. flash moves by
    // one per call, so the light ramps up to 8 and back down to 0 over eight frames.
    const uint64_t cycle = uint64_t{static_cast<uint32_t>(g->period)} * 64;
    const uint64_t on = uint64_t{static_cast<uint32_t>(g->period)} * 32;
    if (tick % cycle <= on) {
      g->flash = std::min(g->flash + 1, 8);
    } else {
      g->flash = std::max(g->flash - 1, 0);
    }
    return g->flash;
  }
  // For a chain member, Update counts flash from 0 to 15; the level rises with it to 8 and then
  // falls as 16 - flash, so flash 12 gives 4.
  return g->flash < 9 ? g->flash : std::max(16 - g->flash, 0);
}

void Update() {
  GlowState& s = state();
  if (!s.list) return;
  StatTable::Add(kStatGlows, uint32_t(s.list->count()));
  // Removing a glow touches no other glow's links: the next is taken first.
  for (Glow *g = s.list->head(), *next = nullptr; g; g = next) {
    next = PooledList<Glow>::after(g);
    // In a chain, a lit glow lights its successor when its flash reaches 2 and goes dark at 16, so
    // the light passes along the chain.
    if (g->successor && g->lit) {
      ++g->flash;
      if (g->flash == 2 && alive(g->successor)) g->successor->lit = 1;
      if (g->flash >= 16) {
        g->flash = 0;
        g->lit = 0;
      }
    }
    // A lifetime of 5 survives five steps and the glow is removed on the sixth; a lifetime of 0 is
    // removed on the first step.
    if (g->lifetime != -1) {
      --g->lifetime;
      if (g->lifetime < 0) {
        Remove(g);
        continue;
      }
    }
    if (g->follow) g->position = *g->follow;
  }
  editorFollow();
}

void Draw() {
  GlowState& s = state();
  if (!s.list) return;
  // The visibility rays look from the eye the frame is drawn from.
  const Transform& eye = AppCamera();
  // The visibility rays start from the eye this frame is drawn from.
  s.camera = WorldPoint{eye.position[0], eye.position[1], eye.position[2]};
  s.frameCount = (s.frameCount + 1) % 10;
  GlowProjector* pr = s.projector;
  if (pr) pr->Begin();
  const uint32_t tick = clientServices().GameTicks();
  // The flares run through the screen centre.
  const float cx = pr ? pr->CentreX() : 0.0f;
  const float cy = pr ? pr->CentreY() : 0.0f;
  for (Glow* g = s.list->head(); g; g = PooledList<Glow>::after(g)) {
    if (g->type == kGlowSun && !s.sunShown) continue;
    float x = 0, y = 0, depth = 0, factor = 0;
    const bool projected = pr && pr->Project(g->position, &x, &y, &depth, &factor);
    const bool onScreen = projected && pr->OnScreen(x, y);
    // A glow behind the eye, or off screen and no longer fading, drops its pending ray and counts
    // as unseen. An off-screen glow that is still fading stays in the pass so it can fade out.
    if (!projected || (!onScreen && !g->fading)) {
      if (g->ray) RayQueue::Cancel(g->ray);
      g->ray = nullptr;
      g->visible = 0;
      continue;
    }
    g->screenX = x;
    g->screenY = y;
    g->depth = depth;
    g->sizeFactor = factor;
    // A glow whose ray is still out keeps the answer of its last one.
    const bool visible = g->ray ? g->visible != 0 : RequestVisibility(g);
    const bool seen = onScreen && visible && !pr->Occluded(*g);
    if (seen) {
      // fade moves by one per frame between 0 and 8; fading stays set until fade falls below 1.
      g->fade = std::min(g->fade + 1, 8);
      g->fading = 1;
    } else {
      g->fade = std::max(g->fade - 1, 0);
      if (g->fade < 1) g->fading = 0;
    }
    // Chain members never keep fading, so they leave the pass as soon as they go off screen.
    if (g->successor) g->fading = 0;
    // With the pipe projector, factor is halfWidth/320/depth: halfWidth 320, depth 1000 and scale
    // 1 give a size of 76.8.
    const float size = g->type == kGlowSun ? s.sunSize : factor * g->scale * 76800.0f;
    const int32_t level = g->lit && g->period == 0 ? g->fade : Level(g, tick);
    uint32_t colour = g->argb;
    // Red, green and blue are scaled by level/8 and alpha is kept: at level 4, 0xFF80C040 becomes
    // 0xFF406020.
    if (level < 8) {
      auto scaled = [&](int shift) {
        return ((((colour >> shift) & 0xFFu) * static_cast<uint32_t>(level)) / 8u) << shift;
      };
      colour = (colour & 0xFF000000u) | scaled(16) | scaled(8) | scaled(0);
    }
    // Fire and smoke glows draw no sprite; their effect and emitter are just moved to the glow's
    // current position.
    if (g->type == 4 || g->type == 5) {
      if (Effect* e = fireOf(g)) e->position = g->position;
      if (SmokeEmitter* e = smokeOf(g)) e->position = g->position;
      continue;
    }
    const bool sun = g->type == kGlowSun;
    pr->DrawGlow(g->position, x, y, depth, size, colour, g->frame, sun);
    if (g->flare != 0 && (g->type == kGlowSun || depth < 30000.0f)) {
      // The flare's grey is 32 for the sun and half the glow's size otherwise; below 5 no flare is
      // drawn, and it is capped at 255.
      const float grey = g->type == kGlowSun ? 32.0f : size * 0.5f;
      if (grey >= 5.0f) {
        const uint32_t gv = static_cast<uint32_t>(std::min(grey, 255.0f));
        const uint32_t flare = 0xFF000000u | (gv << 16) | (gv << 8) | gv;
        if (g->flare == 1 || g->flare == 3) {
          // The ghosts lie on the line from the glow through the screen centre: halfway and three
          // quarters of the way towards the centre, and half that distance on the glow's far side.
          pr->DrawSprite(x + (cx - x) * 0.5f, y + (cy - y) * 0.5f, 0.0f, 16.0f, flare, 0);
          pr->DrawSprite(x + (cx - x) * 0.75f, y + (cy - y) * 0.75f, 0.0f, 16.0f, flare, 4);
          pr->DrawSprite(x - (cx - x) * 0.5f, y - (cy - y) * 0.5f, 0.0f, 8.0f, flare, 0);
        }
        if (g->flare == 2 || g->flare == 3) {
          // Flare kinds 2 and 3 add a 600-size halo in the glow's colour, scaled by size/128 and
          // capped at 1.
          const float k = std::min(2.0f * size / 256.0f, 1.0f);
          auto ch = [&](int shift) {
            return static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xFFu) * k) << shift;
          };
          pr->DrawGlow(g->position, x, y, depth, 600.0f, 0xFF000000u | ch(16) | ch(8) | ch(0), 0,
                       sun);
        }
      }
    }
  }
  editorDrawSelection(pr);
}

Glow* FindNearest(const WorldPoint& point) {
  GlowState& s = state();
  if (!s.list) return nullptr;
  Glow* best = nullptr;
  int64_t bestD = 0;
  for (Glow* g = s.list->head(); g; g = PooledList<Glow>::after(g)) {
    const int64_t d = distance3(point, g->position);
    // The strict comparison keeps the earliest glow in the list on ties; the result is null when
    // the list is empty.
    if (!best || d < bestD) {
      best = g;
      bestD = d;
    }
  }
  return best;
}

bool ExistsAt(const WorldPoint& point) {
  GlowState& s = state();
  if (!s.list) return false;
  for (Glow* g = s.list->head(); g; g = PooledList<Glow>::after(g)) {
    // Only an exact match of all three coordinates counts.
    if (g->position.x == point.x && g->position.y == point.y && g->position.z == point.z) {
      return true;
    }
  }
  return false;
}

void RemoveNear(const WorldPoint& point, int32_t radius) {
  RemoveNear(std::span<const WorldPoint>(&point, 1), radius);
}

namespace {
// A point within the radius of the box lo..hi grown by the distance's
// 16-unit rounding: nothing outside it is within the radius by IntDistance.
bool inReach(const WorldPoint& p, const int64_t lo[3], const int64_t hi[3], int32_t radius) {
  // A negative radius is treated as 0; the extra 32 units cover the distance's 16-unit rounding.
  const int64_t reach = int64_t{std::max(radius, 0)} + 32;
  return p.x >= lo[0] - reach && p.x <= hi[0] + reach && p.y >= lo[1] - reach &&
         p.y <= hi[1] + reach && p.z >= lo[2] - reach && p.z <= hi[2] + reach;
}
}  // namespace

bool AnyStaticWithin(const WorldPoint& lo, const WorldPoint& hi, int32_t radius) {
  GlowState& s = state();
  if (!s.list) return false;
  const int64_t l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (Glow* g = s.list->head(); g; g = PooledList<Glow>::after(g)) {
    // Following glows and the sun are never counted as static.
    if (g->type != kGlowSun && !g->follow && inReach(g->position, l, h, radius)) return true;
  }
  return false;
}

void RemoveNear(std::span<const WorldPoint> points, int32_t radius) {
  GlowState& s = state();
  if (!s.list || points.empty()) return;
  // The points' box grown by the radius (and the distance's 16-unit
  // rounding): a glow outside it is out of reach of every point.
  int64_t lo[3] = {points[0].x, points[0].y, points[0].z};
  int64_t hi[3] = {lo[0], lo[1], lo[2]};
  for (const WorldPoint& p : points) {
    const int64_t c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
  }
  // The glows are walked through the list's First/Next cursor, and some are removed during the
  // walk.
  s.list->First();
  while (Glow* g = s.list->Next()) {
    // The cheap box test runs before the distance to each point is measured.
    if (g->type == kGlowSun || g->follow || !inReach(g->position, lo, hi, radius)) continue;
    for (const WorldPoint& p : points) {
      if (distance3(p, g->position) <= radius) {
        Remove(g);
        break;
      }
    }
  }
}

int32_t MakeRunwayLights(const WorldPoint& from, const WorldPoint& to) {
  Glow* first = FindNearest(from);
  int32_t count = 0;
  // The length in whole 16-unit steps, the same either way along.
  auto whole = [](int32_t a, int32_t b) { return std::llabs(int64_t{a} - b) >> 4; };
  const int64_t wx = whole(from.x, to.x), wy = whole(from.y, to.y), wz = whole(from.z, to.z);
  const int64_t length =
      static_cast<int64_t>(std::sqrt(static_cast<double>(wx * wx + wy * wy + wz * wz))) << 4;
  const int64_t n = first ? length / 40 : 0;
  if (first && n != 0) {
    Glow* current = first;
    count = 1;
    for (int64_t i = 1; i <= n; ++i) {
      const WorldPoint p{
          clampCoordinate(from.x + (static_cast<double>(to.x) - from.x) * i / n),
          clampCoordinate(from.y + (static_cast<double>(to.y) - from.y) * i / n),
          clampCoordinate(from.z + (static_cast<double>(to.z) - from.z) * i / n)};
      // At each sample point, the nearest glow becomes the next link unless it is the current glow
      // or the first. A new link gets period 2 and starts unlit.
      Glow* next = FindNearest(p);
      if (next && next != current && next != first) {
        current->successor = next;
        next->period = 2;
        next->flash = 0;
        next->lit = 0;
        current = next;
        ++count;
      }
    }
    // The chain closes back onto the first glow, which starts lit. If no other glow was found,
    // nothing is linked and the count is 0.
    if (current != first) {
      first->lit = 1;
      first->period = 2;
      current->successor = first;
    } else {
      count = 0;
    }
  }
  DebugPrint("%d runway lights created from (%d,%d,%d) to (%d,%d,%d)\n", count, from.x, from.y,
             from.z, to.x, to.y, to.z);
  return count;
}

void RemoveLensFlares() {
  GlowState& s = state();
  if (!s.list) return;
  int32_t changed = 0;
  int32_t total = 0;
  for (Glow* g = s.list->head(); g; g = PooledList<Glow>::after(g)) {
    ++total;
    const bool bright = g->red > 100 && g->green > 100 && g->blue > 100;
    // A flare is cleared when any colour channel is 100 or less, or the scale is below 1.5.
    if ((!bright || g->scale < 1.5f) && g->flare != 0) {
      g->flare = 0;
      ++changed;
    }
  }
  char text[80];
  std::snprintf(text, sizeof text, "%d Lens Flares removed of %d.", changed, total);
  showMessage(text);
}

const GlowExports& Exports() {
  static const GlowExports kEntries = {
      &Init,
      &Update,
      &Draw,
      &Shutdown,
      &RemoveLensFlares,
      &EditKey,
      &Load,
      [](int32_t fx, int32_t fy, int32_t fz, int32_t tx, int32_t ty, int32_t tz) {
        // Adapts six loose coordinates into the two points MakeRunwayLights takes.
        return MakeRunwayLights(WorldPoint{fx, fy, fz}, WorldPoint{tx, ty, tz});
      }};
  return kEntries;
}

}  // namespace Glows
