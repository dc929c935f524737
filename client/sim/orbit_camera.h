// The entry points through which the client core drives the external
// view's orbit camera.
#pragma once

struct OrbitExports;

namespace OrbitCameraEntry {
const OrbitExports& Exports();
}  // namespace OrbitCameraEntry
