// The front end's application object: it parses the command line, opens the
// display through the framework, owns the root of the gadget tree, turns
// framework events into gadget input, runs the main loop, repaints only what
// changed, draws the pointer, presents the frame and plays sounds. Exactly
// one exists; the front end derives its own class from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/gfx/types.h"
#include "frontend/ui/gadget.h"
#include "frontend/ui/game_framework.h"
#include "frontend/ui/key_event.h"

enum : uint32_t {
  APP_ACTIVE = 0x1,
  APP_QUIT = 0x2,
  APP_POINTER_VISIBLE = 0x4,
  APP_SYSTEM_POINTER = 0x8,
  APP_NO_TRACKING = 0x10,
};

class GameApp {
 public:
  explicit GameApp(const char* title);
  virtual ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  virtual bool ParseCommandLine(int argc, char** argv);
  virtual void HandleOption(const char* name, const char* value);
  virtual void HandleFileName(const char* text);
  virtual void Init();
  virtual void ShowCursorOnExit();
  virtual void Run();
  virtual void OnFatalError();
  virtual void RestartDisplay();
  virtual void ReleaseDisplay();
  virtual void UpdateFrameTiming();
  virtual void Update(uint32_t elapsedMs);
  virtual void OnKeyDown(const KeyEvent& key);
  virtual void OnKeyRepeat(const KeyEvent& key);
  virtual void OnKeyUp(const KeyEvent& key);
  virtual void OnMouseDown(int32_t x, int32_t y, int32_t buttons);
  virtual void OnMouseUp(int32_t x, int32_t y, int32_t buttons);
  virtual void OnMouseMove(int32_t x, int32_t y);
  virtual Gadget* GadgetAt(int32_t x, int32_t y);
  virtual void DrawCursor();
  virtual Gadget* CreateRootGadget();
  virtual void ForgetGadget(Gadget* g);
  virtual void SetColorCubePalette();
  virtual void LoadPalette(const char* file);
  virtual void IdleWait();

  static int Main(GameApp& app, int argc, char** argv);
  void ProcessArgument(const char* argument);
  void SetActive(bool active);
  void Quit();
  void PushModal(Gadget* g);
  void PopModal();
  void RemoveModal(Gadget* g);
  void InvalidateRect(const ZVGRect& rect);
  void InvalidateRegion(const ZVGRegion* region);
  void MarkUpdated(const ZVGRect& rect);
  void MarkUpdatedRegion(const ZVGRegion* region);
  void RequestRedraw() { hoverRefresh = 1; }
  void SetCursorVisible(bool visible);
  platform::Window WindowHandle() const;
  platform::Window FrameworkWindow() const;

  // The main loop's pieces.
  void PumpLoop();
  void OnTick();
  void OnDraw();
  void RepaintDirty();
  void PaintRegion(const ZVGRect& rect);
  void Flip();
  void TrackCursor();
  void OnActivate(bool active);
  int32_t OnModeSwitch(ZVGDC* dc, int32_t code);
  intptr_t WindowProc(platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam);

  // Sound (the service runs from Update). Every call needs soundAllowed;
  // the music calls also soundAvailable and, but for SetMusicEnabled,
  // musicEnabled. The volumes are kept whatever the switches say.
  bool StartSound();
  void ServiceSound();
  void StopSound();
  void SetSoundAllowed(bool allowed) { soundAllowed = allowed; }
  void SetSoundAvailable(bool available) { soundAvailable = available; }
  bool IsSoundAvailable() const { return soundAvailable; }
  void SetMusicEnabled(bool enabled);
  bool IsMusicEnabled() const { return musicEnabled; }
  void SetMusicVolume(int32_t volume);
  int32_t MusicVolume() const { return musicVolume; }
  void SetSoundEffectsEnabled(bool enabled) { effectsEnabled = enabled; }
  bool SoundEffectsEnabled() const { return effectsEnabled; }
  void SetSoundEffectsVolume(int32_t volume) { effectsVolume = volume; }
  intptr_t PlaySoundEffect(const char* name, bool flag = false, int32_t startMs = 0);
  intptr_t PlaySoundEffectIfEnabled(const char* name, bool flag = false, int32_t startMs = 0);
  void AddMusicTrack(const char* fileName);
  void SetSpecialTrackCount(int32_t count);
  void PlaySpecialTrack(int32_t k);
  // -1 keeps the current track or picks an ordinary one at random.
  void PlayMusicTrack(int32_t index, bool loop);
  void StopMusic();
  int32_t CurrentMusicTrack() const { return currentTrack; }
  void DuckMusic();
  void RestoreMusicVolume();

  static GameApp* Instance();
  static uint32_t FrameCounter();
  // Tests and benchmarks: the frame counter goes on by one.
  static void AdvanceFrame();

  int32_t errorCount = 0;
  int32_t width = 640, height = 480, bitsPerPixel = 8;
  uint8_t windowed = 0;
  int32_t lastMouseX = 0, lastMouseY = 0;
  const char* paletteFile = nullptr;
  std::vector<Gadget*> modalStack;
  char* title = nullptr;
  Gadget* root = nullptr;
  Gadget* capture = nullptr;
  Gadget* hover = nullptr;
  uint32_t appFlags = APP_POINTER_VISIBLE;
  uint32_t lastTick = 0;
  int32_t exitCode = 0;
  ZVGRegion* previousDirty = nullptr;
  ZVGRegion* dirty = nullptr;
  ZVGRegion* presentPending = nullptr;
  ZVGRegion* updated = nullptr;
  uint32_t lastSampleTick = 0;
  uint32_t frameMs = 1;
  uint32_t lastFrameTick = 0;
  double smoothedFrameMs = 1.0, sampledFrameMs = 1.0;
  uint8_t debugToggle = 0;
  uint8_t outlineRepaints = 0;
  uint8_t hoverRefresh = 0;
  uint8_t escQuits = 0;
  uint8_t soundAllowed = 1, soundStarted = 0;
  int32_t specialTrackCount = 0;
  uint8_t soundAvailable = 0;
  uint8_t musicEnabled = 1;
  int32_t musicVolume = 127;
  uint8_t effectsEnabled = 0;
  int32_t effectsVolume = 127;
  std::vector<std::string> musicTracks;
  intptr_t musicHandle = 0;
  int32_t currentTrack = -1;
  GFOptions frameworkOptions;
  GFModeEntry mode;
  std::string dataRoot = "\\";

 protected:
  bool musicAllowed() const;
  void startTrack(int32_t index, bool loop);

  // The framework state once Init has opened it.
  GFState* framework = nullptr;
};

// Fatal errors and data-file location.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FindDataFile(const char* path);
bool FileExistsOnDisk(const char* path);
void SetDataRoot(const char* path);
