#include "client/sim/orbit_camera.h"

#include "client/core/seams/sim_seam.h"
#include "client/render/transform.h"
#include "client/sim/sim_state.h"
#include "client/sim/view_cameras.h"

namespace OrbitCameraEntry {

// The pod of the id as an object, or null (in the pods' file: the pods'
// headers and the camera's cannot meet in one file).
PhysicalObject* PodObject(int32_t podId);

namespace {

// One orbit camera looking at the pod it follows; the external view is off
// until switched on.
struct Orbit {
  OrbitCamera camera;
  LookAtCamera lookAt;
  bool external = false;
};
Orbit gOrbit;

void attach(int32_t podId) {
  PhysicalObject* pod = PodObject(podId);
  if (pod == nullptr) {
    gOrbit.camera.Detach();
    return;
  }
  gOrbit.camera.Attach(static_cast<uint32_t>(podId), pod, &gOrbit.lookAt);
}

bool active() {
  return gOrbit.external && gOrbit.camera.Attached();
}

void update(Transform* eye) {
  // The followed pod may have gone since the attach.
  if (!gOrbit.camera.Attached() ||
      PodObject(static_cast<int32_t>(gOrbit.camera.owner)) == nullptr) {
    gOrbit.camera.Detach();
    return;
  }
  gOrbit.camera.Update(true, gPlayerIsObserver);
  LookAtCamera::View view;
  if (eye == nullptr || !gOrbit.lookAt.GetView(&view)) return;
  eye->SetPosition(view.eye.x, view.eye.y, view.eye.z);
  eye->SetRotation(view.pitch, 0, view.heading & 4095);
}

bool toggle() {
  gOrbit.external = !gOrbit.external;
  return active();
}

constexpr OrbitExports kEntries{&attach, &active, &update, &toggle};

}  // namespace

const OrbitExports& Exports() {
  return kEntries;
}

}  // namespace OrbitCameraEntry
