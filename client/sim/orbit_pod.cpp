/*
 * Resolves a pod id to its object for the orbit camera's lookups.
 */
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/robot.h"

namespace OrbitCameraEntry {

PhysicalObject* PodObject(int32_t podId) {
  return FindPod(podId);
}

}  // namespace OrbitCameraEntry
