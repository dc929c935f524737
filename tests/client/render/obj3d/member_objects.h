// Hierarchy members for tests: each object holds the meshes it loaded, and
// every load, draw and deferral is recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/render/obj3d/hierarchy.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/object3d.h"

namespace obj3d_test {

struct MemberLog {
  std::vector<std::unique_ptr<Object3D>> objects;
  std::vector<std::string> loads;  // "name scale"
  std::vector<std::string> draws;
  int32_t defers = 0;
  // Names whose draw reports the member culled.
  std::vector<std::string> culled;
};
MemberLog& memberLog();
// Installs the recording ops over a fresh log.
void installMemberObjects();

}  // namespace obj3d_test
