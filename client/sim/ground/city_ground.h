// The ground's entry points for the client core. Until the city environment
// loads the city's own mesh, the ground of every city is the sample
// generator's.
#pragma once

struct GroundExports;
struct CollisionMeshView;

namespace CityGround {
const GroundExports& Exports();
// The ground mesh of the loaded city (empty before a load).
const CollisionMeshView& Mesh();
}  // namespace CityGround
