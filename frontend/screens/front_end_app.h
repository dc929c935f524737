// The front end's application object: its options, start-up, resource
// libraries, pointer with a drag image, the sound and display keys of
// "game.cfg", and the life of the 3D client: building its command line,
// starting it, giving up the display while it runs and coming back to the
// chosen screen when it has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/screens/client_process.h"
#include "frontend/ui/game_app.h"

class CachedBitmap;
class ScreenSwitcher;

class FrontEndApp : public GameApp {
 public:
  FrontEndApp();
  ~FrontEndApp() override;

  void HandleOption(const char* name, const char* value) override;
  void HandleFileName(const char* text) override;
  void Init() override;
  void RestartDisplay() override;
  void ReleaseDisplay() override;
  void Update(uint32_t elapsedMs) override;
  void DrawCursor() override;
  Gadget* CreateRootGadget() override;

  void LaunchScript(const char* scriptName);
  void LaunchSkirmish();
  void StartClient();
  void StartProcess(const std::string& directory, const std::string& program,
                    const std::string& arguments);
  bool IsClientRunning();
  void SetReturnScreen(int32_t state) { returnScreen = state; }
  void WriteMpGo();
  void LogLibraries();
  void UnlogLibraries();
  void ReadGameCfg(bool applySound);
  void SetCursorBitmap(const char* file);
  void SetDragBitmap(const char* file);
  void SetCursorMode(int32_t mode);
  bool IsSkirmish() const { return skirmishMode != 0; }
  bool SetBitmapCursor(bool v) {
    bitmapCursor = v;
    return v;
  }
  bool CreditsPlayed() const { return creditsPlayed != 0; }
  void SetCreditsPlayed(bool v) { creditsPlayed = v; }
  ScreenSwitcher* Switcher() const;
  // Tests: the process layer in place of platform/os.
  void SetProcessLayer(std::unique_ptr<ClientProcessLayer> layer) { processLayer = std::move(layer); }

  int32_t framesToSkip = 0;
  int32_t clockMs = 0;
  int32_t launchAtMs = 0;
  std::string commandLine;
  std::string workingDirectory;
  uint8_t librariesUnlogged = 1;
  std::vector<int32_t> libraryHandles;
  uint8_t effectsWereOn = 0, musicWasOn = 0;
  std::string clientArguments;
  int32_t savedMusicVolume = 0;
  uint8_t skipIntro = 0;
  uint8_t creditsPlayed = 0;
  uint8_t bitmapCursor = 1;
  int32_t returnScreen = 1;
  // Set while Init brings the display up: Init picks the first screen itself.
  bool initialising = false;
  CachedBitmap* cursorBitmap = nullptr;
  CachedBitmap* dragBitmap = nullptr;
  int32_t cursorMode = 0;
  std::unique_ptr<ClientProcessLayer> processLayer;
  std::string clientProgram = "direct.fun";
  std::string clientDirectory;
  bool hasDisplayOptions = false;
  std::string displayOptions;
  int32_t skirmishMode = 0;

 private:
  void buildArguments(const char* scriptName);
};

// One line of "game.cfg" as the front end reads it: its first two words,
// the key (the six the front end uses, else None) and the value's leading
// integer. The line is cut up in place.
struct GameCfgLine {
  enum Key { None, Direct3D, FullScreen, MusicOn, MusicVolume, EffectsOn, EffectsVolume };
  Key key = None;
  int32_t value = 0;
};
GameCfgLine ParseGameCfgLine(char* line);

// The client's words: "script NAME" or "skirmish", then the display words
// and "cdrom DISC" when there are any (script null: a skirmish).
std::string ClientArguments(const char* script, const char* displayOptions, const std::string& disc);

// The folder of the music library as the client is told it: the text before
// the last backslash of where FindDataFile found "overmusic.slb"; empty when
// it lies here, is not found, or could not travel in the client's words.
std::string DiscPath();

// The one application object, while FrontEndMain runs (tests may make
// their own).
FrontEndApp* GetFrontEnd();

// The front end's main function.
int FrontEndMain(int argc, char** argv);
