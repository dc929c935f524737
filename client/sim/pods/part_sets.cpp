// The four part sets, read through the articulated body's part loader, and
// the jump table.
#include "client/sim/pods/part_sets.h"

#include <memory>
#include <utility>

#include "client/sim/pods/pod_poses.h"
#include "client/util/debug_log.h"

namespace {

constexpr const char* kPartNames[kPartSetCount][kPartsPerSet] = {
    {"pod.dat", "body.dat", "leg_upper_right.dat", "leg_lower_right.dat", "foot_right.dat",
     "leg_upper_left.dat", "leg_lower_left.dat", "foot_left.dat"},
    {"s_pod.dat", "s_body.dat", "s_leg_upper_right.dat", "s_leg_lower_right.dat",
     "s_foot_right.dat", "s_leg_upper_left.dat", "s_leg_lower_left.dat", "s_foot_left.dat"},
    {"hwhead.dat", "hwbody.dat", "hwuplegr.dat", "hwlowlegr.dat", "hwfootr.dat", "hwuplegl.dat",
     "hwlowlegl.dat", "hwfootl.dat"},
    {"hshead.dat", "hsbody.dat", "hsuplegr.dat", "hslowlegr.dat", "hsfootr.dat", "hsuplegl.dat",
     "hslowlegl.dat", "hsfootl.dat"},
};
// The body is the part that carries the pod's rise and fall.
constexpr int32_t kBodySlot = 1;
constexpr uint32_t kHeadMember = 0;

bool loadPart(PartSet& set, const char* name, uint32_t member, bool drivesPosition) {
  return set.LoadPart(name, member, drivesPosition);
}

PodPartSets::PartLoader gPartLoader = loadPart;
PodPartSets::PoseLoader gPoseLoader = LoadPodPoses;
std::unique_ptr<PartSet> gSets[kPartSetCount];
PodPoseData gPoses;
bool gLoaded = false;

}  // namespace

namespace PodPartSets {

const char* PartName(int32_t set, int32_t slot) {
  if (set < 0 || set >= kPartSetCount || slot < 0 || slot >= kPartsPerSet) return nullptr;
  return kPartNames[set][slot];
}

void SetLoaders(PartLoader parts, PoseLoader poses) {
  gPartLoader = parts ? parts : loadPart;
  gPoseLoader = poses ? poses : LoadPodPoses;
}

bool Load() {
  Free();
  std::unique_ptr<PartSet> sets[kPartSetCount];
  for (int32_t s = 0; s < kPartSetCount; ++s) {
    // Free runs first, so after a failed load Set and Poses return null and no sets are held. The
    // sets are built in locals and moved into gSets only once every part and the jump table have
    // passed, so a failure frees the half-built sets when the locals go out of scope.
    sets[s] = std::make_unique<PartSet>();
    for (int32_t p = 0; p < kPartsPerSet; ++p) {
      // The loop index is passed as the member, so part k becomes the track of member k. Only slot
      // 1, the body, is loaded with drivesPosition set.
      if (!gPartLoader(*sets[s], kPartNames[s][p], uint32_t(p), p == kBodySlot)) {
        DebugPrint("Failed to load pod part %s.\n", kPartNames[s][p]);
        return false;
      }
    }
    // The fittings on the head (skin plate, guns, launchers, the jets) turn
    // with it: their tracks follow the head's.
    for (uint32_t member : kHeadFollowers) {
      // A follower that cannot be added fails the whole load without writing to the debug log.
      if (!sets[s]->AddPart(kHeadMember, member)) return false;
    }
    // The closing member goes in after the eight parts and all head followers, once for each set.
    sets[s]->AddMember(kPartSetClosingMember);
  }
  PodPoseData poses;
  if (!gPoseLoader(&poses)) return false;
  // Each of the three leg tables and the height table needs at least kJumpFrames (60) entries,
  // because a running jump reads frames 0 to 59.
  for (const auto& l : poses.leg)
    if (l.size() < static_cast<size_t>(kJumpFrames)) return false;
  if (poses.height.size() < static_cast<size_t>(kJumpFrames)) return false;
  // This is the commit point: nothing global changes until every check above has passed.
  for (int32_t s = 0; s < kPartSetCount; ++s) gSets[s] = std::move(sets[s]);
  gPoses = std::move(poses);
  gLoaded = true;
  return true;
}

void Free() {
  for (auto& s : gSets) s.reset();
  gPoses = PodPoseData();
  gLoaded = false;
}

// Stays null until Load has succeeded, even if gSets holds pointers.
PartSet* Set(int32_t index) {
  if (!gLoaded || index < 0 || index >= kPartSetCount) return nullptr;
  return gSets[index].get();
}

// Light and middle classes walk with set 0 and the heavy class with set 2. StanceSet below picks 1
// or 3 in the same way.
PartSet* WalkSet(bool heavy) {
  return Set(heavy ? 2 : 0);
}

PartSet* StanceSet(bool heavy) {
  return Set(heavy ? 3 : 1);
}

const PodPoseData* Poses() {
  return gLoaded ? &gPoses : nullptr;
}

}  // namespace PodPartSets
