// A jointed model: up to 32 member meshes, each a 3D object with its own
// transform, linked into a parent/child tree, with up to 30 attachment
// points and the model's extents. <name>.LST lists the members; the tree and
// the points come from marker polygons inside the members' meshes.
#pragma once

#include <cstdint>

#include "client/render/transform.h"

class Mesh;
class Object3D;

// What a hierarchy asks of its members' 3D objects.
struct MemberObjectOps {
  // Loads a member's object with its detail levels at the scale; null when
  // its mesh did not load.
  Object3D* (*load)(const char* name, int32_t a, int32_t b, float scale) = nullptr;
  // The object's mesh of a detail level (0..4), or null.
  Mesh* (*mesh)(Object3D* object, int32_t level) = nullptr;
  // Draws the object placed by the composed transform; true when culled.
  bool (*draw)(Object3D* object, const Transform& composed, const Transform& camera,
               int32_t flag) = nullptr;
  // Puts a visibility entry off to a later frame.
  void (*defer)(void* visEntry) = nullptr;
};
void SetMemberObjectOps(const MemberObjectOps& ops);

struct HierarchyMember {
  Object3D* object = nullptr;
  Transform transform;
  Transform composed;
  float offset[3] = {};
  float baseOffset[3] = {};
  float work[3] = {};
  int32_t heading = 0, pitch = 0, roll = 0;
  int32_t parent = 0;     // index + 1; 0 none
  int32_t lastChild = 0;  // index + 1; 0 none
};

struct AttachPoint {
  uint8_t used = 0;
  uint32_t member = 0;
  float position[3] = {};
};

class Hierarchy {
 public:
  static constexpr int32_t kMaxMembers = 32;
  static constexpr int32_t kMaxAttachPoints = 30;

  // Loads name + ".LST" and its members, links them; the member count. No
  // member, or more than 32, ends the game.
  int32_t Load(const char* name, int32_t a = 0, int32_t b = 0);
  // The tree, attachment points and extents from the members' markers.
  void LinkMembers();
  void ApplyTransform(const Transform& placement);
  // Draws every member; when all were culled the entry is deferred.
  void DrawMembers(const Transform& camera, void* visEntry, int32_t flag);
  void SetMemberPosition(int32_t i, float x, float y, float z);
  void SetMemberRotation(int32_t i, int32_t heading, int32_t pitch, int32_t roll);
  void SetMemberScale(int32_t i, float sx, float sy, float sz);
  // Member i's object; a member that is not there ends the game.
  Object3D* Report(int32_t i);
  const float* GetAttachPoint(int32_t k) const;
  bool AttachPointPos(int32_t k, float out[3]) const;
  bool AttachPointPosOffset(int32_t k, const float localOffset[3], float out[3]) const;
  const Transform* GetMemberTransform(int32_t i) const;
  const int32_t* GetExtents() const { return extents; }
  const float* GetExtentsF() const { return extentsF; }
  Object3D* GetMemberPlacement(int32_t i, int32_t* a, int32_t* b, int32_t position[3]) const;
  void CopyFrom(const Hierarchy& other);

  int32_t Count() const { return count; }
  const HierarchyMember& Member(int32_t i) const { return members[i]; }
  const AttachPoint& Point(int32_t k) const { return points[k]; }

  int32_t reserved = 0;
  int32_t count = 0;
  HierarchyMember members[kMaxMembers];
  AttachPoint points[kMaxAttachPoints];
  int32_t extents[6] = {};
  float extentsF[6] = {};
};
