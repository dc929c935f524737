// The network's one table of exports, which `direct` installs in the
// client core (client/core/seams/net_seam.h).
#pragma once

struct NetExports;

namespace NetLibrary {
const NetExports& Exports();
}  // namespace NetLibrary
