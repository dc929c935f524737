#include "client/util/stand_ins.h"

#include <cstddef>

#include "client/util/call_probe.h"

namespace {
constexpr const char* kNames[] = {
    "AppSetEnvMapMode",
};
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<std::size_t>(StandIn::Count),
              "one name for every stand-in");
}  // namespace

const char* standInName(StandIn which) {
  const auto i = static_cast<std::size_t>(which);
  return i < static_cast<std::size_t>(StandIn::Count) ? kNames[i] : "?";
}

int32_t standIn(StandIn which, int32_t result) {
  return probeCall(standInName(which), result);
}

bool standInOn(StandIn which, void* object, bool result) {
  return probeObjectCall(standInName(which), object, result);
}
