// The AI's view of the unit it moves: the unit is held by pointer for the
// life of its AI parts, but whether it is still in play is asked through its
// id, which the registry drops when the unit goes.
#pragma once

class PhysicalObject;

namespace EntityRef {
// True when there is no unit or its id no longer resolves to a live object.
bool IsEmpty(const PhysicalObject* entity);
}  // namespace EntityRef
