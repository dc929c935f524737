/*
 * Sets up the front end's application object on top of GameApp: an 800x600, 16-bit display, a
 * client directory that defaults to the working directory, the front end's own command-line
 * options, and the data libraries registered with SLAPI. Init must run SLAPI::Init and
 * LogLibraries before GameApp::Init, then asks the root ScreenSwitcher for the first screen.
 * FrontEndMain builds the one object, runs GameApp::Main on it and destroys it, so the destructor
 * stops sound and shuts SLAPI down before FrontEndMain returns.
 */
#include "frontend/screens/front_end_app_least.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "client/util/debug_log.h"
#include "client/util/least_layer.h"
#include "client/util/slapi.h"
#include "frontend/screens/screen_switcher_least.h"
#include "platform/os/path.h"

namespace {

// True when name matches either spelling, ignoring case, so "/ni" and "/NOINTERSTISHAL" both match
// the first option.
bool isOption(const char* name, const char* shortName, const char* longName) {
  return platform::equalsIgnoreCase(name, shortName) || platform::equalsIgnoreCase(name, longName);
}

}  // namespace

FrontEndApp::FrontEndApp() : GameApp("Vorantis II") {
  width = 800;
  height = 600;
  bitsPerPixel = 16;
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and that path goes to
  // FatalError.
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) FatalError("Unable to get current directory");
  clientDirectory = cwd.string();
}

FrontEndApp::~FrontEndApp() {
  StopSound();
  SLAPI::Shutdown();
}

// /GP and /GE need a value: without one they fall through to GameApp's handling, as every unknown
// option does.
void FrontEndApp::HandleOption(const char* name, const char* value) {
  if (isOption(name, "/NI", "/NOINTERSTISHAL")) {
    skipIntro = 1;
  } else if (isOption(name, "/NS", "/NOSOUND")) {
    soundAllowed = 0;
  } else if (value && isOption(name, "/GP", "/GAMEPATH")) {
    clientDirectory = value;
  } else if (value && isOption(name, "/GE", "/GAMEEXE")) {
    clientProgram = value;
  } else {
    GameApp::HandleOption(name, value);
  }
}

// Libraries FindDataFile cannot find are skipped and negative handles are not kept, so
// libraryHandles may hold fewer than six entries.
void FrontEndApp::LogLibraries() {
  libraryHandles.clear();
  for (const char* name :
       {"fonts.slb", "over.slb", "over2.slb", "vropt.slb", "overmusic.slb", "missions.slb"}) {
    const std::string path = FindDataFile(name);
    if (path.empty()) continue;
    const int32_t handle = SLAPI::LogLib(path);
    if (handle >= 0) libraryHandles.push_back(handle);
  }
  soundAvailable = 0;
}

void FrontEndApp::Init() {
  SetDataRoot("Vorantis2");
  SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
  LogLibraries();
  SLAPI::LogCurrentDirectory();
  GameApp::Init();
  leastLayerCall("EnumerateDisplays", 1);
  if (soundAllowed) StartSound();
  // The root is cast to ScreenSwitcher because CreateRootGadget makes one; /NI starts on screen 8
  // instead of screen 1.
  if (auto* switcher = static_cast<ScreenSwitcher*>(root)) {
    switcher->GoToScreen(skipIntro ? 8 : 1);
  }
}

void FrontEndApp::Update(uint32_t elapsedMs) {
  GameApp::Update(elapsedMs);
  FlushDestroyedGadgets();
}

Gadget* FrontEndApp::CreateRootGadget() {
  return new ScreenSwitcher(width, height);
}

namespace {
// Built before the entry runs and gone at exit, as one application object.
std::unique_ptr<FrontEndApp> gFrontEnd;
}  // namespace

int FrontEndMain(int argc, char** argv) {
  gFrontEnd = std::make_unique<FrontEndApp>();
  gFrontEnd->windowed = 0;
  const int result = GameApp::Main(*gFrontEnd, argc, argv);
  // Resetting here runs the destructor, with StopSound and SLAPI::Shutdown, before FrontEndMain
  // returns.
  gFrontEnd.reset();
  return result;
}
