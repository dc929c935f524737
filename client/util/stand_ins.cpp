/*
 * Maps each StandIn value to its entry in kNames and reports calls to the probe under that name;
 * an index at or past Count, which is every value while Count is zero, yields "?".
 */
#include "client/util/stand_ins.h"

#include <array>
#include <cstddef>

#include "client/util/call_probe.h"

namespace {
// One name for every stand-in, in the enumeration's order.
constexpr std::array<const char*, static_cast<std::size_t>(StandIn::Count)> kNames{};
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
