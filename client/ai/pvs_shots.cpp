#include "client/ai/pvs_shots.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "client/core/system_services.h"
#include "client/render/city_environment.h"
#include "client/render/obj3d/object3d.h"
#include "client/render/pipe/pipe_clip.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/soft_raster.h"
#include "client/render/transform.h"

void SoftRasterShots::Shot(const WorldPoint& eye, int32_t pitch, int32_t heading, uint8_t* row,
                           uint32_t bytesPerRow) {
  lastMarked_ = 0;
  Object3D* city = city_ ? city_ : CityEnvironment::CityMesh();
  if (!city || !row || bytesPerRow == 0 || !RenderPipe::Initialised()) return;
  const RenderPipe::ViewVolume& view = RenderPipe::View();
  SoftRaster::Begin(static_cast<int32_t>(std::lround(view.right)),
                    static_cast<int32_t>(std::lround(view.bottom)));
  SoftRaster::Attach();
  Transform camera;
  camera.SetPosition(eye.x, eye.y, eye.z);
  camera.SetRotation(pitch, 0, heading & 4095);
  camera.Invert();
  RenderPipe::SetCameraPos(eye.x, eye.y, eye.z);
  Transform cityView;
  cityView.Compose(camera);
  // Every polygon of the mesh takes part: the zone row in force for the
  // drawing must not hide any.
  // The whole view goes to the raster in one flush, as many polygons as
  // the raster takes in a frame; the game's own bucket size comes back
  // after the shot.
  const int32_t capacity = RenderPipe::SetMainCapacity(SoftRaster::kMaxPolygons);
  RenderPipe::BeginFrame();
  RenderPipe::SetOcclusionRaster(1);
  city->DrawZoned(cityView);
  RenderPipe::EndFrame(true, RenderPipe::kKindRaster);
  RenderPipe::SetOcclusionRaster(0);
  RenderPipe::SetMainCapacity(capacity);
  const int64_t bits = std::min<int64_t>(int64_t{bytesPerRow} * 8, INT32_MAX);
  lastMarked_ = SoftRaster::Query(row, static_cast<int32_t>(bits), nullptr);
}

bool SoftRasterShots::StopRequested() {
  bool stop = false;
  while (KeyQueue::Pending() > 0) {
    if (KeyQueue::Wait() == 27) stop = true;
  }
  return stop;
}

namespace PvsShots {
PvsShotRenderer* Installed() {
  static SoftRasterShots shots;
  return &shots;
}
}  // namespace PvsShots
