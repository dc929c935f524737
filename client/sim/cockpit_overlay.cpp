/*
 * Draws the cockpit's 2-D overlay: an arrow round the screen centre for each DirectionMarker, plus
 * heading and pitch ladders, through OverlayLines and OverlayWorld. Tests can swap those with
 * SetLines and SetWorld. Markers join an intrusive doubly linked list when initialised and leave
 * it when destroyed, and DrawMarkers walks it every frame. WaypointArrow keeps one marker of its
 * own. InstallMarkers hooks the drawing into the HUD at the current screen size.
 */
#include "client/sim/cockpit_overlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/render/cockpit_markers_hook.h"
#include "client/render/renderer.h"
#include "client/sim/physical_object.h"
#include "client/sim/waypoint_arrow.h"

// The active back end's 2-D lines, untextured, without depth test or fog
// while they draw.
void OverlayLines::Begin() {
  ActiveRenderer().SetUntexturedMode(1);
}
void OverlayLines::Line(float x1, float y1, float x2, float y2, uint32_t colour) {
  ActiveRenderer().DrawLine(colour, x1, y1, x2, y2);
}
void OverlayLines::End() {
  ActiveRenderer().SetUntexturedMode(0);
}

namespace {

PhysicalObject* objectOfId(int32_t id) {
  const IdEntry* entry = IdRegistry::Find(id);
  if (!entry) return nullptr;
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  // The object behind the handle must still carry the id; otherwise the lookup fails.
  return object && object->id == id ? object : nullptr;
}

}  // namespace

bool OverlayWorld::PlayerAim(WorldPoint* position, int32_t* heading, int32_t* turretHeading,
                             int32_t* pitch) {
  // A negative pod id means no player pod, so nothing is aimed.
  const int32_t id = PodLink::PlayerPodId();
  const PhysicalObject* pod = id >= 0 ? objectOfId(id) : nullptr;
  if (!pod) return false;
  *position = pod->position;
  *heading = pod->heading;
  *turretHeading = pod->turretHeading;
  *pitch = pod->pitch;
  return true;
}

bool OverlayWorld::TargetPoint(int32_t id, WorldPoint* out) {
  const PhysicalObject* object = objectOfId(id);
  if (!object) return false;
  *out = object->position;
  return true;
}

// --- markers --------------------------------------------------------------------

namespace {
DirectionMarker* gFirstMarker = nullptr;
}  // namespace

DirectionMarker::~DirectionMarker() {
  unlink();
}

void DirectionMarker::link() {
  // The flag makes a second link a no-op, so Init can run again on a linked marker without adding
  // it twice.
  if (linked_) return;
  prev_ = nullptr;
  // New markers go to the head, so the newest is drawn first.
  next_ = gFirstMarker;
  if (gFirstMarker) gFirstMarker->prev_ = this;
  gFirstMarker = this;
  linked_ = true;
}

void DirectionMarker::unlink() {
  if (!linked_) return;
  // Without a predecessor this marker is the head, so the head moves on.
  if (prev_)
    prev_->next_ = next_;
  else
    gFirstMarker = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
  linked_ = false;
}

void DirectionMarker::Init(int32_t targetId, const ColourArgb& colour) {
  target_ = targetId;
  // Re-initialising drops any point set before.
  pointed_ = false;
  colour_ = colour;
  link();
}

void DirectionMarker::Init(int32_t targetId, uint32_t packedColour) {
  ColourArgb c;
  c.SetPacked(packedColour);
  Init(targetId, c);
}

DirectionMarker* DirectionMarker::First() {
  return gFirstMarker;
}

namespace WaypointArrow {
namespace {
constexpr uint32_t kColour = 0xFFFFFF40u;
std::unique_ptr<DirectionMarker> gArrow;
}  // namespace

void Point(const WorldPoint& point) {
  // Made once, with target 0, so until SetPoint it is skipped when drawn.
  if (!gArrow) {
    gArrow = std::make_unique<DirectionMarker>();
    gArrow->Init(0, kColour);
  }
  gArrow->SetPoint(point);
}

void Clear() {
  if (gArrow) gArrow->SetTarget(0);
}

bool Shown(WorldPoint* point) {
  if (!gArrow || !gArrow->Pointed()) return false;
  // The arrow must also still be in the list to count as shown.
  for (const DirectionMarker* m = DirectionMarker::First(); m; m = m->Next()) {
    if (m == gArrow.get()) {
      *point = m->Point();
      return true;
    }
  }
  return false;
}
}  // namespace WaypointArrow

// --- overlay --------------------------------------------------------------------

namespace CockpitOverlay {
namespace {

constexpr float kPi = 3.14159265358979f;
// The arrow, pointing up from the centre at the marker radius.
constexpr float kArrow[4][4] = {
    {0, 0, 0, -16}, {0, -16, -6, -8}, {0, -16, 6, -8}, {-6, -8, 6, -8}};
constexpr int32_t kHeadingTick = 512;
constexpr int32_t kPitchTick = 256;
constexpr float kLadderHalf = 120.0f;

OverlayLines gRealLines;
OverlayWorld gRealWorld;
OverlayLines* gLines = &gRealLines;
OverlayWorld* gWorld = &gRealWorld;
int32_t gWidth = 640, gHeight = 480;
float gHalfWidth = 320, gHalfHeight = 240;

void centredLine(float x1, float y1, float x2, float y2, uint32_t colour) {
  gLines->Line(x1 + gHalfWidth, y1 + gHalfHeight, x2 + gHalfWidth, y2 + gHalfHeight, colour);
}

// Ticks every 512 steps of heading along the top, every 256 steps of pitch
// down the side, both scrolling with the aim and centred on the screen.
void drawLadders(int32_t heading, int32_t pitch, uint32_t colour) {
  const float top = -gHalfHeight + 24.0f;
  centredLine(-kLadderHalf, top, kLadderHalf, top, colour);
  // Positive remainder: heading -100 gives 412.
  const int32_t hOffset = ((heading % kHeadingTick) + kHeadingTick) % kHeadingTick;
  for (int32_t t = -2; t <= 2; ++t) {
    // 48 pixels per 512 steps. With offset 412, tick 0 lands at about -38.6.
    const float x = (static_cast<float>(t * kHeadingTick - hOffset) / kHeadingTick) * 48.0f;
    if (x < -kLadderHalf || x > kLadderHalf) continue;
    centredLine(x, top, x, top + 6.0f, colour);
  }
  centredLine(0, top - 4.0f, 0, top + 10.0f, colour);
  const float side = gHalfWidth - 24.0f;
  centredLine(side, -kLadderHalf, side, kLadderHalf, colour);
  // Wraps pitch into -2048..2047: 3000 becomes -1096.
  const int32_t p = ((pitch + 2048) & 4095) - 2048;
  const int32_t pOffset = ((p % kPitchTick) + kPitchTick) % kPitchTick;
  for (int32_t t = -3; t <= 3; ++t) {
    // 36 pixels per 256 steps of pitch.
    const float y = (static_cast<float>(t * kPitchTick - pOffset) / kPitchTick) * 36.0f;
    if (y < -kLadderHalf || y > kLadderHalf) continue;
    centredLine(side - 6.0f, y, side, y, colour);
  }
  centredLine(side - 10.0f, 0, side + 4.0f, 0, colour);
}

}  // namespace

void SetViewSize(int32_t width, int32_t height) {
  gWidth = width;
  gHeight = height;
  // Halves use integer division, so a width of 641 centres at 320.
  gHalfWidth = static_cast<float>(width / 2);
  gHalfHeight = static_cast<float>(height / 2);
}

void ArrowAt(int32_t angle, float out[4][4]) {
  // 4096 steps make a full turn.
  const float a = static_cast<float>(angle & 4095) * (2.0f * kPi / 4096.0f);
  const float c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 2; ++k) {
      const float x = kArrow[i][k * 2];
      // The arrow is moved out by kArrowRadius before rotating, so it turns about the screen
      // centre. At angle 1024 its tip points left.
      const float y = kArrow[i][k * 2 + 1] - kArrowRadius;
      out[i][k * 2] = x * c + y * s;
      out[i][k * 2 + 1] = y * c - x * s;
    }
  }
}

void DrawMarkers(uint32_t colour) {
  // Begin and End always pair, even when there is no aim and nothing is drawn.
  gLines->Begin();
  WorldPoint eye{0, 0, 0};
  int32_t heading = 0, turret = 0, pitch = 0;
  const bool aimed = gWorld->PlayerAim(&eye, &heading, &turret, &pitch);
  if (aimed) {
    for (DirectionMarker* m = DirectionMarker::First(); m; m = m->Next()) {
      WorldPoint target = m->Point();
      // A pointed marker uses its own point. Otherwise it needs a non-zero target that can still
      // be found, whose position replaces the point.
      if (!m->Pointed() && (m->Target() == 0 || !gWorld->TargetPoint(m->Target(), &target)))
        continue;
      // The subtraction is done unsigned so it wraps instead of overflowing; ArrowAt masks the
      // result to a turn.
      const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(HeadingTo(eye, target)) -
                                             static_cast<uint32_t>(heading) -
                                             static_cast<uint32_t>(turret));
      float arrow[4][4];
      ArrowAt(a, arrow);
      for (const auto& seg : arrow) centredLine(seg[0], seg[1], seg[2], seg[3], m->Colour().packed);
    }
    drawLadders(heading + turret, pitch, colour);
  }
  gLines->End();
}

void SetLines(OverlayLines* lines) {
  // Null puts the real back end back; SetWorld below does the same.
  gLines = lines ? lines : &gRealLines;
}
void SetWorld(OverlayWorld* world) {
  gWorld = world ? world : &gRealWorld;
}

}  // namespace CockpitOverlay

void OrbitPoint::Get(int32_t* x, int32_t* y, int32_t* z, int32_t* outAngle,
                     int32_t* outExtra) const {
  // Only the low 12 bits steer the point, though the raw angle is returned.
  const double a = static_cast<double>(angle & 4095) * (2.0 * std::numbers::pi / 4096.0);
  auto toInt = [](double v) {
    // Non-finite results become 0 and others are clamped to 32 bits. At angle 0, x is the centre's
    // and z is centre + radius.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
  };
  *x = toInt(centre[0] + radius * std::sin(a));
  *z = toInt(centre[2] + radius * std::cos(a));
  *y = toInt(static_cast<double>(centre[1]) - heightOffset);
  *outAngle = angle;
  *outExtra = extra;
}

namespace CockpitOverlay {
void InstallMarkers() {
  // The ladders' colour; each marker's arrow has its own. The markers sit
  // round the centre of the screen the game runs at.
  HudHooks::SetCockpitMarkers([] {
    CockpitOverlay::SetViewSize(ScreenWidth, ScreenHeight);
    CockpitOverlay::DrawMarkers(0xFF40FF40u);
  });
}
}  // namespace CockpitOverlay
