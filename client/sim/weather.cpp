// The weather, the night sky and the rain around the camera.
#include "client/sim/weather.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "client/core/app_connect.h"
#include "client/core/client_services.h"
#include "client/core/env_map_mode.h"
#include "client/core/render_services.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/sfx.h"
#include "client/core/type_codes.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/sim/effect.h"
#include "client/sim/particle_system.h"
#include "client/sim/projectile.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/sim/world_internal.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace Weather {
void CreateSun();
}

void WeatherRenderer::Relight(uint32_t rgb) {
  ColourTable::Relight(rgb);
}
// Each channel is clamped to 0..255 and packed as 0xRRGGBB: (300, -5, 128) becomes 0xFF0080.
void WeatherRenderer::SetLightColour(int32_t r, int32_t g, int32_t b) {
  const auto c = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  RenderPipe::SetLightColour((c(r) << 16) | (c(g) << 8) | c(b));
}
void WeatherRenderer::SetFog(int32_t r, int32_t g, int32_t b, float density) {
  const auto c = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  // The Direct3D back end's fog is a hundred times thinner for the same look.
  const float d = GlideRendererChosen() ? density : density / 100.0f;
  ActiveRenderer().SetFog((c(r) << 16) | (c(g) << 8) | c(b), d);
}
void WeatherRenderer::SetAmbient(int32_t level) {
  RenderPipe::SetAmbientLevel(level);
}
void WeatherRenderer::SetEnvMapMode(int32_t mode) {
  AppSetEnvMapMode(mode);
}
int32_t WeatherRenderer::ConfiguredEnvMapMode() {
  return ::ConfiguredEnvMapMode();
}

namespace {

// kFlashTicks is a flash's length, kClearValue the weather value from which the sky is clear,
// kCheckTicks the gap between Tick's checks, kSkyRadius the sky bodies' distance, and kDay a day
// in seconds.
constexpr uint32_t kFlashTicks = 10;
constexpr int32_t kClearValue = 5000;
constexpr uint32_t kCheckTicks = 10;
constexpr int32_t kSkyRadius = 200000;
constexpr int32_t kDay = 86400;

// The whole weather state; Reset replaces it in one assignment while keeping the installed
// renderer.
struct State {
  bool sunMade = false;
  // A single-player mission's weather is still to start.
  bool missionWeather = false;
  bool flash = false;
  uint32_t flashStart = 0;
  uint32_t lastCheck = 0;
  bool checked = false;
  // Eight bytes hold six hex digits and the terminator.
  char relight[8] = "FFFFFF";
  char saved[8] = "FFFFFF";
  uint32_t missionStart = 0;
  int32_t timeOfDay = 0;  // seconds, as the mission set it
  uint32_t moonSerial = 0;
  uint32_t deimosSerial = 0;
  Effect* moon = nullptr;
  Effect* deimos = nullptr;
  WeatherRenderer* renderer = nullptr;
};
State& weather() {
  static State s;
  return s;
}
// The installed renderer when there is one, else a default that forwards to the render pipe.
WeatherRenderer& renderer() {
  static WeatherRenderer pipe;
  State& s = weather();
  return s.renderer ? *s.renderer : pipe;
}

// Keeps the text, truncated to fit the buffer, for RelightText, and parses it as hex: "DDDDDD"
// gives 0xDDDDDD. Text that does not parse leaves the value 0.
void relight(const char* text) {
  State& s = weather();
  std::snprintf(s.relight, sizeof s.relight, "%s", text);
  unsigned value = 0;
  std::sscanf(text, "%X", &value);
  renderer().Relight(value);
}

// The effect still live in the world's list with the stamp, else null.
Effect* liveEffect(Effect* e, uint32_t serial) {
  // A null effect, a missing list or stamp 0 give null. A pointer still in the list with another
  // stamp is a reused slot holding some other effect, and is refused.
  PooledList<Effect>* list = World::Effects();
  if (!e || !list || serial == 0) return nullptr;
  for (Effect* x = list->head(); x; x = PooledList<Effect>::after(x)) {
    if (x == e) return e->pairSerial == serial ? e : nullptr;
  }
  return nullptr;
}

// Each sky body that is made takes the next stamp up from this start.
uint32_t gSerial = 0x5C000000u;

// The body of the type, made when it is not there.
Effect* skyBody(Effect*& body, uint32_t& serial, int32_t type) {
  // Reuses the live body; otherwise spawns a new one at the origin. A failed spawn zeroes the
  // stamp so that liveEffect refuses the stale pointer. The lifetime is set to the largest int32.
  if (Effect* e = liveEffect(body, serial)) return e;
  body = World::SpawnEffect(type, 0, 0, 0, 0, 0);
  if (!body) {
    serial = 0;
    return nullptr;
  }
  serial = ++gSerial;
  body->pairSerial = serial;
  body->lifetime = std::numeric_limits<int32_t>::max();
  body->expiresHidden = 0;
  return body;
}

// A body below the horizon is hidden and keeps its old position; one above is shown at
// (horizontal, height, 0).
void placeBody(Effect* body, bool up, int32_t horizontal, int32_t height) {
  if (!body) return;
  body->hidden = up ? 0 : 1;
  body->alwaysVisible = up ? 1 : 0;
  if (up) body->position = {horizontal, height, 0};
}

}  // namespace

namespace Weather {

void setRenderer(WeatherRenderer* r) {
  weather().renderer = r;
}

// The renderer is kept across the reset; everything else returns to its initial values.
void Reset() {
  WeatherRenderer* r = weather().renderer;
  weather() = State{};
  weather().renderer = r;
}

void SetMissionStart(uint32_t tick) {
  weather().missionStart = tick;
}

void SetTimeOfDay(int32_t seconds) {
  weather().timeOfDay = seconds;
}

int32_t TimeOfDay() {
  return weather().timeOfDay;
}

bool FlashOn() {
  return weather().flash;
}

const char* RelightText() {
  return weather().relight;
}

Effect* Moon() {
  State& s = weather();
  return liveEffect(s.moon, s.moonSerial);
}

Effect* Deimos() {
  State& s = weather();
  return liveEffect(s.deimos, s.deimosSerial);
}

void StartMission() {
  CreateSun();
  // A mission's own weather starts with its first frame, once its script
  // has set its game values; the server sends it in a multi-player game.
  // The start's sun stands for the first value's.
  if (clientServices().Multiplayer()) return;
  // Marking the sun as made stops the first Apply from making it again; missionWeather makes the
  // next Tick apply the mission's value.
  weather().sunMade = true;
  weather().missionWeather = true;
}

// The sun is made on the first call when StartMission has not already marked it. Mode -1 ignores
// the value. A value of 5000 or more clears the sky whatever the mode. Below that, mode 0 dims the
// scene for rain, mode 1 also flashes at once and sets environment-map mode 3, mode 2 only sets
// state 2, and other modes change nothing.
void Apply(int32_t value) {
  State& s = weather();
  if (!s.sunMade) {
    s.sunMade = true;
    CreateSun();
  }
  const int32_t mode = gValues.weathermode;
  if (mode == -1) return;
  if (value >= kClearValue) {
    relight("FFFFFF");
    gWeatherState = 0;
    renderer().SetEnvMapMode(renderer().ConfiguredEnvMapMode());
    return;
  }
  switch (mode) {
    case 0:
      relight("DDDDDD");
      gWeatherState = 1;
      break;
    case 1:
      relight("DDDDDD");
      gWeatherState = 1;
      Flash();
      renderer().SetEnvMapMode(3);
      break;
    case 2:
      gWeatherState = 2;
      break;
    default:
      break;
  }
}

// Each call either starts or ends a flash; calls during the first 10 ticks of a flash return at
// once. The end relights to "666666" with a dim bluish light. The start saves the relight text and
// picks one of three thunder sounds from a draw against the thresholds 34 and 68, then lights
// everything white.
void Flash() {
  State& s = weather();
  const uint32_t now = clientServices().GameTicks();
  int32_t colour[3];
  if (s.flash) {
    if (now - s.flashStart < kFlashTicks) return;
    s.flash = false;
    relight("666666");
    colour[0] = 30;
    colour[1] = 28;
    colour[2] = 40;
  } else {
    s.flashStart = now;
    static_assert(sizeof s.saved == sizeof s.relight);
    std::memcpy(s.saved, s.relight, sizeof s.saved);
    const int32_t r = randomNext() % 60 + 30;
    Sfx::Play2D(r < 34 ? 45 : r < 68 ? 92 : 91, 127);
    s.flash = true;
    relight("FFFFFF");
    colour[0] = colour[1] = colour[2] = 255;
  }
  renderer().SetLightColour(colour[0], colour[1], colour[2]);
  // The light colour resets the ambient level: the flash's goes after it.
  renderer().SetAmbient(s.flash ? 0 : -1);
  renderer().SetFog(colour[0], colour[1], colour[2], 0.003f);
}

// The mission's weather is applied once, on the first tick after StartMission: modes 1 and 2 get
// value 0, and every other mode gets a clear sky. Checks then run at most once every 10 ticks; the
// first always runs, and the unsigned difference survives the tick count wrapping. An open flash
// is advanced so that it ends, and an idle storm flashes when the draw falls below 35.
void Tick() {
  State& s = weather();
  if (s.missionWeather) {
    s.missionWeather = false;
    const int32_t mode = gValues.weathermode;
    Apply(mode == 1 || mode == 2 ? 0 : kClearValue);
  }
  const uint32_t now = clientServices().GameTicks();
  if (s.checked && now - s.lastCheck < kCheckTicks) return;
  s.checked = true;
  s.lastCheck = now;
  if (s.flash) {
    Flash();
  } else if (gValues.weathermode == 1 && gWeatherState == 1) {
    if (randomNext() % 60 + 30 < 35) Flash();
  }
}

// The clock is the given seconds plus elapsed ticks times 48 / 120, wrapped into 0..86399 even
// when negative: seconds 80000 after 1200 ticks gives 80480. The moon is up from 75600 to 14400
// and Deimos from 82800 to 10800. Each angle rises from -110 table steps, masked to 0..4095, so at
// t = 75600 the moon's is 3986. Both bodies are made even while below the horizon.
void SetNightSky(int32_t seconds, int32_t) {
  State& s = weather();
  clientServices().MessageHudAddLine("moon", 0);
  const int64_t elapsed = static_cast<int64_t>(clientServices().GameTicks() - s.missionStart);
  const int64_t t = ((int64_t{seconds} + elapsed * 48 / 120) % kDay + kDay) % kDay;
  Effect* moon = skyBody(s.moon, s.moonSerial, E_MOON);
  if (t >= 75600 || t < 14400) {
    const int64_t u = t >= 75600 ? t - 75600 : t + 10800;
    const int32_t a = static_cast<int32_t>(u * 2200 / 25200 - 110) & 4095;
    placeBody(moon, true, static_cast<int32_t>(-kSkyRadius * TableSin(a)),
              static_cast<int32_t>(kSkyRadius * TableCos(a)));
  } else {
    placeBody(moon, false, 0, 0);
  }
  Effect* deimos = skyBody(s.deimos, s.deimosSerial, E_DEIMOS);
  if (t >= 82800 || t < 10800) {
    const int64_t u = t >= 82800 ? t - 82800 : t + 3600;
    const int32_t a = static_cast<int32_t>(u * 2200 / 14400 - 110) & 4095;
    placeBody(deimos, true, static_cast<int32_t>(kSkyRadius * TableCos(a)),
              static_cast<int32_t>(-kSkyRadius * TableSin(a)));
  } else {
    placeBody(deimos, false, 0, 0);
  }
}

// Built once; the first entry resets the particle pool, the weather state, the night-sky start
// tick and the rain, in that order.
const WeatherExports& Exports() {
  static const WeatherExports kEntries = {
      [] {
        ParticleSystem::InitPool();
        Weather::Reset();
        Weather::SetMissionStart(clientServices().GameTicks());
        Rain::Reset();
      },
      &ParticleSystem::Tick,
      &ParticleSystem::DrawAll,
      [](const Transform& camera) { Rain::Step(camera.position); },
      &Weather::Tick,
      &Weather::StartMission,
  };
  return kEntries;
}

}  // namespace Weather

namespace Rain {
namespace {
// The camera position of the last step, from which the next step measures the camera's movement.
struct RainState {
  int32_t last[3] = {};
  bool haveLast = false;
  bool soundReady = false;
};
RainState& rain() {
  static RainState r;
  return r;
}
}  // namespace

// Shutting the sound and clearing soundReady makes the next Step start the sound again.
void Reset() {
  RainSound::Shutdown();
  rain() = RainState{};
}

// The sound follows the camera every step, even in clear weather. Each drop is tried 20 times at
// random x and z offsets, and those beyond the reach are skipped; RainOffset spans -9500..9999, so
// at a reach of 5000 many are skipped. Drops start reach below the camera's y, led by 40 times the
// camera's last x and z movement, and each sum saturates to int32. An empty pool ends the step.
void Step(const int32_t camera[3]) {
  RainState& r = rain();
  if (!r.soundReady) {
    RainSound::Init();
    r.soundReady = true;
  }
  const int32_t moveX = r.haveLast ? camera[0] - r.last[0] : 0;
  const int32_t moveZ = r.haveLast ? camera[2] - r.last[2] : 0;
  r.last[0] = camera[0];
  r.last[1] = camera[1];
  r.last[2] = camera[2];
  r.haveLast = true;
  RainSound::Update(camera[0], camera[1], camera[2]);
  if (gWeatherState == 0 || !World::initialised()) return;
  const int32_t reach = AppIsZoomMode() ? 10000 : 5000;
  auto& pool = world_detail::state().rain;
  for (int32_t i = 0; i < 20; ++i) {
    const int32_t dx = World::RainOffset();
    const int32_t dz = World::RainOffset();
    if (std::abs(dx) >= reach || std::abs(dz) >= reach) continue;
    const auto at = [](int32_t base, int64_t offset) {
      return static_cast<int32_t>(std::clamp<int64_t>(base + offset, INT32_MIN, INT32_MAX));
    };
    Raindrop* drop = pool.take();
    if (!drop) return;
    const int64_t shiftX = int64_t{moveX} * 40;
    const int64_t shiftZ = int64_t{moveZ} * 40;
    drop->Spawn(at(camera[0], dx + shiftX), at(camera[1], -reach), at(camera[2], dz + shiftZ));
  }
}
}  // namespace Rain
