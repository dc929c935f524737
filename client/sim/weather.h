// The weather: clear, rain and storm relight the scene; a storm flashes
// lightning with thunder; the sun is made on the first weather value; the
// two night-sky bodies move through the night. The rain's drops fall
// around the camera while it rains.
#pragma once

#include <cstdint>

class Effect;
class Transform;
struct WeatherExports;

// What the weather asks of the renderer; the program's goes to the render
// pipe, tests record the calls.
class WeatherRenderer {
 public:
  virtual ~WeatherRenderer() = default;
  // Every scene colour scaled by the channels of rgb / 256.
  virtual void Relight(uint32_t rgb);
  virtual void SetLightColour(int32_t r, int32_t g, int32_t b);
  virtual void SetFog(int32_t r, int32_t g, int32_t b, float density);
  // The ambient level: 0 during a flash; -1 puts the saved level back.
  virtual void SetAmbient(int32_t level);
  virtual void SetEnvMapMode(int32_t mode);
  // The configured environment-map mode.
  virtual int32_t ConfiguredEnvMapMode();
};

// Weather states: 0 clear, 1 rain or storm, 2 the third state (gWeatherState).
namespace Weather {
// The server's (or the mission's) weather value.
void Apply(int32_t value);
// The start of a game: the sun and, in a single-player game, the mission's
// weather at the first frame's check (a storm or the third state when its
// game values ask for one, else clear).
void StartMission();
// One lightning step: starts a flash or, 10 ticks on, ends it.
void Flash();
// The per-frame check (installed as the core's Weather::Update).
void Tick();
// Places the night-sky bodies for the time of day in seconds; the second
// argument is not used.
void SetNightSky(int32_t seconds, int32_t unused);
// The client's time of day in seconds (a mission sets it by the hour).
void SetTimeOfDay(int32_t seconds);
int32_t TimeOfDay();
// Back to the start of a game: no sun yet, no flash, clear.
void Reset();
bool FlashOn();
// The colour text of the last relight ("FFFFFF", "DDDDDD", "666666").
const char* RelightText();
Effect* Moon();
Effect* Deimos();
// The tick the night sky counts from.
void SetMissionStart(uint32_t tick);
// Null puts the render pipe's back.
void setRenderer(WeatherRenderer* renderer);
// What the program installs in the core: the particles, the rain and the
// weather's frame call.
const WeatherExports& Exports();
}  // namespace Weather

namespace Rain {
// A tick of rain around the camera (20 drops while it rains or snows) and
// the rain's sound.
void Step(const int32_t cameraPosition[3]);
void Reset();
}  // namespace Rain
