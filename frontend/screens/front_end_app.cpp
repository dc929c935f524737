/*
 * The application object. It owns the ScreenSwitcher root, the data libraries, the sound settings
 * and the cursor, and it starts the game client. Init logs the libraries, starts the display and
 * sound, applies game.cfg and goes to the first screen. LaunchScript and LaunchSkirmish build the
 * client's arguments and fade the music. StartClient hands these to StartProcess, which
 * deactivates the application, destroys the screens and schedules the start 500 ms later. Update
 * starts the process when that time comes and reactivates the application once IsClientRunning
 * reports the client ended.
 */
#include "frontend/screens/front_end_app.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/primitives.h"
#include "frontend/options/display_devices.h"
#include "frontend/options/game_config.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gfx_facade.h"
#include "platform/os/file.h"
#include "platform/os/message_box.h"
#include "platform/os/path.h"
#include "platform/os/process.h"

namespace {

// Set by the constructor; the destructor clears it only while it still points at that instance.
FrontEndApp* gFrontEndApp = nullptr;

bool isOption(const char* name, const char* shortName, const char* longName) {
  return platform::equalsIgnoreCase(name, shortName) || platform::equalsIgnoreCase(name, longName);
}

// The client splits its command line at these and keeps words of at most
// 79 characters; a disc path that breaks either rule cannot be passed.
bool fitsClientWord(const std::string& word) {
  // A folder whose name has a space, tab, comma, semicolon or bracket is rejected, as is one
  // longer than 79 characters.
  return word.size() <= 79 && word.find_first_of(" \t,;[]") == std::string::npos;
}

}  // namespace

FrontEndApp* GetFrontEnd() {
  return gFrontEndApp;
}

// The client directory defaults to the current folder; failing to read it is fatal.
FrontEndApp::FrontEndApp() : GameApp("Vorantis II") {
  width = 800;
  height = 600;
  bitsPerPixel = 16;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) FatalError("Unable to get current directory");
  clientDirectory = cwd.string();
  processLayer = MakeSystemProcessLayer();
  gFrontEndApp = this;
}

FrontEndApp::~FrontEndApp() {
  StopSound();
  delete cursorBitmap;
  delete dragBitmap;
  cursorBitmap = dragBitmap = nullptr;
  if (gFrontEndApp == this) gFrontEndApp = nullptr;
}

ScreenSwitcher* FrontEndApp::Switcher() const {
  // The root is used as a switcher only when it reports that class; callers must handle null.
  if (!root || !root->IsA(ScreenSwitcher::kClassName)) return nullptr;
  return static_cast<ScreenSwitcher*>(root);
}

void FrontEndApp::HandleOption(const char* name, const char* value) {
  if (isOption(name, "/NI", "/NOINTERSTISHAL")) {
    skipIntro = 1;
  } else if (isOption(name, "/NS", "/NOSOUND")) {
    SetSoundAllowed(false);
  } else if (value && isOption(name, "/GP", "/GAMEPATH")) {
    clientDirectory = value;
  } else if (value && isOption(name, "/GE", "/GAMEEXE")) {
    clientProgram = value;
  } else {
    GameApp::HandleOption(name, value);
  }
}

void FrontEndApp::HandleFileName(const char* text) {
  GameApp::HandleFileName(text);
}

void FrontEndApp::LogLibraries() {
  // Does nothing unless the libraries are marked unlogged, so repeated calls don't log twice.
  if (!librariesUnlogged) return;
  libraryHandles.clear();
  struct Library {
    const char* file;
    const char* failure;  // null: optional, decides whether music is available
  };
  static constexpr Library kLibraries[] = {
      {"fonts.slb", "Unable to log 'FONTS.SLB' library."},
      {"over.slb", "Unable to log 'OVER.SLB' library."},
      {"over2.slb", "Unable to log 'OVER2.SLB' library."},
      {"vropt.slb", "Unable to log 'VROPT.SLB' library."},
      {"overmusic.slb", nullptr},
      {"missions.slb", "Unable to log 'MISSIONS.SLB' library."},
  };
  for (const Library& lib : kLibraries) {
    const std::string path = FindDataFile(lib.file);
    const int32_t handle = path.empty() ? -1 : SLAPI::LogLib(path);
    if (!lib.failure) {
      // The optional music library sets sound availability; a missing required library is fatal.
      SetSoundAvailable(handle >= 0);
    } else if (handle < 0) {
      FatalError("%s", lib.failure);
    }
    if (handle >= 0) libraryHandles.push_back(handle);
  }
  librariesUnlogged = 0;
}

void FrontEndApp::UnlogLibraries() {
  for (int32_t handle : libraryHandles) {
    // Any failure is fatal; afterwards the flag lets LogLibraries log them all again.
    if (!SLAPI::UnlogLib(handle)) FatalError("Error unloging library.");
  }
  librariesUnlogged = 1;
}

void FrontEndApp::Init() {
  SetDataRoot("Vorantis2");
  SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
  librariesUnlogged = 1;
  LogLibraries();
  SLAPI::LogCurrentDirectory();
  // The display's first start shows no screen: the one chosen below comes
  // first (a video opened here would be closed unseen).
  initialising = true;
  GameApp::Init();
  initialising = false;
  char message[256] = {};
  if (!EnumerateDisplays(message)) platform::messageBox(message, "Direct3d device.");
  SetCursorBitmap("DefCursor.bmp");
  // What the campaign's containers and screens tell the player.
  SetCampaignMessageHook([](const char* text) { ShowMessageBox(text, 0); });
  StartSound();
  // Both are switched on before game.cfg is read, so a missing key leaves that sound on; sound is
  // started again if either stays on.
  SetSoundEffectsEnabled(true);
  SetMusicEnabled(true);
  ReadGameCfg(true);
  if (SoundEffectsEnabled() || IsMusicEnabled()) StartSound();
  for (const char* track : {"Prelude.wav", "WithinTheCity.wav", "Ready.wav", "syrensfate.wav"})
    AddMusicTrack(track);
  SetSpecialTrackCount(2);
  AddMusicTrack("Jeb.wav");
  AddMusicTrack("Bloop.wav");
  int32_t first = 1;
  // With the intro skipped, music starts at once and the first screen is 8 instead of 1.
  if (skipIntro) {
    PlayMusicTrack(-1, true);
    first = 8;
  }
  if (ScreenSwitcher* s = Switcher()) s->GoToScreen(first);
}

GameCfgLine ParseGameCfgLine(char* line) {
  GameCfgLine out;
  char* save = nullptr;
  // strtok_r writes into the line. A blank line, or a key with no value, returns the default
  // result.
  const char* key = strtok_r(line, " \t\r\n", &save);
  if (!key) return out;
  const char* value = strtok_r(nullptr, " \t\r\n", &save);
  if (!value) return out;
  const long number = std::strtol(value, nullptr, 10);
  // A non-number reads as 0; the value is clamped to the int32 range. An unknown key keeps the
  // default key but still carries the value.
  out.value = int32_t(std::clamp<long>(number, INT32_MIN, INT32_MAX));
  static constexpr std::pair<const char*, GameCfgLine::Key> kKeys[] = {
      {"DIRECT3D", GameCfgLine::Direct3D},        {"FULLSCREEN", GameCfgLine::FullScreen},
      {"MUSICON", GameCfgLine::MusicOn},          {"MUSICVOLUME", GameCfgLine::MusicVolume},
      {"SOUNDEFFECTSON", GameCfgLine::EffectsOn}, {"SOUNDEFFECTSVOLUME", GameCfgLine::EffectsVolume},
  };
  for (const auto& [name, k] : kKeys) {
    if (platform::equalsIgnoreCase(key, name)) out.key = k;
  }
  return out;
}

void FrontEndApp::ReadGameCfg(bool applySound) {
  platform::File file = platform::File::open("game.cfg", "r");
  // Without the file, nothing changes.
  if (!file) return;
  std::string words;
  char line[256];
  while (file.gets(line, sizeof line)) {
    const GameCfgLine entry = ParseGameCfgLine(line);
    const bool flag = entry.value != 0;
    switch (entry.key) {
      case GameCfgLine::Direct3D:
        // A zero turns into a display word: "DIRECT3D 0" and "FULLSCREEN 0" give "GLIDE WINDOW"
        // once the trailing space is removed.
        if (!flag) words += "GLIDE ";
        break;
      case GameCfgLine::FullScreen:
        if (!flag) words += "WINDOW ";
        break;
      case GameCfgLine::MusicOn:
        if (applySound) SetMusicEnabled(flag);
        break;
      case GameCfgLine::MusicVolume:
        if (applySound) SetMusicVolume(ClampVolume(entry.value));
        break;
      case GameCfgLine::EffectsOn:
        if (applySound) SetSoundEffectsEnabled(flag);
        break;
      case GameCfgLine::EffectsVolume:
        if (applySound) SetSoundEffectsVolume(ClampVolume(entry.value));
        break;
      case GameCfgLine::None: break;
    }
  }
  if (!words.empty()) {
    words.pop_back();
    displayOptions = words;
    hasDisplayOptions = true;
  }
}

std::string ClientArguments(const char* script, const char* displayOptions,
                            const std::string& disc) {
  // Example: script "m1", options "WINDOW" and disc "C:\data" give "script m1 WINDOW cdrom
  // C:\data"; a null script gives "skirmish".
  std::string out = script ? std::string("script ") + script : std::string("skirmish");
  if (displayOptions) out += std::string(" ") + displayOptions;
  if (!disc.empty()) out += " cdrom " + disc;
  return out;
}

std::string DiscPath() {
  // The disc path is the folder of overmusic.slb up to the last backslash; it is empty if the file
  // is not found or has no backslash.
  const std::string found = FindDataFile("overmusic.slb");
  const size_t slash = found.rfind('\\');
  if (slash == std::string::npos) return {};
  std::string disc = found.substr(0, slash);
  if (!fitsClientWord(disc)) {
    CampaignTrace("Music library folder '%s' cannot be passed to the client; cdrom left out\n",
                  disc.c_str());
    return {};
  }
  return disc;
}

void FrontEndApp::buildArguments(const char* scriptName) {
  // The display options are cleared before and after, so words from an earlier launch never reach
  // this one. Only the display settings are read again.
  hasDisplayOptions = false;
  displayOptions.clear();
  ReadGameCfg(false);
  clientArguments =
      ClientArguments(scriptName, hasDisplayOptions ? displayOptions.c_str() : nullptr, DiscPath());
  // The volume is kept so that RestartDisplay can bring it back.
  savedMusicVolume = MusicVolume();
  if (ScreenSwitcher* s = Switcher()) s->FadeMusicThen(35);
  hasDisplayOptions = false;
  displayOptions.clear();
}

void FrontEndApp::LaunchScript(const char* scriptName) {
  skirmishMode = 0;
  buildArguments(scriptName ? scriptName : "");
}

void FrontEndApp::LaunchSkirmish() {
  skirmishMode = 1;
  buildArguments(nullptr);
}

void FrontEndApp::StartClient() {
  StartProcess(clientDirectory, clientProgram, clientArguments);
}

void FrontEndApp::StartProcess(const std::string& directory, const std::string& program,
                               const std::string& arguments) {
  // A missing program is fatal. The program is quoted so that a path with spaces stays one word.
  if (!platform::fileAttributes(program)) FatalError(" Unable to find %s", program.c_str());
  const std::string line = "\"" + program + "\" " + arguments;
  CampaignTrace("Working Directory: %s\n", directory.c_str());
  CampaignTrace("CmdLine : %s\n", line.c_str());
  SetActive(false);
  if (root) {
    Gadget* r = root;
    r->Destroy();
    // The screens are destroyed now; framesToSkip makes the next two Updates return early.
    ForgetGadget(r);
  }
  framesToSkip = 2;
  commandLine = line;
  workingDirectory = directory;
  // 0 means "nothing pending", so a launch never falls on it.
  launchAtMs = int32_t(uint32_t(clockMs) + 500u);
  // Example: a clockMs of -500 would give 0, so it is moved to 1.
  if (launchAtMs == 0) launchAtMs = 1;
}

void FrontEndApp::Update(uint32_t elapsedMs) {
  // The clock advances even on skipped frames, so the launch delay keeps running.
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
  if (framesToSkip >= 1) {
    framesToSkip--;
    return;
  }
  GameApp::Update(elapsedMs);
  FlushDestroyedGadgets();
  // Once no launch is pending and the client has ended, the application becomes active again.
  if (launchAtMs == 0 && !(appFlags & APP_ACTIVE)) {
    if (!IsClientRunning()) SetActive(true);
  }
  if (launchAtMs != 0) {
    CampaignTrace("LaunchTime: %d, Time: %d\n", launchAtMs, clockMs);
    if (clockMs >= launchAtMs) {
      launchAtMs = 0;
      // Results left by an earlier client must not pass for this one's:
      // a client killed before it clears them would return a stale success.
      platform::deleteFile(".\\gamesout.cfg");
      // A failed start is fatal.
      if (!processLayer->Start(commandLine, workingDirectory)) {
        FatalError("Unable to launch game client");
      }
    }
  }
}

bool FrontEndApp::IsClientRunning() {
  if (!processLayer->Watching()) return false;
  // If the exit code can't be learned, the client counts as ended.
  const std::optional<uint32_t> code = processLayer->ExitCode();
  if (!code) {
    processLayer->Forget();
    return false;
  }
  // A client that has ended is forgotten and followed by a 500 ms pause before the front end
  // carries on.
  if (*code == platform::kStillActive) return true;
  processLayer->Forget();
  processLayer->Sleep(500);
  return false;
}

void FrontEndApp::ReleaseDisplay() {
  GameApp::ReleaseDisplay();
  // The current sound state is remembered so that RestartDisplay can restore it.
  effectsWereOn = SoundEffectsEnabled();
  musicWasOn = IsMusicEnabled();
  StopSound();
}

void FrontEndApp::RestartDisplay() {
  GameApp::RestartDisplay();
  SetSoundEffectsEnabled(effectsWereOn);
  SetMusicEnabled(musicWasOn);
  if (effectsWereOn || musicWasOn) {
    StartSound();
    if (musicWasOn) {
      PlayMusicTrack(-1, true);
      SetMusicVolume(savedMusicVolume);
    }
  }
  // During Init no screen is chosen here; otherwise the display returns to returnScreen.
  if (ScreenSwitcher* s = Switcher(); s && !initialising) s->GoToScreen(returnScreen);
  SetCursorBitmap("DefCursor.bmp");
}

void FrontEndApp::WriteMpGo() {
  // Written in text mode by the original: the line ends in CR LF.
  if (!platform::writeFileAtomic("mp.go", std::string_view("yes\r\n"))) {
    // Without the marker the launch program would end instead of going
    // online: the front end stays on its main screen and says why.
    CampaignTrace("Unable to write mp.go\n");
    ShowMessageBox(
        "Unable to write 'mp.go', so online play cannot start. Check that the game's folder can "
        "be written to and that the disk is not full.",
        8);
    return;
  }
  // The front end quits only after the marker is written.
  Quit();
}

void FrontEndApp::SetCursorBitmap(const char* file) {
  delete cursorBitmap;
  // The old bitmap is deleted first; a null file leaves no cursor image.
  cursorBitmap = file ? new CachedBitmap(file, false) : nullptr;
}

void FrontEndApp::SetDragBitmap(const char* file) {
  delete dragBitmap;
  dragBitmap = file ? new CachedBitmap(file, false) : nullptr;
}

void FrontEndApp::SetCursorMode(int32_t mode) {
  // Only modes 0 and 1 are taken, and others are ignored; going back to 0 deletes the drag image.
  if (mode == cursorMode) return;
  if (mode == 0) {
    cursorMode = 0;
    delete dragBitmap;
    dragBitmap = nullptr;
  } else if (mode == 1) {
    cursorMode = 1;
  }
}

void FrontEndApp::DrawCursor() {
  CachedBitmap* image = cursorBitmap;
  if (cursorMode == 1 && dragBitmap) image = dragBitmap;
  // Without a usable image, the base cursor is drawn instead.
  if (!image || !image->Bitmap()) {
    GameApp::DrawCursor();
    return;
  }
  if (framework && framework->drawDC) ZVG_makeCurrentDC(framework->drawDC);
  ZVG_setViewport(0, 0, width, height);
  ZVG_setClipRect(0, 0, width, height);
  const int32_t x = lastMouseX, y = lastMouseY;
  ZVGRect box;
  if (bitmapCursor) {
    const int32_t w = image->Width(), h = image->Height();
    // The drag image is centred on the mouse; the normal cursor sits 2 pixels up and left of it.
    // The redraw box adds 16 pixels on each side.
    const int32_t left = cursorMode == 1 ? x - w / 2 : x - 2;
    const int32_t top = cursorMode == 1 ? y - h / 2 : y - 2;
    Gfx::DrawBitmapPart(image, left, top, 0, 0, w, h, true);
    box = {left - 16, top - 16, left + w + 16, top + h + 16};
  } else {
    // The built-in hourglass in a black frame.
    ZVG_setColorRGB(255, 255, 255);
    // Eleven white rows narrow from 11 pixels to 1; the four black lines around them make the
    // hourglass outline.
    for (int32_t i = 0; i <= 10; i++) ZVG_line(x - 5 + i, y - 5 + i, x + 5 - i, y - 5 + i);
    ZVG_setColorRGB(0, 0, 0);
    ZVG_line(x - 6, y - 6, x + 6, y - 6);
    ZVG_line(x + 6, y - 6, x - 6, y + 6);
    ZVG_line(x - 6, y + 6, x + 6, y + 6);
    ZVG_line(x + 6, y + 6, x - 6, y - 6);
    box = {x - 6, y - 6, x + 7, y + 7};
  }
  InvalidateRect(box);
  MarkUpdated(box);
}

Gadget* FrontEndApp::CreateRootGadget() {
  // The root is the switcher that Switcher() expects.
  return new ScreenSwitcher(width, height);
}

int FrontEndMain(int argc, char** argv) {
  // One application and one campaign for the whole run; the screens go
  // with the application, before the campaign they look at.
  auto campaign = std::make_unique<CampaignState>();
  gCampaign = campaign.get();
  auto app = std::make_unique<FrontEndApp>();
  // The application runs full screen; the library system is shut down only after both objects are
  // gone.
  app->windowed = 0;
  const int result = GameApp::Main(*app, argc, argv);
  app.reset();
  campaign.reset();
  SLAPI::Shutdown();
  return result;
}
