// The builder's camera shots of the city mesh through the render pipe's
// occlusion raster into the software depth and polygon-id raster.
#pragma once

#include "client/ai/pvs.h"

class Object3D;

class SoftRasterShots final : public PvsShotRenderer {
 public:
  // Null: the city environment's mesh at the time of the shot.
  explicit SoftRasterShots(Object3D* city = nullptr) : city_(city) {}
  void Shot(const WorldPoint& eye, int32_t pitch, int32_t heading, uint8_t* row,
            uint32_t bytesPerRow) override;
  // Esc (27) among the keys typed since the last question.
  bool StopRequested() override;
  // Polygons marked by the last shot (tests).
  int32_t LastMarked() const { return lastMarked_; }

 private:
  Object3D* city_;
  int32_t lastMarked_ = 0;
};

namespace PvsShots {
// The renderer the program installs (Pvs::SetShotRenderer).
PvsShotRenderer* Installed();
}  // namespace PvsShots
