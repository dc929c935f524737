// Everything the network offers the client core and the simulation.
#include "client/net/net_exports.h"

#include "client/core/seams/net_seam.h"
#include "client/net/game_link.h"
#include "client/net/pod_senders.h"

namespace NetLibrary {
const NetExports& Exports() {
  static const NetExports table{&net::Exports(), &net::InstallPodSenders};
  return table;
}
}  // namespace NetLibrary
