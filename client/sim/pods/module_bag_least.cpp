// Least module bag: until the bag is built it deals a fixed round of
// distinct module types, so that skirmish pods still carry something.
#include "client/core/type_codes.h"
#include "client/sim/least_calls.h"
#include "client/sim/pods/pod_queries.h"

int32_t DrawFromModuleBag(int32_t) {
  static constexpr int32_t kRound[] = {M_PULSE,  M_MORTAR, M_ROCKEYE, M_GAUSS,  M_PLASMA,
                                       M_REPAIR, M_MINES,  M_CLUSTER, M_PROTON, M_TSHIELD};
  static int32_t next = 0;
  leastCall("ModuleBag::Draw", nullptr);
  const int32_t type = kRound[next];
  next = (next + 1) % static_cast<int32_t>(sizeof kRound / sizeof kRound[0]);
  return type;
}
