/*
 * Turns skirmish.cfg into a record of key-value settings. It maps the stored numbers to teams, pod
 * classes, turret types, tower counts and cities, and works out how many enemy pods to field. It
 * also hands out pod names. One static director holds the record, and the exported create,
 * loadConfig, setup, cityNumber and playerTeam calls all work on that same director. Create resets
 * it and loadConfig fills it, so the reads that follow see the loaded values.
 */
#include "client/sim/skirmish_director.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "client/core/game.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/token_file.h"
#include "platform/os/file.h"

namespace {

// Values are decimal ("03" is 3), clamped to 32 bits.
int32_t decimal(const char* text) {
  errno = 0;
  // A null text is parsed as an empty one, which gives 0. Trailing text is ignored, so "12abc"
  // gives 12, and the result is then clamped to int32.
  const long long v = std::strtoll(text ? text : "", nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The value is kept in the range 0 to capacity: "-3" gives 0, and "99" with a capacity of 8 gives
// 8.
int32_t count(const char* text, int32_t capacity) {
  return std::clamp(decimal(text), 0, capacity);
}

int32_t plusOne(const char* text) {
  const int32_t v = decimal(text);
  // One is added to the parsed value, so "0" gives 1. INT32_MAX is left as it is so the addition
  // cannot overflow.
  return v == INT32_MAX ? v : v + 1;
}

}  // namespace

// Clans 1 to 4 map to teams 3, 0, 1 and 2; any other clan is treated like clan 1.
int32_t SkirmishDirector::TeamOfClan(int32_t clan) {
  switch (clan) {
    case 1:
      return 3;
    case 2:
      return 0;
    case 3:
      return 1;
    case 4:
      return 2;
    default:
      return 3;
  }
}

int32_t SkirmishDirector::PodClass(int32_t stored) {
  // A stored 1 gives MK1 and a stored 3 gives MK3. Every other value, including 0 and 2, gives
  // MK2.
  return stored == 1 ? E_POD_MK1 : stored == 3 ? E_POD_MK3 : E_POD_MK2;
}

int32_t SkirmishDirector::TurretType(int32_t stored) {
  switch (stored) {
    case 2:
      return E_MONOD;
    case 3:
      return E_DUALD;
    case 4:
      return E_AIRD;
    default:
      // Stored values 1 and anything outside 2 to 4 give the base turret.
      return E_BASED;
  }
}

// The count doubles from 4 at grid 2 up to 32 at grid 5. Every other grid value gives no towers.
int32_t SkirmishDirector::TowerCount(int32_t grid) {
  switch (grid) {
    case 2:
      return 4;
    case 3:
      return 8;
    case 4:
      return 16;
    case 5:
      return 32;
    default:
      return 0;
  }
}

int32_t SkirmishDirector::CityOfMap(int32_t index) {
  // Above 100, the index is taken as the city number itself: 105 gives 5, and 130, being past 27,
  // gives 1.
  if (index > 100) {
    // A city number past the client's table falls back to city 1.
    const int32_t city = index - 100;
    return city <= 27 ? city : 1;
  }
  static constexpr int32_t kCities[21] = {5,  14, 20, 18, 7, 16, 17, 15, 24, 9, 8,
                                          23, 11, 21, 3,  19, 13, 1,  6,  2, 12};
  // Indexes 0 to 20 are looked up in the table. Negative indexes and 21 to 100 give city 1.
  return index >= 0 && index <= 20 ? kCities[index] : 1;
}

int32_t SkirmishDirector::EnemyPods(int32_t force, int32_t friendly) {
  // The friendly count is clamped to 0 to kMaxPods and worked in 64 bits. For example, force 3
  // with 4 friendly pods gives 2*5 = 10, which is above the minimum of 6 and is then capped at
  // kMaxPods. Any force outside 1 to 3 takes the largest formula.
  const int64_t f = std::clamp(friendly, 0, kMaxPods);
  int64_t n;
  switch (force) {
    case 1:
      n = std::max<int64_t>((f + 2) / 2, 2);
      break;
    case 2:
      n = std::max<int64_t>(f + 1, 4);
      break;
    case 3:
      n = std::max<int64_t>(2 * (f + 1), 6);
      break;
    default:
      n = std::max<int64_t>(3 * (f + 1), 8);
      break;
  }
  return static_cast<int32_t>(std::min<int64_t>(n, kMaxPods));
}

bool SkirmishDirector::LoadConfig() {
  auto bytes = platform::readWholeFile("skirmish.cfg");
  // A missing or unreadable file returns false and leaves the record untouched.
  if (!bytes) return false;
  // The bytes are viewed as text in place rather than copied, so they must stay alive until
  // LoadConfigText returns.
  LoadConfigText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

void SkirmishDirector::LoadConfigText(std::string_view text) {
  TokenFile file;
  file.OpenMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Record& r = record_;
  // Lines are read until NextLine stops returning a positive count. Keys are compared without
  // regard to case, unknown keys are skipped, and a key that appears again overwrites the earlier
  // value.
  while (file.NextLine() > 0) {
    const char* key = file.Token(0);
    const char* value = file.Token(1);
    auto is = [key](const char* name) { return strcasecmp(key, name) == 0; };
    // Only POD_SLOT_BEGIN works without a value. Every other line with no second token is skipped.
    if (is("POD_SLOT_BEGIN")) r.mode = 2;
    else if (!value) continue;
    else if (is("TIME_OF_DAY")) r.timeOfDay = plusOne(value);
    else if (is("MAP_NAME")) r.mapIndex = decimal(value);
    else if (is("PLAYER_CLAN")) r.playerClan = plusOne(value);
    else if (is("FRIENDLY_INTEL_LEVEL")) r.friendlyIntel = plusOne(value);
    else if (is("ENEMY_INTEL_LEVEL")) r.enemyIntel = plusOne(value);
    else if (is("FRIENDLY_ARMAMENT_LEVEL")) r.friendlyArmament = decimal(value);
    else if (is("ENEMY_ARMAMENT_LEVEL")) r.enemyArmament = decimal(value);
    else if (is("FRIENDLY_POWER_GRID")) r.friendlyPowerGrid = plusOne(value);
    else if (is("ENEMY_POWER_GRID")) r.enemyPowerGrid = plusOne(value);
    else if (is("ENEMY_FORCE")) r.enemyForce = plusOne(value);
    else if (is("PLAYER_VORANPOD_TYPE")) r.playerPodType = plusOne(value);
    else if (is("FRIENDLY_VORANPOD_TYPE")) r.friendlyPodType = plusOne(value);
    else if (is("FRIENDLY_TURRET_TYPE")) r.friendlyTurretType = plusOne(value);
    else if (is("ENEMY_TURRET_TYPE")) r.enemyTurretType = plusOne(value);
    else if (is("NUMBER_OF_FRIENDLY_VORANPODS")) r.friendlyPods = count(value, kMaxPods - 1);
    else if (is("NUMBER_OF_FRIENDLY_RAVENS")) r.friendlyRavens = count(value, kMaxRavens);
    else if (is("NUMBER_OF_FRIENDLY_TANKS")) r.friendlyTanks = count(value, kMaxTanks);
    else if (is("NUMBER_OF_FRIENDLY_TURRETS")) r.friendlyTurrets = count(value, kMaxTurrets);
    else if (is("ENEMY_CLAN")) r.enemyClan = plusOne(value);
    else if (is("NUMBER_OF_ENEMY_RAVENS")) r.enemyRavens = count(value, kMaxRavens);
    else if (is("NUMBER_OF_ENEMY_TANKS")) r.enemyTanks = count(value, kMaxTanks);
    else if (is("NUMBER_OF_ENEMY_TURRETS")) r.enemyTurrets = count(value, kMaxTurrets);
    else if ((key[0] == 'N' || key[0] == 'n') && strncasecmp(key, "NAME", 4) == 0 && key[4]) {
      // The text after NAME must be only digits and give an index from 0 to kNames-1. So NAME3
      // sets names[3], while NAME3x or NAME-1 is logged and ignored.
      char* end = nullptr;
      const long i = std::strtol(key + 4, &end, 10);
      if (!end || *end || i < 0 || i >= kNames) {
        DebugPrint("Skirmish name %.20s ignored\n", key);
        continue;
      }
      // The stored name is cut to at most kNameSize characters.
      r.names[i] = std::string(value).substr(0, kNameSize);
      DebugPrint("Name for index %d assigned to %s\n", static_cast<int>(i), r.names[i].c_str());
    }
  }
  // Once every line is read, all the team flags are set to the same value: true only when the
  // record's city is 3, 5, 7, 12, 19, 23, 25 or 27.
  const int32_t city = CityNumber();
  const bool flagged = city == 3 || city == 5 || city == 7 || city == 12 || city == 19 ||
                       city == 23 || city == 25 || city == 27;
  std::fill(std::begin(teamFlags_), std::end(teamFlags_), flagged);
}

std::string SkirmishDirector::NextPodName(bool friendly, int32_t team) {
  Record& r = record_;
  // Friendly pods take names[0], names[1] and so on in turn while the counter is below kNames.
  // After that, and for every enemy pod, the name is built from a stem and a counter.
  if (friendly && r.friendlyNamed < kNames) return r.names[r.friendlyNamed++];
  // The counter keeps climbing past the names already used. With a kNames of 8, the ninth friendly
  // pod is numbered 9, and the first enemy pod is numbered 1.
  const int32_t n = friendly ? ++r.friendlyNamed : ++r.enemyNamed;
  const char* stem = "Alliance";
  switch (team) {
    case 0:
    case 7:
      stem = "Disciple";
      break;
    case 1:
    case 8:
      stem = "Knight";
      break;
    case 2:
    case 9:
      stem = "Liberator";
      break;
    default:
      break;
  }
  return std::string(stem) + std::to_string(n);
}

SkirmishDirector& TheSkirmishDirector() {
  // One director is built on first use and shared by every exported call.
  static SkirmishDirector director;
  return director;
}

namespace SkirmishEntry {
namespace {

bool create() {
  // Replaces the director with a fresh default one, clearing its record and flags, and always
  // reports success.
  TheSkirmishDirector() = SkirmishDirector{};
  return true;
}
// The game mode word follows the file: a skirmish whose squad comes in
// the file (the campaign's random skirmish) is played to a full results
// file, end-game codes and salvage included, like a mission.
bool loadConfig() {
  SkirmishDirector& director = TheSkirmishDirector();
  if (!director.LoadConfig()) return false;
  // Only a POD_SLOT_BEGIN line sets mode 2, and that switches gGame.skirmish to 2.
  if (director.Current().mode == 2) gGame.skirmish = 2;
  return true;
}
int32_t setup() {
  return TheSkirmishDirector().Setup();
}
int32_t cityNumber() {
  return TheSkirmishDirector().CityNumber();
}
int32_t playerTeam() {
  return TheSkirmishDirector().PlayerTeam();
}

// The table is positional, so each function must sit in the field of SkirmishExports that matches
// its role.
constexpr SkirmishExports kExports{&create, &loadConfig, &setup, &cityNumber, &playerTeam};

}  // namespace

const SkirmishExports& Exports() {
  return kExports;
}

}  // namespace SkirmishEntry
