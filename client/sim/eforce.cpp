#include "client/sim/eforce.h"

#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/physical_object.h"
#include "client/sim/rules.h"

namespace {
MsgWord receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<EForce*>(object)->OnMessage(kind, args) : 0;
}
}  // namespace

EForce::EForce(int32_t ownerId, int32_t kind, const WorldPoint& centre, int32_t radius,
               const WorldPoint& second, int32_t strength)
    : ownerId_(ownerId),
      kind_(kind),
      strength_(strength),
      centre_(centre),
      radius_(radius),
      second_(second) {
  MessageSystem::setHandler(MSG_EFORCE, &receive);
  handle_ = MessageSystem::Register(MSG_EFORCE, this);
  AwarenessLink::AreaAlert(handle_, centre_, kAlertRadius, kSearchFlags, ownerId_);
}

EForce::~EForce() {
  MessageSystem::Release(handle_);
}

MsgWord EForce::OnMessage(int32_t kind, const MsgArgs& args) {
  if (kind != MSG_INRANGE) return 0;
  // The alert hands the object over for the length of this call only.
  const auto* object = reinterpret_cast<const PhysicalObject*>(args[0]);
  if (!object) return 0;
  // The blast strikes the side of the object that faces it: a pod takes
  // damage only on one of its four sections.
  int32_t section = 2;
  const int32_t damage =
      object->type == E_XMESH
          ? kBuildingDamage
          : Rules::AreaDamage(centre_, object->position, kind_, gValues, object->heading, &section);
  if (damage != 0) {
    IdRegistry::SendToId(object->id, MSG_EDAMAGE, ownerId_, kind_, damage, section, strength_);
  }
  return 0;
}
