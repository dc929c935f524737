// "skirmish.cfg" read into the director; its tables and names must stay in
// range whatever the file says.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/sim/skirmish_director.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkirmishDirector director;
  director.LoadConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
  const int32_t city = director.CityNumber();
  // Whatever the text says, the city must end up from 1 through 27.
  if (city < 1 || city > 27) __builtin_trap();
  const SkirmishDirector::Record& r = director.Current();
  if (r.friendlyPods < 0 || r.enemyTanks > SkirmishDirector::kMaxTanks) __builtin_trap();
  const int32_t enemies = SkirmishDirector::EnemyPods(r.enemyForce, r.friendlyPods);
  if (enemies < 2 || enemies > SkirmishDirector::kMaxPods) __builtin_trap();
  // Ten names alternate the first argument, true for even i, and each must stay within kNameSize +
  // 16 characters.
  for (int i = 0; i < 10; ++i) {
    if (director.NextPodName(i % 2 == 0, i).size() > SkirmishDirector::kNameSize + 16)
      __builtin_trap();
  }
  return 0;
}
