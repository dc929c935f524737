/*
 * Runs the hand of god once a tick. Update draws a bolt from every live spire to the strike point,
 * keeps the sound going and counts towards the next strike; the interval between strikes grows as
 * spires fall. A strike clears the target and sends an area alert round the strike point.
 * OnMessage, reached through the registered handler, keeps the nearest reported object that is
 * neither on the spared team nor on a dropship. The strike damages that object, and a bolt is then
 * held on it for kHold ticks; MSG_OBJECTGONE drops the target if it leaves the world during the
 * hold.
 */
#include "client/sim/handg.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/lightning_bolt.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_status.h"
#include "client/sim/weather.h"
#include "client/util/game_values.h"

namespace {

// A team index that is never chosen as a target.
constexpr int32_t kSparedTeam = 2;
constexpr int32_t kStrikeSection = 1;
constexpr int32_t kSinglePlayerFlag = 0x20000;
constexpr float kPartWidths[2] = {300.0f, 100.0f};
constexpr float kStrikeWidths[2] = {400.0f, 150.0f};

// Trampoline from the message table to the instance; a null object answers 0.
MsgWord receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<Handg*>(object)->OnMessage(kind, args) : 0;
}

void bolt(const WorldPoint& a, const WorldPoint& b, const float widths[2]) {
  const float from[3] = {static_cast<float>(a.x), static_cast<float>(a.y),
                         static_cast<float>(a.z)};
  const float to[3] = {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)};
  LightningBolt::Draw(from, to, widths[0], widths[1]);
}

// The object of an id while it lives, asked through its own handler.
const PhysicalObject* objectOf(int32_t id) {
  // A negative or unregistered id gives null; otherwise the pointer is the object's own reply to
  // MSG_RPHYSICS.
  if (id < 0 || !IdRegistry::Find(id)) return nullptr;
  return reinterpret_cast<const PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
}

}  // namespace

WorldPoint PointListStep(const std::vector<WorldPoint>& points, int32_t* index, int32_t delta) {
  // The index is left untouched in this case.
  if (points.empty() || !index) return WorldPoint{0, 0, 0};
  const int64_t n = static_cast<int64_t>(points.size());
  // The sum is taken in 64 bits so it cannot overflow, and % keeps the left operand's sign: with
  // four points, index 0 and delta -1, the result -1 becomes 3.
  int64_t i = (int64_t{*index} + delta) % n;
  if (i < 0) i += n;
  *index = static_cast<int32_t>(i);
  return points[static_cast<size_t>(i)];
}

Handg::Handg() {
  MessageSystem::setHandler(MSG_HANDG, &receive);
  // handle_ is the sender of the area alerts and is released in the destructor.
  handle_ = MessageSystem::Register(MSG_HANDG, this);
  // The emitter is given the address of strike_, so later SetPoints calls move the sound; the
  // class cannot be copied, which keeps that address valid.
  sound_.Start(kSound, kSoundInterval, &strike_);
}

void Handg::SetPoints(const std::vector<WorldPoint>& points) {
  points_ = points;
  // An empty list leaves strike_ as it was, but strikePoint then returns null.
  if (!points_.empty()) strike_ = points_.back();
}

Handg::~Handg() {
  sound_.Stop();
  MessageSystem::Release(handle_);
}

const WorldPoint* Handg::strikePoint() const {
  return points_.empty() ? nullptr : &strike_;
}

void Handg::PartOff(int32_t part) {
  // Parts are numbered from 1; numbers out of range are ignored.
  if (part >= 1 && part <= kParts) alive_[static_cast<size_t>(part - 1)] = false;
}

int32_t Handg::LiveParts() const {
  return static_cast<int32_t>(std::count(alive_.begin(), alive_.end(), true));
}

void Handg::Update() {
  ++ticks_;
  const WorldPoint* point = strikePoint();
  if (!point) return;
  const int32_t live = LiveParts();
  // The last point is the strike point, so only the points before it are spires; a single point
  // gives no spire bolts.
  const int32_t parts = std::min<int32_t>(kParts, static_cast<int32_t>(points_.size()) - 1);
  for (int32_t i = 0; i < parts; ++i) {
    const WorldPoint& from = points_[static_cast<size_t>(i)];
    // A spire at the strike point itself gets no bolt.
    const bool placed = from.x != point->x || from.y != point->y || from.z != point->z;
    if (alive_[static_cast<size_t>(i)] && placed) bolt(from, *point, kPartWidths);
  }
  sound_.Update(live > 0);
  if (live == 0) return;
  // Three live parts give 240 ticks, two give 360 and one gives 480.
  interval_ = (5 - live) * 120;
  // During the hold nothing counts towards the next strike; the bolt goes to the struck object,
  // offset by kBoltLift on y.
  if (hold_ > 0) {
    --hold_;
    if (const PhysicalObject* struck = objectOf(target_)) {
      const WorldPoint above{struck->position.x, struck->position.y - kBoltLift,
                             struck->position.z};
      bolt(*point, above, kStrikeWidths);
      // Flashes on every fourth tick.
      if ((ticks_ & 3) == 0) Weather::Flash();
    }
    return;
  }
  if (++elapsed_ < interval_) return;
  strike();
}

void Handg::strike() {
  // The hold starts even when no target is found, so the next search comes kHold ticks plus the
  // interval later.
  elapsed_ = 0;
  hold_ = kHold;
  target_ = -1;
  // Infinity lets the first candidate that replies win.
  targetDistance_ = std::numeric_limits<double>::infinity();
  // The replies come while the alert runs and keep the nearest candidate.
  AwarenessLink::AreaAlert(handle_, strike_, gValues.hand_range, kSearchFlags, -1);
  if (target_ < 0) return;
  const bool single = !clientServices().Multiplayer();
  IdRegistry::SendDamage(target_, -1, E_HANDOFGOD, gValues.hand_damage, kStrikeSection,
                         single ? kSinglePlayerFlag : 0, 0, true);
}

MsgWord Handg::OnMessage(int32_t kind, const MsgArgs& args) {
  switch (kind) {
    case MSG_INRANGE: {
      // The object is lent for this call only: its id is what is kept.
      const auto* object = reinterpret_cast<const PhysicalObject*>(args[0]);
      const WorldPoint* point = strikePoint();
      // Nothing is collected before the points are set.
      if (!object || !point) break;
      if (PhysicalObject::TeamIndex(object->team) == kSparedTeam) break;
      if (object->status & S_ONDROPSHIP) break;
      const double dx = double{static_cast<double>(object->position.x)} - point->x;
      const double dy = double{static_cast<double>(object->position.y)} - point->y;
      const double dz = double{static_cast<double>(object->position.z)} - point->z;
      // Squared distances compare in the same order as distances, so no square root is needed.
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (target_ < 0 || d2 < targetDistance_) {
        target_ = object->id;
        targetDistance_ = d2;
      }
      break;
    }
    case MSG_OBJECTGONE:
      // Only the current target is cleared; other objects leaving are ignored.
      if (static_cast<int32_t>(args[0]) == target_) target_ = -1;
      break;
    default:
      break;
  }
  return 0;
}
