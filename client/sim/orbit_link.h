// The entry points through which the client core drives the external
// view's orbit camera.
#pragma once

struct OrbitEntryPoints;

namespace OrbitLink {
const OrbitEntryPoints& EntryPoints();
}  // namespace OrbitLink
