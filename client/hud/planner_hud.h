// The planner: a heading-up radar at the bottom left over the city's map
// picture, turned and scaled around the player's pod, with a compass ring,
// the other objects as blips, timed pings and team markers, and a point to
// pick for drops and radio orders.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "client/hud/hud_surface.h"
#include "client/hud/panel_world.h"

class PlannerHud : public HudSurface {
 public:
  static constexpr int32_t kSize = 128;
  static constexpr float kMinZoom = 0.014f;
  static constexpr size_t kMaxPings = 64;
  static constexpr uint32_t kPingSeconds = 11;
  static constexpr int32_t kMinRange = 1500, kMaxRange = 50000;

  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;

  void ScaleUp();
  void ScaleDown();
  void ResetView();
  void HandleInput(int32_t viewPod);
  // A ping around a world point, its circle as wide as the distance.
  void AddPing(int32_t x, int32_t z, int32_t distance);
  // The picked point while one is marked.
  bool PickPoint(int32_t* x, int32_t* z) const;

  // 16.16 picture coordinate of a world coordinate on a map of mapSize.
  static int64_t WorldToMap(int32_t coordinate, int32_t mapSize);
  // The radar position of a world point seen from the player's; true when
  // it lies inside the radar (then drawn in place), else it is pushed to
  // the edge unless forced.
  static bool WorldToRadar(int32_t playerX, int32_t playerZ, int32_t heading, int32_t x,
                           int32_t z, float zoom, int32_t mapSize, bool force, int32_t* outX,
                           int32_t* outY);
  // The square map picture turned by the 12-bit angle and scaled (map
  // texels per panel pixel) around the 16.16 picture point, filled as one
  // textured quad into a 128 x 128 buffer; pixels off the map are 0.
  static void FillMap(const uint8_t* map, int32_t mapSize, int64_t centreU, int64_t centreV,
                      int32_t angle, double texelsPerPixel, uint8_t* out);

  float zoom() const { return zoom_; }
  void setZoom(float zoom) { zoom_ = zoom; }
  int32_t range() const { return range_; }
  size_t pings() const { return pings_.size(); }
  int32_t mapSize() const { return mapSize_; }
  // The map picture (tests); null gives the empty map.
  void SetMap(const uint8_t* pixels, int32_t width, int32_t height);

 protected:
  struct Ping {
    int32_t x, z, distance;
    uint32_t born;
  };
  struct Marker {
    bool valid = false;
    int32_t x = 0, z = 0, range = 0;
  };
  void drawRing(int32_t heading);
  void drawBlip(int32_t x, int32_t y, int32_t team, int32_t type, bool flicker);
  void dot(int32_t x, int32_t y, uint8_t colour);

  std::unique_ptr<uint8_t[]> map_;
  int32_t mapSize_ = 0;
  std::unique_ptr<uint8_t[]> frame_;
  int32_t frameWidth_ = 0, frameHeight_ = 0;
  uint8_t work_[kSize * kSize] = {};
  float zoom_ = 0.2f;
  int32_t markX_ = 0, markY_ = 0;
  bool marked_ = false;
  int32_t pickX_ = 0, pickZ_ = 0;
  uint32_t blinkTime_ = 0;
  int32_t range_ = 2000;
  int32_t pickAngle_ = 0;
  uint32_t lastMotion_ = 0;
  bool lastButton1_ = false, lastButton3_ = false;
  int32_t lastX_ = 0, lastZ_ = 0, lastHeading_ = -1;
  int32_t skip_ = 0;
  int32_t mode_ = 0;
  std::deque<Ping> pings_;
  Marker markers_[4];
  uint8_t flicker_[1024] = {};
  int32_t flickerCursor_ = 0;
};

extern PlannerHud gPlannerHud;
