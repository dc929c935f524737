// The 3D client `direct`.
#include <string>

#include "client/ai/ai_tools_link.h"
#include "client/ai/nav_link.h"
#include "client/ai/pod_ai.h"
#include "client/ai/pvs_shots.h"
#include "client/ai/unit_ai_link.h"
#include "client/core/app_connect.h"
#include "client/core/city_link.h"
#include "client/core/glide_link.h"
#include "client/core/mission_script.h"
#include "client/core/net_link.h"
#include "client/core/perf_link.h"
#include "client/core/orbit_link.h"
#include "client/core/settings.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/win_main.h"
#include "client/net/game_link.h"
#include "client/net/pod_senders.h"
#include "client/hud/hud_panels.h"
#include "client/hud_link/panel_link.h"
#include "client/core/direct_settings.h"
#include "client/render/screen_burst.h"
#include "client/script/vrl_script.h"
#include "client/sim/app_sim_link.h"
#include "client/sim/city_world_link.h"
#include "client/sim/drop_requests.h"
#include "client/sim/glows.h"
#include "client/sim/feedback_link.h"
#include "client/sim/ground/city_ground.h"
#include "client/sim/inventory.h"
#include "client/sim/perf_stats.h"
#include "client/sim/orbit_link.h"
#include "client/sim/pods/pod_entry_points.h"
#include "client/sim/render_assets.h"
#include "client/sim/skirmish_director.h"
#include "client/sim/threat.h"
#include "client/sim/weather.h"
#include "client/sim/object_fx.h"
#include "client/sim/world.h"
#include "platform/glide/glide.h"
#include "platform/os/process.h"
#include "platform/os/system.h"

int main(int argc, char** argv) {
  // Arguments with blanks come back quoted, as the front end passed them.
  const std::string commandLine = platform::commandLineTail(argc, argv);
  InstallWorld(&World::EntryPoints());
  InstallMissionScript(&CreateVRLScript);
  InstallGround(&CityGround::EntryPoints());
  InstallNav(&NavGraphLink::EntryPoints());
  InstallAiTools(&AiToolsEntry::EntryPoints());
  InstallCityVisibility(&CityVisibilityEntry::EntryPoints());
  InstallCityWorld(&CityWorldEntry::EntryPoints());
  Pvs::SetShotRenderer(PvsShots::Installed());
  InstallPods(&Pods::EntryPoints());
  InstallNet(&net::EntryPoints());
  net::InstallPodSenders();
  InstallThreats(&Threat::EntryPoints());
  InstallDropRequests(&DropRequests::EntryPoints());
  InstallGlows(&Glows::EntryPoints());
  InstallFeedback(&FeedbackLink::EntryPoints());
  InstallOrbit(&OrbitLink::EntryPoints());
  InstallInventory(&InventoryEntry::EntryPoints());
  InstallSkirmish(&SkirmishEntry::EntryPoints());
  InstallWeather(&Weather::EntryPoints());
  InstallScreenEffect(&ScreenShake::EntryPoints());
  InstallAppSim(&AppSimLink::Calls());
  InstallPerfCounters(&PerfStats::CounterCalls());
  PodAi::Install();
  UnitAiLink::Install();
  FeedbackLink::InstallCockpitMarkers();
  FeedbackLink::InstallCityMarks();
  InstallHud(&Hud::EntryPoints());
  PanelLink::Install();
  InstallRenderAssets(true);
  ScreenBurst::SetEffectSprites(&World::EffectSprite);
  // Applying the settings reaches the renderer's chipset and filter.
  SetSettingsRenderer(&DirectSettingsRenderer());
  // The Glide path: the back end, and the libraries it may find.
  InstallGlide(&GlideBackEndEntryPoints());
  platform::glide::registerGlideLibraries();
  const int result = WinMain(nullptr, nullptr, commandLine.c_str(), 1);
  platform::exitProcess(result);
}
