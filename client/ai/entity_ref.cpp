/*
 * Reports an AI unit pointer as empty when null, negative-id, or no longer registered.
 */
#include "client/ai/entity_ref.h"

#include "client/core/id_registry.h"
#include "client/sim/physical_object.h"

namespace EntityRef {
bool IsEmpty(const PhysicalObject* entity) {
  return entity == nullptr || entity->id < 0 || IdRegistry::Find(entity->id) == nullptr;
}
}  // namespace EntityRef
