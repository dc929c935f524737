/*
 * Draws small HUD pieces through two replaceable seams: every drawing call goes to gText, a
 * HudText, and every world query goes to gWorld, a MarkerWorld. Passing null to a setter puts the
 * real one back. The base HudText draws nothing, while MarkerWorld's own methods read the pod
 * list, the id registry, the player's awareness and the camera. Info boxes share 32 slots and
 * print a pod's distance and label on their own surface, and the waypoint marker recolours and
 * redraws only when its distance changes. The target marker checks the current target each frame
 * and frames it with corners that are pinned to the screen edge when the target is off screen.
 */
#include "client/sim/info_box.h"

#include <algorithm>
#include <cstdio>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/console.h"
#include "client/core/id_registry.h"
#include "client/core/message_kinds.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/render/kit/hud_bitmap.h"
#include "client/render/matrix.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/transform.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"

// --- without a HUD ------------------------------------------------------------------

// Nothing is drawn: the surfaces are the HUD's, and none is installed.
bool HudText::Create(const char*, const char*, int32_t) {
  // Returning false tells callers there is no surface, so the waypoint marker reports that it did
  // not draw.
  return false;
}
bool HudText::Begin(const char*) {
  return false;
}
void HudText::Print(int32_t, int32_t, uint32_t, const char*) {}
void HudText::End() {}
void HudText::SetOpacity(const char*, int32_t) {}
void HudText::Release(const char*) {}

namespace {

// The target marker's brackets and the camera-space point of its target.
struct MarkerState {
  MarkerCorners corners;
  // Written by Project and read by PlaceCorners, so the target must be projected before its
  // corners are placed; updateMarker keeps that order.
  float relative[3] = {};
};
MarkerState gMarker;

PhysicalObject* objectOfId(int32_t id) {
  const IdEntry* entry = IdRegistry::Find(id);
  if (!entry) return nullptr;
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  // The handle's object must carry the same id, so an entry whose handle now holds another object
  // gives null.
  return object && object->id == id ? object : nullptr;
}

}  // namespace

bool MarkerWorld::PodState(int32_t id, int32_t* state, int32_t* value) {
  const Robot* pod = FindPod(id);
  // False when the id is not in the pod list.
  if (!pod) return false;
  *state = pod->deathState;
  *value = PodInfoBoxValue(id);
  return true;
}
int32_t MarkerWorld::CurrentTarget() {
  return ::CurrentTarget();
}
void MarkerWorld::SetCurrentTarget(int32_t id) {
  ::SetCurrentTarget(id);
}
int32_t MarkerWorld::ViewedPod() {
  return GetViewPod();
}
bool MarkerWorld::PlayerKnows(int32_t id, int32_t* status) {
  *status = 0;
  // The player's pod answers from its awareness (query 44: the id has an
  // entry); stealth and cloak show in the object's own status.
  const int32_t player = gPlayerId;
  // No player pod, or an unregistered one, means nothing is known.
  if (player < 0 || id < 0 || !IdRegistry::Find(player)) return false;
  if (IdRegistry::SendToId(player, MSG_QUERY, 44, id) == 0) return false;
  // The status byte is filled only while the object can still be found; otherwise it stays 0 and
  // the answer is still true.
  if (const PhysicalObject* object = objectOfId(id))
    *status = static_cast<int32_t>(object->status & 0xFF);
  return true;
}
bool MarkerWorld::Object(int32_t id, int32_t* teamIndex, int32_t* type, WorldPoint* point,
                         int32_t* heightOffset) {
  const PhysicalObject* object = objectOfId(id);
  if (!object) return false;
  *teamIndex = PhysicalObject::TeamIndex(object->team);
  *type = object->type;
  *point = object->position;
  *heightOffset = object->heightOffset;
  return true;
}
bool MarkerWorld::Project(const WorldPoint& point, float* x, float* y) {
  *x = *y = 0;
  const float world[3] = {static_cast<float>(point.x), static_cast<float>(point.y),
                          static_cast<float>(point.z)};
  // The point is moved into camera space with the camera's world matrix and kept in gMarker for
  // PlaceCorners.
  TransformPoint(world, gMarker.relative, AppCamera().world);
  int32_t sx = 0, sy = 0;
  // Screen coordinates are integers; a failed projection reports the point as behind.
  if (!RenderPipe::ProjectToScreen(gMarker.relative, &sx, &sy)) return false;
  *x = static_cast<float>(sx);
  *y = static_cast<float>(sy);
  return true;
}
void MarkerWorld::ScreenSize(int32_t* width, int32_t* height) {
  *width = gAppState.screenWidth;
  *height = gAppState.screenHeight;
}
void MarkerWorld::PlaceCorners(float x, float y, bool offScreen, int32_t colour) {
  // On screen the brackets pulse and close in with distance; pinned to the
  // edge they stand still at their fixed size.
  gMarker.corners.Place(TargetMarker::Held(), static_cast<int32_t>(x), static_cast<int32_t>(y),
                        gMarker.relative, colour, !offScreen, offScreen);
}
void MarkerWorld::StepCorners() {
  gMarker.corners.Step();
}
void MarkerWorld::DrawCorners() {
  gMarker.corners.Draw();
}
int32_t MarkerWorld::PlayerTeamIndex() {
  return PhysicalObject::TeamIndex(PodLink::PlayerTeam());
}
bool MarkerWorld::DebugDisplay() {
  return gConsole.debugHud != 0;
}

namespace {

HudText gRealText;
MarkerWorld gRealWorld;
HudText* gText = &gRealText;
MarkerWorld* gWorld = &gRealWorld;

// Shared by every InfoBox; Release frees a box's slot and ResetSlots frees them all.
bool gSlotUsed[InfoBox::kSlots] = {};

constexpr uint32_t kInfoColours[] = {0xFFFFFFFF, 0xFF40FF40, 0xFFFFFF40, 0xFFFF4040,
                                     0xFF4040FF};

uint32_t stepColour(int32_t step) {
  const int32_t n = static_cast<int32_t>(sizeof kInfoColours / sizeof kInfoColours[0]);
  // The double modulo wraps negative steps: a step of -1 gives ((-1 % 5) + 5) % 5 = 4, the last
  // colour.
  return kInfoColours[((step % n) + n) % n];
}

}  // namespace

void SetHudText(HudText* text) {
  gText = text ? text : &gRealText;
}
void SetMarkerWorld(MarkerWorld* world) {
  gWorld = world ? world : &gRealWorld;
}

// --- info boxes ---------------------------------------------------------------------

void InfoBox::ResetSlots() {
  std::fill(std::begin(gSlotUsed), std::end(gSlotUsed), false);
}

void InfoBox::Create(int32_t x, int32_t targetId, const char* name) {
  slot_ = 0;  // all taken: slot 0 is shared
  // Takes the first free slot.
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!gSlotUsed[i]) {
      gSlotUsed[i] = true;
      slot_ = i;
      break;
    }
  }
  imageIndex_ = slot_;
  x_ = x;
  target_ = targetId;
  // Names come from packets: the surface name keeps its size.
  char buffer[96];
  // The name is cut at 48 characters, so the longest result stays under 96 bytes; for example,
  // name "Alpha" and target 7 give "Alpha:7 GameClient\game\info".
  std::snprintf(buffer, sizeof buffer, "%.48s:%d %s", name ? name : "null", targetId,
                "GameClient\\game\\info");
  surface_ = buffer;
  // The slot's own texture of the 32 that the info sprite shows as frames.
  gText->Create(surface_.c_str(), "info1", imageIndex_);
  // A null name gives the label "null".
  SetLabel(name);
}

void InfoBox::SetLabel(const char* text) {
  label_ = text ? text : "null";
}

void InfoBox::Draw() {
  int32_t state = 0, value = 0;
  // A pod that is gone is not drawn, and its surface is left as it was.
  if (!gWorld->PodState(target_, &state, &value)) return;
  if (!gText->Begin(surface_.c_str())) return;
  // From 128 up nothing is printed: Begin has restored the bare picture, and End shows it empty.
  if (state < 128) {
    char line[160];
    // distance is in tens of feet, so 42 prints as "420 ft".
    std::snprintf(line, sizeof line, "%d0 ft", distance);
    // The distance line uses the colour one step after the label's colour.
    gText->Print(32, 15, stepColour(colourStep + 1), line);
    if (gWorld->DebugDisplay())
      std::snprintf(line, sizeof line, "%.100s : %d", label_.c_str(), value);
    else
      std::snprintf(line, sizeof line, "%.100s", label_.c_str());
    gText->Print(32, 4, stepColour(colourStep), line);
  }
  gText->End();
}

void InfoBox::Show() {
  gText->SetOpacity(surface_.c_str(), 255);
}

void InfoBox::Release() {
  // slot_ is -1 after a release, so a second Release does nothing.
  if (slot_ >= 0 && slot_ < kSlots) gSlotUsed[slot_] = false;
  if (slot_ >= 0) gText->Release(surface_.c_str());
  slot_ = -1;
}

// --- waypoint marker --------------------------------------------------------------

void WaypointMarker::Create() {
  gText->Create("waypoint", "wpoint.pcx", 0);
  // Starting at -1 makes the first RedrawWhenDue and Colour calls run whatever the distance is.
  lastDistance_ = drawnDistance_ = -1;
}

bool WaypointMarker::Draw() {
  if (!gText->Begin("waypoint")) return false;
  char line[32];
  std::snprintf(line, sizeof line, "%d0 ft", distance);
  gText->Print(16, 14, colour, line);
  // The bare distance number is printed below the feet line.
  std::snprintf(line, sizeof line, "%d", distance);
  gText->Print(16, 24, colour, line);
  gText->End();
  return true;
}

void WaypointMarker::Colour() {
  if (distance == lastDistance_) return;
  lastDistance_ = distance;
  // 64-bit arithmetic stops 16 * distance from overflowing: distance 3 gives 207, and 8 would give
  // 127, which is raised to 130; a negative distance is capped at 255 below.
  const int64_t c = std::max<int64_t>(255 - int64_t{16} * distance, 130);
  const uint32_t g = static_cast<uint32_t>(std::min<int64_t>(c, 255));
  // The same value goes in the red, green and blue bytes, giving an opaque grey.
  colour = 0xFF000000u | g << 16 | g << 8 | g;
}

bool WaypointMarker::RedrawWhenDue() {
  // drawnDistance_ changes only after a successful draw, so a failed draw is tried again on the
  // next call.
  if (distance == drawnDistance_) return false;
  Colour();
  if (!Draw()) return false;
  drawnDistance_ = distance;
  return true;
}

void WaypointMarker::Release() {
  gText->Release("waypoint");
  lastDistance_ = drawnDistance_ = -1;
  colour = 0;
}

WaypointMarker& PlayerWaypointMarker() {
  static WaypointMarker marker;
  return marker;
}

// --- target marker -----------------------------------------------------------------

namespace TargetMarker {
namespace {

struct State {
  int32_t held = -1;  // the target the marker frames
  int32_t colour = 0;
};
State gState;

bool gone(int32_t status) {
  // Any of the bits in 0xA0 of the status byte counts as gone.
  return (status & 0xA0) != 0;
}

}  // namespace

void Create() {
  // Clears both the held target and the corners.
  gState = State{};
  gMarker = MarkerState{};
}

int32_t Held() {
  return gState.held;
}
int32_t Colour() {
  return gState.colour;
}

static void updateMarker() {
  MarkerWorld& w = *gWorld;
  int32_t current = w.CurrentTarget();
  // The pod being viewed from is never framed.
  if (current != -1 && current == w.ViewedPod()) return;
  int32_t status = 0;
  // When the selection has been lost, a held target that is still known and not gone is selected
  // again; selecting can re-enter Update, so the current target is read again afterwards.
  if (current == -1 && gState.held != -1 && w.PlayerKnows(gState.held, &status) &&
      !gone(status)) {
    w.SetCurrentTarget(gState.held);
    current = w.CurrentTarget();
  }
  if (current == -1) return;
  // A target the player's pod does not know is deselected, but gState.held keeps it for the
  // reselection above.
  if (!w.PlayerKnows(current, &status)) {
    w.SetCurrentTarget(-1);
    return;
  }
  int32_t teamIndex = 0, type = 0, height = 0;
  WorldPoint point{0, 0, 0};
  if (!w.Object(current, &teamIndex, &type, &point, &height)) {
    // The object is gone: the marker lets go of it too, or the next update
    // would select it again and lose it again, frame after frame.
    gState.held = -1;
    w.SetCurrentTarget(-1);
    return;
  }
  // Only objects of other teams are dropped for the gone bits; the player's own team stays framed.
  if (teamIndex != w.PlayerTeamIndex() && gone(status)) {
    w.SetCurrentTarget(-1);
    return;
  }
  if (current != gState.held) {
    gState.held = current;
    // The colour is chosen only when the target changes: type 1 takes colour 4, and any other type
    // takes its team index.
    gState.colour = type == 1 ? 4 : teamIndex;
  }
  float x = 0, y = 0;
  // The height offset is added on y before projecting.
  const bool inFront = w.Project(WorldPoint{point.x, point.y + height, point.z}, &x, &y);
  // These defaults stand if ScreenSize writes nothing.
  int32_t width = 640, h = 480;
  w.ScreenSize(&width, &h);
  const float cx = std::clamp(x, 1.0f, static_cast<float>(width - 1));
  const float cy = std::clamp(y, 1.0f, static_cast<float>(h - 1));
  // For example, on a 640-wide screen x = 700 is clamped to 639, and the corners are marked off
  // screen.
  const bool off = !inFront || cx != x || cy != y;
  w.PlaceCorners(cx, cy, off, gState.colour);
}

void Update() {
  // Selecting a target updates the marker again; the outer update goes on
  // with whatever the selection left, so the two cannot call each other
  // round and round.
  static bool updating = false;
  if (updating) return;
  updating = true;
  updateMarker();
  updating = false;
}

void Draw() {
  const int32_t current = gWorld->CurrentTarget();
  // The same rule as updateMarker: no corners for the viewed pod.
  if (current >= 0 && current != gWorld->ViewedPod()) gWorld->DrawCorners();
}

void Step() {
  // The corners move only while some target is selected.
  if (gWorld->CurrentTarget() >= 0) gWorld->StepCorners();
}

}  // namespace TargetMarker
