// Everything the simulation offers the client core, gathered from the
// modules that provide it.
#include "client/sim/sim_exports.h"

#include "client/core/seams/seam_check.h"
#include "client/core/seams/sim_seam.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/app_sim_entry.h"
#include "client/sim/awareness_link.h"
#include "client/sim/city_buildings_entry.h"
#include "client/sim/city_world_entry.h"
#include "client/sim/cockpit_overlay.h"
#include "client/sim/drop_requests.h"
#include "client/sim/glows.h"
#include "client/sim/ground/city_ground.h"
#include "client/sim/ground/delivery_request.h"
#include "client/sim/info_box.h"
#include "client/sim/inventory.h"
#include "client/sim/net_announce.h"
#include "client/sim/object_fx.h"
#include "client/sim/orbit_camera.h"
#include "client/sim/particle_system.h"
#include "client/sim/perf_stats.h"
#include "client/sim/pods/pod_exports.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/rail_follower.h"
#include "client/sim/ray_display.h"
#include "client/sim/render_assets.h"
#include "client/sim/skirmish_director.h"
#include "client/sim/threat.h"
#include "client/sim/weather.h"
#include "client/sim/world.h"

namespace {

// The target marker's three calls are kept in a constexpr table, so the table exists before any
// code runs and the exports table can point at it.
constexpr TargetMarkerExports kTargetMarker{&TargetMarker::Create, &TargetMarker::Step,
                                            &TargetMarker::Update};
constexpr RayDisplayExports kRayDisplay{&RayDisplay::Expire, &RayDisplay::Draw};

// Reached through the exports table. It installs the real render assets first, then hooks the
// cockpit markers, the glow projector and the particle drawer into the render pipe.
void connectRenderer() {
  InstallRenderAssets(true);
  CockpitOverlay::InstallMarkers();
  Glows::setProjector(&Glows::PipeProjector());
  ParticleSystem::setDrawer(&ParticleSystem::PipeDrawer);
}

// The simulation's own seams, which the AI and the network fill in.
const char* missingSeam() {
  // The seams are checked in a fixed order, and the name of the first one not filled in is
  // returned. A pod seam reports its own name, and nullptr means every seam is connected.
  if (const char* pods = MissingPodSeam()) return pods;
  if (!DeliveryServicesConnected()) return "delivery services";
  if (!NetAnnounceConnected()) return "world's network announcements";
  if (!AwarenessConnected()) return "awareness";
  // The units' AI core table is checked entry by entry through SeamCheck, which names whatever is
  // missing.
  if (const char* units = SeamCheck().Table("units' AI cores", &AICoreLink::unitCalls()).missing())
    return units;
  if (!RailPathLoaderSet()) return "rail paths";
  if (!RenderAssetsReal()) return "render assets";
  return nullptr;
}

}  // namespace

namespace SimLibrary {
const SimExports& Exports() {
  // This function-local static is built on the first call and keeps one address after that. The
  // entries are positional, so their order must match the field order of SimExports.
  static const SimExports table{
      &World::Exports(),
      &Pods::Exports(),
      &AppSimEntry::Exports(),
      &kTargetMarker,
      &kRayDisplay,
      &CityBuildingsEntry::Exports(),
      &CityWorldEntry::Exports(),
      &Weather::Exports(),
      &Glows::Exports(),
      &Threat::Exports(),
      &ScreenShake::Exports(),
      &DropRequests::Exports(),
      &InventoryEntry::Exports(),
      &SkirmishEntry::Exports(),
      &CityGround::Exports(),
      &OrbitCameraEntry::Exports(),
      &PerfStats::Exports(),
      &World::EffectSprite,
      &connectRenderer,
      &missingSeam,
  };
  // Callers get a reference to the static, so they can keep a pointer to it for the whole run.
  return table;
}
}  // namespace SimLibrary
