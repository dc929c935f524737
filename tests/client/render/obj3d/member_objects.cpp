/*
 * Backs the hierarchy tests with member-object ops that record every call. memberLog() is a
 * function-local static shared by all tests, so installMemberObjects resets it before installing
 * the ops. The log owns every Object3D the load op builds.
 */
#include "tests/client/render/obj3d/member_objects.h"

#include <algorithm>
#include <cstdio>

namespace obj3d_test {

MemberLog& memberLog() {
  static MemberLog log;
  return log;
}

void installMemberObjects() {
  memberLog() = MemberLog{};
  MemberObjectOps ops;
  // Logs "name scale" with %g, so 1 prints as "1" and 0.5 as "0.5". Returns null when the mesh
  // cannot load, and sets the load scale only around LoadMesh, restoring 1 afterwards.
  ops.load = [](const char* name, int32_t, int32_t, float scale) -> Object3D* {
    char line[96];
    std::snprintf(line, sizeof line, "%s %g", name, double(scale));
    memberLog().loads.push_back(line);
    if (!Mesh::Load(name, scale)) return nullptr;
    auto object = std::make_unique<Object3D>();
    Object3D::SetLoadScale(scale);
    object->LoadMesh(name, 1, false);
    Object3D::SetLoadScale(1.0f);
    memberLog().objects.push_back(std::move(object));
    return memberLog().objects.back().get();
  };
  ops.mesh = [](Object3D* o, int32_t level) -> Mesh* {
    // Levels without their own mesh use the one below.
    return o->LevelMesh(level);
  };
  // Returns true, meaning culled, for any name listed in culled.
  ops.draw = [](Object3D* o, const Transform&, const Transform&, int32_t) {
    memberLog().draws.push_back(o->Name());
    const auto& c = memberLog().culled;
    return std::find(c.begin(), c.end(), o->Name()) != c.end();
  };
  ops.defer = [](void*) { ++memberLog().defers; };
  SetMemberObjectOps(ops);
}

}  // namespace obj3d_test
