/*
 * Builds and poses a jointed model whose members are 3D objects named in a .LST listing. Every
 * touch of a member object (loading, reaching its mesh at a detail level, drawing, deferring) goes
 * through the hooks set by SetMemberObjectOps, so those must be installed before Load; a missing
 * hook makes that step give null or count as culled. Load reads the members and calls LinkMembers,
 * which derives the parent tree, attachment points and extents from marker polygons. Each frame,
 * callers set member offsets and rotations, then ApplyTransform fills every composed transform
 * that DrawMembers, the attach-point queries and GetMemberPlacement read.
 */
#include "client/render/obj3d/hierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/render/obj3d/mesh.h"
#include "client/render/render_fatal.h"
#include "client/util/token_file.h"

namespace {
constexpr const char* kSource = "GameClient\\obj3d\\hier";
// The hooks shared by all hierarchies: a copy of what SetMemberObjectOps was last given.
MemberObjectOps gOps;

// A null object or a missing mesh hook gives null, so callers skip such members.
Mesh* levelMesh(Object3D* object, int32_t level) {
  return object && gOps.mesh ? gOps.mesh(object, level) : nullptr;
}
}  // namespace

void SetMemberObjectOps(const MemberObjectOps& ops) {
  gOps = ops;
}

int32_t Hierarchy::Load(const char* name, int32_t a, int32_t b) {
  TokenFile file;
  file.Open(std::string(name ? name : "") + ".LST", false);
  count = 0;
  int tokens;
  // One line per member: token 0 is the object name, the optional token 1 its scale; a NextLine
  // result of 0 or less ends the list.
  while ((tokens = file.NextLine()) > 0) {
    if (count >= kMaxMembers) {
      RenderFatal("Invalid data file encountered.", "Too many members in hierchial list.",
                  kSource, 0);
      return count;
    }
    float scale = 1.0f;
    if (tokens > 1) {
      const float s = std::strtof(file.Token(1), nullptr);
      // Scales of 0.1 or less, and unparsable text (strtof gives 0), fall back to 1; e.g. "arm
      // 0.05" loads at 1.0 and "arm 2.5" at 2.5.
      if (s > 0.1f) scale = s;
    }
    Object3D* object = gOps.load ? gOps.load(file.Token(0), a, b, scale) : nullptr;
    // A line whose object fails to load takes no slot, so member indices count only the loaded
    // lines.
    if (!object) continue;
    // Recentring puts each mesh's lowest link target at its origin before LinkMembers measures
    // offsets.
    for (int32_t level = 0; level < 5; ++level) {
      Mesh* m = levelMesh(object, level);
      // Levels without their own mesh share the one below.
      if (m && (level == 0 || m != levelMesh(object, level - 1))) m->RecentreOnLinkTarget();
    }
    HierarchyMember& mem = members[count];
    // Resets the slot so a reload keeps no parent, offset or rotation from an earlier list.
    mem = HierarchyMember{};
    mem.object = object;
    mem.transform.SetPosition(0, 0, 0);
    ++count;
  }
  if (count == 0) {
    RenderFatal("Invalid data file encountered.", "No members of hierchial list found.", kSource,
                0);
    return 0;
  }
  // Runs only once every member is in place, since linking compares each member's markers with all
  // the others.
  LinkMembers();
  return count;
}

void Hierarchy::LinkMembers() {
  // Member j becomes a child of i when j's mesh has a link target (120..139) that one of i's
  // markers (100..119) looks for; with several matching parents the highest i wins, and lastChild
  // keeps only the last matching j.
  for (int32_t i = 0; i < count; ++i) {
    const Mesh* mi = levelMesh(members[i].object, 0);
    if (!mi) continue;
    const std::vector<LinkMarker> markers = mi->CollectLinkMarkers();
    if (markers.empty()) continue;
    for (int32_t j = 0; j < count; ++j) {
      if (j == i) continue;
      const Mesh* mj = levelMesh(members[j].object, 0);
      float offset[3];
      if (!mj || !mj->FindLinkOffset(markers, offset)) continue;
      members[j].parent = i + 1;
      members[i].lastChild = j + 1;
      // The offset carries j's matched target corner onto i's marker in i's coordinates;
      // baseOffset keeps it for SetMemberPosition to add to.
      for (int c = 0; c < 3; ++c) members[j].offset[c] = members[j].baseOffset[c] = offset[c];
    }
  }
  // Attachment point k comes from the first member in list order whose mesh has polygon 150 + k;
  // points nobody has stay zeroed with used 0.
  for (int32_t k = 0; k < kMaxAttachPoints; ++k) {
    points[k] = AttachPoint{};
    for (int32_t i = 0; i < count; ++i) {
      const Mesh* m = levelMesh(members[i].object, 0);
      if (m && m->AttachPointCentroid(k, points[k].position)) {
        points[k].used = 1;
        points[k].member = uint32_t(i);
        break;
      }
    }
  }
  // Extents are the union of each meshed member's integer box shifted by its link offset; if no
  // member has a mesh, extents keep their earlier values.
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    const Mesh* m = levelMesh(members[i].object, 0);
    if (!m) continue;
    int32_t moved[6];
    for (int c = 0; c < 3; ++c) {
      const float o = members[i].offset[c];
      // Offsets that are not finite or beyond ±1e9 count as 0, so the int32 conversion cannot
      // overflow; fractions truncate, e.g. 12.7 adds 12.
      const int32_t io = std::isfinite(o) && std::fabs(o) < 1.0e9f ? int32_t(o) : 0;
      moved[c] = m->ibox[c] + io;
      moved[c + 3] = m->ibox[c + 3] + io;
    }
    for (int c = 0; c < 3; ++c) {
      extents[c] = first ? moved[c] : std::min(extents[c], moved[c]);
      extents[c + 3] = first ? moved[c + 3] : std::max(extents[c + 3], moved[c + 3]);
    }
    first = false;
  }
  for (int c = 0; c < 6; ++c) extentsF[c] = float(extents[c]);
}

void Hierarchy::ApplyTransform(const Transform& placement) {
  // Runs in list order: a child's position is its offset taken through the parent's local
  // transform, so a parent listed before the child has already been moved this pass.
  for (int32_t i = 0; i < count; ++i) {
    HierarchyMember& m = members[i];
    if (m.parent > 0 && m.parent <= count) {
      float out[3];
      members[m.parent - 1].transform.TransformPoint(m.offset, out);
      m.transform.SetPositionF(out[0], out[1], out[2]);
    }
    // Composed restarts from the placement on every call, so nothing accumulates across frames.
    m.composed = placement;
    m.composed.MultiplyLocal(m.transform);
  }
}

void Hierarchy::DrawMembers(const Transform& camera, void* visEntry, int32_t flag) {
  bool allCulled = true;
  for (int32_t i = 0; i < count; ++i) {
    HierarchyMember& m = members[i];
    // A member with no draw hook counts as culled.
    const bool culled = gOps.draw ? gOps.draw(m.object, m.composed, camera, flag) : true;
    allCulled = allCulled && culled;
  }
  // Only when every member was culled, or there are none, is the entry handed to defer.
  if (allCulled && visEntry && gOps.defer) gOps.defer(visEntry);
}

void Hierarchy::SetMemberPosition(int32_t i, float x, float y, float z) {
  if (i < 0 || i >= count) return;
  HierarchyMember& m = members[i];
  // Positions are deltas from the linked baseOffset, e.g. base (0,40,0) plus (0,5,0) gives offset
  // (0,45,0).
  m.offset[0] = m.baseOffset[0] + x;
  m.offset[1] = m.baseOffset[1] + y;
  m.offset[2] = m.baseOffset[2] + z;
  auto whole = [](float v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f ? int32_t(v) : 0; };
  // The local transform gets truncated whole numbers, but a member with a parent has its position
  // replaced in ApplyTransform from the float offset.
  m.transform.SetPosition(whole(m.offset[0]), whole(m.offset[1]), whole(m.offset[2]));
}

void Hierarchy::SetMemberRotation(int32_t i, int32_t heading, int32_t pitch, int32_t roll) {
  if (i < 0 || i >= count) return;
  HierarchyMember& m = members[i];
  // Kept for GetMemberPlacement; SetRotation takes them as pitch, roll, heading.
  m.heading = heading;
  m.pitch = pitch;
  m.roll = roll;
  m.transform.SetRotation(pitch, roll, heading);
}

void Hierarchy::SetMemberScale(int32_t i, float sx, float sy, float sz) {
  if (i < 0 || i >= count) return;
  members[i].transform.SetScale(sx, sy, sz);
}

Object3D* Hierarchy::Report(int32_t i) {
  // An out-of-range index goes to RenderFatal, and null is returned if that call comes back.
  if (i < 0 || i >= count) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Requested hierachy report %d and couldn't find it out of %d available.", i,
                  count);
    RenderFatal("Invalid data file encountered.", text, kSource, 204);
    return nullptr;
  }
  return members[i].object;
}

const float* Hierarchy::GetAttachPoint(int32_t k) const {
  if (k < 0 || k >= kMaxAttachPoints || !points[k].used) return nullptr;
  return points[k].position;
}

bool Hierarchy::AttachPointPos(int32_t k, float out[3]) const {
  const float zero[3] = {0, 0, 0};
  return AttachPointPosOffset(k, zero, out);
}

bool Hierarchy::AttachPointPosOffset(int32_t k, const float localOffset[3], float out[3]) const {
  if (k < 0 || k >= kMaxAttachPoints || !points[k].used) return false;
  const AttachPoint& p = points[k];
  // localOffset is in the member's own frame; the result uses the composed working matrix, so it
  // reflects the last ApplyTransform.
  const float in[3] = {p.position[0] + localOffset[0], p.position[1] + localOffset[1],
                       p.position[2] + localOffset[2]};
  ::TransformPoint(in, out, members[p.member].composed.working);
  return true;
}

const Transform* Hierarchy::GetMemberTransform(int32_t i) const {
  return i >= 0 && i < count ? &members[i].composed : nullptr;
}

Object3D* Hierarchy::GetMemberPlacement(int32_t i, int32_t* a, int32_t* b,
                                        int32_t position[3]) const {
  if (i < 0 || i >= count) return nullptr;
  const HierarchyMember& m = members[i];
  // a receives heading and b pitch; roll is not reported.
  if (a) *a = m.heading;
  if (b) *b = m.pitch;
  const float origin[3] = {0, 0, 0};
  float out[3];
  ::TransformPoint(origin, out, m.composed.working);
  // The position is where the composed transform puts the member's origin, rounded half away from
  // zero; e.g. 10.5 gives 11, and non-finite or huge values give 0.
  for (int c = 0; c < 3; ++c)
    position[c] = std::isfinite(out[c]) && std::fabs(out[c]) < 2.0e9f ? int32_t(std::lround(out[c])) : 0;
  return m.object;
}

void Hierarchy::CopyFrom(const Hierarchy& other) {
  count = other.count;
  // All 32 slots are copied, including those past count; reserved is left as it was.
  for (int32_t i = 0; i < kMaxMembers; ++i) members[i] = other.members[i];
  for (int32_t k = 0; k < kMaxAttachPoints; ++k) points[k] = other.points[k];
  for (int c = 0; c < 6; ++c) {
    extents[c] = other.extents[c];
    extentsF[c] = other.extentsF[c];
  }
}
