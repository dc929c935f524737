/*
 * Runs the client's start-up and teardown and keeps its clocks. GameLoadData installs the services
 * and hooks that the lower modules call back through, logs the data libraries and loads the
 * configuration. GameStart loads that data first if needed, reads the command line into gGame,
 * starts the mission or skirmish script in single player, starts the modules and loads the city.
 * GameShutdown stops all of this once. The tick counters move by GameTick on the timer's thread or
 * by AddGameTicks, and resetGame returns every piece of this state to its start.
 */
#include "client/core/game.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/audio.h"
#include "client/core/city_link.h"
#include "client/core/client_services.h"
#include "client/core/command_line.h"
#include "client/core/console.h"
#include "client/core/game_message.h"
#include "client/core/hud_flash.h"
#include "client/core/id_registry.h"
#include "client/core/input.h"
#include "client/core/message_system.h"
#include "client/core/render_services.h"
#include "client/core/seams/net_seam.h"
#include "client/core/seams/script_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/shutdown.h"
#include "client/core/system_services.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/render_fatal.h"
#include "client/render/sin_cos_tables.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/slapi.h"

// resetGame replaces the whole struct with its defaults.
GameState gGame;

namespace {

constexpr const char* kSource = "GameClient\\game\\game";

// Both counters advance on the timer's thread and are read on the main
// thread: atomics, so that neither side sees a torn or stale value.
std::atomic<uint32_t> gGameTicks{0};
std::atomic<uint32_t> gSecondTicks{0};
// Moves only through AdvanceSimulationTime, 4 a call, and goes back to 0 in resetGame.
uint32_t gSimulationTime = 0;

// Owns the single-player mission script; gGame.script is a raw pointer into it. resetGame clears
// gGame, and so that pointer, before freeing the script.
std::unique_ptr<MissionScript> gScript;

// The services the core's lower modules reach the start-up module through.
class GameServices : public ClientServices {
 public:
  // Passes no rate pointer, so only the count comes back.
  uint32_t GameTicks() override { return GetGameTicks(nullptr); }
  bool Multiplayer() override { return gGame.multiplayer; }
  int32_t CityNumber() override { return gGame.city; }
  const char* PlayerName() override { return gGame.loginKey; }
  bool MenuOpen() override { return gAppState.menuOpen; }
  void ConsoleCommand(const char* line, bool privileged) override {
    ::ConsoleCommand(line, privileged);
  }
  void HudPanelPoint(int32_t anchor, int32_t x, int32_t y, int32_t* outX,
                     int32_t* outY) override {
    ::HudPanelPoint(anchor, x, y, outX, outY);
  }
  void ToggleTeamPodModel() override { PodLink::ToggleTeamModel(); }
  // A HUD picture is its texture's index, kept by name for the run.
  const void* TextureDbFind(const char* name) override {
    // A null name and a name TextureDb cannot find both return null, which DrawScreenQuad then
    // skips.
    if (!name) return nullptr;
    bool found = false;
    const int32_t index = TextureDb::Find(name, nullptr, nullptr, nullptr, &found);
    if (!found) return nullptr;
    // std::map never moves its elements on insertion, so the returned pointer stays valid for the
    // map's life; finding the same name again refreshes and returns the same slot.
    int32_t& kept = hudTextures_[name];
    kept = index;
    return &kept;
  }
  void DrawScreenQuad(const void* image, int32_t x, int32_t y, int32_t, int32_t,
                      uint32_t colour) override {
    // The image is the int32_t slot from TextureDbFind; width and height are ignored and the quad
    // is placed by x and y alone.
    if (image) {
      RenderPipe::DrawScreenQuad(*static_cast<const int32_t*>(image), static_cast<float>(x),
                                 static_cast<float>(y), colour);
    }
  }

 private:
  std::map<std::string, int32_t> hudTextures_;
  // Private here but still callable through a ClientServices reference, since access is checked on
  // the static type.
  int32_t PodTicksSincePacket(int32_t podId) override { return PodLink::TicksSincePacket(podId); }
  void PerfStatsCountKill(int32_t victimId, int32_t killerId) override {
    PerfLink::CountKill(victimId, killerId);
  }
  void PerfStatsCountDamage(int32_t victimId, int32_t attackerId, int32_t kind,
                            int32_t amount) override {
    PerfLink::CountDamage(victimId, attackerId, kind, amount);
  }
};
GameServices gServices;

// Reports through ShutdownGame with this file's source tag and the caller's line.
void fatal(const char* shortText, const char* detail, int line) {
  ShutdownGame(shortText, detail, kSource, line);
}

// A null text becomes empty; snprintf truncates to size - 1 characters and always terminates when
// size is above zero.
void copyText(char* target, size_t size, const char* text) {
  std::snprintf(target, size, "%s", text ? text : "");
}

struct CityName {
  int32_t city;
  const char* name;
};
// Searched linearly by CityDisplayName: the first match wins, several numbers share a name, and
// unlisted numbers get a generated name.
constexpr CityName kCityNames[] = {
    {1, "Pipetown"},
    {2, "Golos"},
    {3, "Canyon"},
    {5, "Volcano"},
    {6, "Disciple Base"},
    {7, "Shield Generator"},
    {8, "Munitions Depot"},
    {9, "Triplatinum Mine"},
    {11, "Knights Base"},
    {12, "Liberator Empty"},
    {13, "Liberator Base"},
    {14, "Jungle"},
    {15, "Shield Generator"},
    {16, "Shield Generator"},
    {17, "Shield Generator"},
    {18, "Alliance Base"},
    {19, "Fjorme"},
    {20, "Jungle Crash Site"},
    {21, "Knight Weapon Factory"},
    {23, "Geslo"},
};

}  // namespace

uint32_t GetGameTicks(int32_t* rate) {
  // The rate is fixed at 120. The relaxed load gives a whole value but no ordering against other
  // memory.
  if (rate) *rate = 120;
  return gGameTicks.load(std::memory_order_relaxed);
}

uint32_t GetSecondTicks() {
  return gSecondTicks.load(std::memory_order_relaxed);
}

void GameTick() {
  gGameTicks.fetch_add(1, std::memory_order_relaxed);
  gSecondTicks.fetch_add(1, std::memory_order_relaxed);
}

void AddGameTicks(uint32_t ticks) {
  gGameTicks.fetch_add(ticks, std::memory_order_relaxed);
  gSecondTicks.fetch_add(ticks, std::memory_order_relaxed);
}

uint32_t SimulationTime() {
  return gSimulationTime;
}

void AdvanceSimulationTime() {
  gSimulationTime += 4;
}

// Tries the name as given first. Only on failure does it build a path from the cdrom command-line
// value, adding a backslash if absent: cdrom D: and GAME.SLB give D:\GAME.SLB. A missing or empty
// cdrom value leaves the first failure standing.
bool LogLibrary(const char* name) {
  if (!name) return false;
  if (SLAPI::LogLib(name) >= 0) return true;
  const char* cdrom = GetCommandLineValue(kCmdCdrom, nullptr);
  if (!cdrom || !cdrom[0]) return false;
  std::string path = cdrom;
  if (path.back() != '\\') path += '\\';
  path += name;
  return SLAPI::LogLib(path) >= 0;
}

// City 4 is not listed, so it gives CITY4. The size is cast to size_t, so it must be positive.
const char* CityDisplayName(int32_t city, char* buffer, int32_t size) {
  for (const CityName& entry : kCityNames) {
    if (entry.city == city) {
      std::snprintf(buffer, static_cast<size_t>(size), "%s", entry.name);
      return buffer;
    }
  }
  std::snprintf(buffer, static_cast<size_t>(size), "CITY%d", city);
  return buffer;
}

// Called after game.cfg and the second command-line parse, so these values start each game at zero
// whatever those set.
void ResetPerGameSettings() {
  gBayWatch = 0;
  gDropBlack = 0;
  gDropRed = 0;
  gDropGreen = 0;
  gDropBlue = 0;
  gDropBlackA = 0;
  gDropRedA = 0;
  gDropGreenA = 0;
  gDropBlueA = 0;
  gSingleFile = 0;
  gConsole.easter = 0;
}

void GameLoadData(const char* commandLine) {
  // The services and the fatal hook come first, so anything below that fails or calls back through
  // clientServices finds them.
  setClientServices(&gServices);
  SetRenderFatal(ShutdownGame);
  TextureDbHost textureHost;
  textureHost.hiresTextures = [] { return gHiresTextures; };
  textureHost.cityNumber = [] { return gGame.city; };
  textureHost.message = [](const char* text) { GameMessage(text); };
  TextureDb::SetHost(textureHost);

  RemoveFile("GamesOut.cfg");
  // This first parse makes the cdrom value available to LogLibrary before any library is logged.
  ParseCommandLine(commandLine);

  SLAPI::Init(20, 1);
  SLAPI::LogCurrentDirectory();

  // SOUNDS, GAME, ART and LORES are required. HIRES is optional and its result is kept, because
  // without it hires textures are forced off at the end.
  if (!LogLibrary("SOUNDS.SLB")) fatal("Missing SOUNDS.SLB", "Failed to log sounds.slb", __LINE__);
  if (!LogLibrary("GAME.SLB")) fatal("Missing GAME.SLB", "Failed to log game.slb", __LINE__);
  if (!LogLibrary("ART.SLB")) fatal("Missing ART.SLB", "Failed to log art.slb", __LINE__);
  if (!LogLibrary("LORES.SLB")) fatal("Missing LORES.SLB", "Failed to load lores.slb", __LINE__);
  gGame.hiresLogged = LogLibrary("HIRES.SLB");

  int32_t multiplayer = 0;
  GetCommandLineValue(kCmdMultiplayer, &multiplayer);
  const char* valuesFile = nullptr;
  // Multiplayer needs MULTIP.SLB and reads mpvalues.cmp; single player logs MISSIONS.SLB if
  // present and reads values.cmp.
  if (multiplayer) {
    gGame.multiplayer = true;
    if (!LogLibrary("MULTIP.SLB"))
      fatal("Missing MULTIP.SLB", "Failed to log multip.slb", __LINE__);
    valuesFile = "mpvalues.cmp";
  } else {
    gGame.multiplayer = false;
    LogLibrary("MISSIONS.SLB");
    valuesFile = "values.cmp";
  }

  int32_t size = 0;
  // Opened only to prove the values file exists; LoadConfigValues does the loading below.
  SLAPI::SlFilePtr values = SLAPI::FOPEN(valuesFile, &size, true);
  if (!values) {
    fatal("Missing config file.", "Failed to locate values configuation file.", __LINE__);
  } else {
    SLAPI::FCLOSE(values);
  }

  LoadSettingsAndApply(true);

  // A load failure and values that fail GameValuesValid are both fatal.
  if (!LoadConfigValues(true, gGame.multiplayer) || !GameValuesValid(gValues))
    fatal("Invalid config file.", "Failed to load configuration file.", __LINE__);

  RunConsoleScript("game.cfg");
  // Parsed again so that the command line is applied after game.cfg's commands.
  ParseCommandLine(commandLine);
  ResetPerGameSettings();
  SinCosTables::Build();
  // Done last so that neither game.cfg nor the command line can leave hires textures on without
  // HIRES.SLB.
  if (!gGame.hiresLogged) gHiresTextures = 0;
  gGame.dataLoaded = true;
}

void GameStart(const char* commandLine) {
  // Loads the data itself when GameLoadData has not run.
  if (!gGame.dataLoaded) GameLoadData(commandLine);
  gGame.scriptLibraryLogged = 0;

  GetCommandLineValue(kCmdCity, &gGame.city);
  GetCommandLineValue(kCmdPort, &gGame.port);
  GetCommandLineValue(kCmdTeam, &gGame.team);
  GetCommandLineValue(kCmdBeta, &gGame.beta);
  copyText(gGame.host, sizeof gGame.host, GetCommandLineValue(kCmdHost, nullptr));
  copyText(gGame.loginKey, sizeof gGame.loginKey, GetCommandLineValue(kCmdKey, nullptr));
  const char* script = GetCommandLineValue(kCmdScript, nullptr);

  // The script name default selects CITY and logs no library. scriptLibraryLogged then stays 0, so
  // the command-line city is kept below.
  if (script && std::strcmp(script, "default") == 0) {
    copyText(gGame.scriptName, sizeof gGame.scriptName, "CITY");
  } else {
    copyText(gGame.scriptName, sizeof gGame.scriptName, script);
    const std::string library = std::string(gGame.scriptName) + ".slb";
    if (!LogLibrary(library.c_str())) {
      // Composed without a fixed buffer: the command line can be any length.
      const std::string detail = std::string("Failed to log script library for ") +
                                 gGame.scriptName + ": command line was '" +
                                 (commandLine ? commandLine : "") + "'";
      fatal(nullptr, detail.c_str(), __LINE__);
    }
    gGame.scriptLibraryLogged = 1;
  }

  int32_t skirmish = 0;
  GetCommandLineValue(kCmdSkirmish, &skirmish);
  // Skirmish replaces the script name after any library was logged, so the .VRX checked below is
  // SKIRMISH.VRX, and its city and team override the script's.
  if (skirmish) {
    gGame.skirmish = 1;
    SkirmishLink::Create();
    if (!SkirmishLink::LoadConfig()) fatal(nullptr, "Failed to load skirmish.cfg", __LINE__);
    copyText(gGame.scriptName, sizeof gGame.scriptName, "SKIRMISH");
  }

  StartAudio3D(1, gDirectSound == 0, true, false);

  GetCommandLineValue(kCmdNoTimer, &gGame.useTimer);
  // useTimer starts at 1, and the timer starts only if it is still 1 after the notimer value is
  // read.
  if (gGame.useTimer == 1) StartTimer();

  SetTypeFlags(gGame.multiplayer);
  TextureDb::Init();
  StartGameModules();

  // The .VRX file is opened only to check that it exists. The team always comes from the started
  // script, and the city only when a script library was logged.
  if (!gGame.multiplayer) {
    const std::string scriptFile = std::string(gGame.scriptName) + ".VRX";
    int32_t size = 0;
    SLAPI::SlFilePtr file = SLAPI::FOPEN(scriptFile, &size);
    if (!file) fatal(nullptr, "Unable to locate script.\n", __LINE__);
    SLAPI::FCLOSE(file);
    gScript = ScriptLink::CreateMissionScript();
    gGame.script = gScript.get();
    if (gScript->Start(gGame.scriptName) == 0) fatal(nullptr, "Failed to load script.", __LINE__);
    gGame.team = gScript->Team();
    if (gGame.scriptLibraryLogged) gGame.city = gScript->City();
    if (gGame.skirmish) {
      gGame.city = SkirmishLink::CityNumber();
      gGame.team = SkirmishLink::PlayerTeam();
    }
  } else {
    gBigHead = 0;
  }

  // Done after the script and skirmish may have changed gGame.city.
  CityDisplayName(gGame.city, gGame.cityName, sizeof gGame.cityName);

  // City libraries are optional: for the default city 7 it tries CITY7.SLB and CITY7HD.SLB,
  // ignoring failures, then loads the art under CITY7.
  char name[32];
  std::snprintf(name, sizeof name, "CITY%d.SLB", gGame.city);
  LogLibrary(name);
  std::snprintf(name, sizeof name, "CITY%dHD.SLB", gGame.city);
  LogLibrary(name);
  std::snprintf(name, sizeof name, "CITY%d", gGame.city);
  AppLoadCity(name);

  // Input takes the window kept in gGame; SystemKeysOff is undone by SystemKeysOn in GameShutdown.
  Input::Init(gGame.window, true, true);
  ConsoleEnable();
  SystemKeysOff();
}

// The DebugPrint after each step marks in the log how far start-up got.
void StartGameModules() {
  MessageSystem::Init();
  DebugPrint("Message start\n");
  TimedMessages::Init();
  DebugPrint("TEVENT start\n");
  IdRegistry::Init();
  DebugPrint("ID start\n");
  // Before the mission script starts: its start event may already light
  // the HUD or raise a help card.
  HudFlash::Init();
  RenderPipe::SetDetailMapSource(&gDetailMap);
  RenderPipe::Init();
  DebugPrint("Render start\n");
  GroundHashLink::Reset();
  DebugPrint("Collide start\n");
  HeightGridLink::Reset();
  DebugPrint("Ground start\n");
}

// Stops roughly in the reverse of StartGameModules' order, after closing the texture usage log.
void StopGameModules() {
  TextureDb::CloseUsageLog();
  HeightGridLink::Free();
  GroundHashLink::Free();
  RenderPipe::Shutdown();
  HudFlash::Shutdown();
  IdRegistry::Shutdown();
  MessageSystem::Shutdown();
}

// Always returns 1. Marks the frame state as loading, records the city name in gAppState and picks
// the logo by game mode.
int32_t AppLoadCity(const char* cityName) {
  CityLink::LoadArt(cityName);
  ScreenImage::Load("logo", gGame.multiplayer ? "logo2" : "logo1");
  gAppState.frameState = kFrameLoading;
  copyText(gAppState.cityName, sizeof gAppState.cityName, cityName);
  return 1;
}

int32_t SkirmishStart() {
  return SkirmishLink::Setup();
}

void GameShutdown() {
  // The flag is set before any work, so a second or re-entered call returns at once.
  if (gGame.shutDown) return;
  gGame.shutDown = true;
  ProfilerShutdown();
  SavePlayerConfig();
  LogTimeStamp();
  AppReleasePanels();
  // The network and its session log exist only in multiplayer.
  if (gGame.multiplayer) {
    NetLink::CommShutdown();
    NetLink::CloseSessionLog();
  }
  StopAudio();
  // The timer stops before StopGameModules, so ticks stop before the modules go.
  StopTimer();
  StopGameModules();
  SinCosTables::Free();
  SLAPI::UnlogAll();
  SystemKeysOn();
  Input::Shutdown();
}

void resetGame() {
  // The timer stops before the counters its thread advances are zeroed.
  StopTimer();
  gGame = GameState{};
  gGameTicks = 0;
  gSecondTicks = 0;
  gSimulationTime = 0;
  gScript.reset();
  setClientServices(nullptr);
}
