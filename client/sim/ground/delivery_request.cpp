/*
 * Checks and sends on a pod's request for an item to be delivered. Pod::RequestDelivery reaches
 * the world only through the current DeliveryServices, either the defaults or those installed by
 * setDeliveryServices. It checks the pause, the pod, the inventory, and the flatness and tower
 * limits that the item's kind needs. It then sends the item to the server in multiplayer, installs
 * it directly on the player in AI point mode, or files a drop request. A failed check returns 0,
 * with a message and a sound only for the player.
 */
#include "client/sim/ground/delivery_request.h"

#include <algorithm>
#include <cstdint>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/type_codes.h"
#include "client/sim/ai_point_mode.h"
#include "client/sim/drop_requests.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/inventory.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/sim_state.h"
#include "client/sim/tower_list.h"
#include "client/util/call_probe.h"
#include "client/util/game_values.h"

bool DeliveryServices::Paused() {
  return gAppState.paused;
}
PhysicalObject* DeliveryServices::FindPod(int32_t id) {
  return ::FindPod(id);
}
bool DeliveryServices::PodCanAct(PhysicalObject* pod) {
  const Robot* robot = pod ? ::FindPod(pod->id) : nullptr;
  return robot && ::PodCanAct(*robot);
}
WorldPoint DeliveryServices::PlayerDropPosition() {
  // The point picked on the planner while a point-choosing menu is open,
  // else the point ahead of the player.
  WorldPoint drop{0, 0, 0};
  AppGetDropPosition(&drop.x, &drop.z);
  return drop;
}
int32_t DeliveryServices::InventoryCount(int32_t team, int32_t type) {
  // Without a mission inventory nothing limits the deliveries.
  const Inventory* inventory = TheInventory();
  return inventory ? inventory->Count(type, team, 0) : 1;
}
int32_t DeliveryServices::TowerCount(int32_t team) {
  return TowerList::CountForTeam(team);
}
bool DeliveryServices::TowerWithin(const WorldPoint& point, int32_t radius) {
  const float r = static_cast<float>(radius);
  // The radius is passed squared. A radius of 1000 is passed as 1,000,000.
  return TowerList::AnyWithin(point.x, point.z, r * r);
}
// The artifacts are the upgrades: the types whose descriptor row carries
// the upgrade flag.
bool DeliveryServices::IsArtifact(int32_t type) {
  TypeDesc desc;
  desc.Fill(type, 0, 0);
  return desc.upgrade != 0;
}
bool DeliveryServices::AiPointMode() {
  return AiPointGenerationMode();
}
void DeliveryServices::GiveItem(PhysicalObject* pod, int32_t type) {
  if (pod) InstallDefaultById(pod->id, type);
}
void DeliveryServices::SendRequestToServer(int32_t, const WorldPoint&) {
  probeObjectCall("Net::SendAction", nullptr);
}
void DeliveryServices::MakeDropRequest(int32_t type, int32_t team, int32_t podId,
                                       const WorldPoint& point) {
  DropRequests::CheckDropPoint(type, team, podId, point);
}

namespace {
DeliveryServices gUnlinkedServices;
// gServices is never null, because setDeliveryServices maps null back to this default. This lets
// RequestDelivery dereference it without a check.
DeliveryServices* gServices = &gUnlinkedServices;

enum class Check { Direct, Tower, Flat };

// The ground check each item kind needs.
Check checkFor(int32_t t) {
  // The tower range is tested before the switch, so every code inside it gets the tower check
  // whatever the switch lists.
  if (t >= E_TOWER && t <= E_SHIELDTOWER) return Check::Tower;
  switch (t) {
    case 2: case 3: case 7: case 8: case 9: case 10: case 11: case 13:
    case 16: case 17: case 18: case 230: case 231:
      return Check::Flat;
    default:
      return Check::Direct;
  }
}
}  // namespace

void setDeliveryServices(DeliveryServices* services) {
  gServices = services ? services : &gUnlinkedServices;
}
bool DeliveryServicesConnected() {
  return gServices != &gUnlinkedServices;
}

int32_t Pod::RequestDelivery(int32_t item, int32_t podId) {
  DeliveryServices& s = *gServices;
  if (s.Paused()) return 0;
  PhysicalObject* pod = s.FindPod(podId);
  if (!pod || !s.PodCanAct(pod)) return 0;
  const bool player = pod->isPlayer != 0;
  // Only the player hears why a request fails; computer pods fail silently.
  auto fail = [&](const char* text) {
    if (player) {
      GameMessage(text);
      clientServices().SfxPlay2D(80, 127);
    }
    return 0;
  };
  WorldPoint drop{0, 0, 0};
  if (player) {
    drop = s.PlayerDropPosition();
  } else {
    // A computer pod has no picked point, so its drop point is derived from its own position and
    // heading.
    PodPointAtAngle(pod->position, pod->heading, 0, 3000, 0, &drop.x, &drop.z);
  }
  const bool multiplayer = clientServices().Multiplayer();
  // In multiplayer the inventory is not consulted here.
  if (!multiplayer && s.InventoryCount(pod->team, item) <= 0) {
    return fail("Item not available for delivery.");
  }
  const Check check = checkFor(item);
  // The tower checks run only offline. In multiplayer a tower item gets no ground check at all
  // here, since it is not in the Flat branch either.
  if (check == Check::Tower && !multiplayer) {
    if (!HeightGrid::IsDropPointFlat(drop.x, drop.z)) return fail("Bad drop point.");
    if (s.TowerCount(pod->team) >= 32) return fail("No towers left.");
    // The product is taken in 64 bits and capped. A tower_spacing of 600,000,000 gives
    // 2,400,000,000, which is cut to INT32_MAX instead of wrapping negative.
    const int64_t radius = int64_t{4} * gValues.tower_spacing;
    if (s.TowerWithin(drop, static_cast<int32_t>(std::min<int64_t>(radius, INT32_MAX)))) {
      return fail("Bad drop point, too close to existing tower.");
    }
  } else if (check == Check::Flat && !HeightGrid::IsDropPointFlat(drop.x, drop.z)) {
    return fail("Bad drop point, uneven terrain.");
  }
  TypeDesc desc;
  const bool hasEntry = desc.Fill(item, 0, 0);
  // Artifacts are refused only in multiplayer. The artifact test comes before the entry test, so
  // its message is the one shown there.
  if (multiplayer && s.IsArtifact(item)) return fail("Cannot request artifacts.");
  if (!hasEntry) return fail("Invalid module request.");
  if (multiplayer) {
    s.SendRequestToServer(item, drop);
    return 1;
  }
  // For the player in AI point mode, a Direct-kind item is installed on the pod at once. Every
  // other accepted request becomes a drop request at the drop point with y set to 0.
  if (check == Check::Direct && player && s.AiPointMode()) {
    s.GiveItem(pod, item);
  } else {
    s.MakeDropRequest(item, pod->team, pod->id, WorldPoint{drop.x, 0, drop.z});
  }
  return 1;
}
