// The hand of god over one city: three spires feed an arc that, every few
// seconds, strikes the nearest object near its strike point. The city's
// buildings make it when the arc is switched on and end it when its anchor
// falls; a fallen spire switches its part off and the strikes come slower.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/sim/pods/sound_emitter.h"

class Handg {
 public:
  static constexpr int32_t kParts = 3;
  static constexpr int32_t kStartInterval = 480;
  static constexpr int32_t kHold = 60;
  static constexpr uint32_t kSearchFlags = 14830;
  static constexpr int32_t kSound = 100;
  static constexpr int32_t kSoundInterval = 30;
  static constexpr int32_t kBoltLift = 600;

  Handg();
  ~Handg();
  Handg(const Handg&) = delete;
  Handg& operator=(const Handg&) = delete;

  // The points of its path: each part's spire point, in order, then the
  // strike point last. Until the strike point is known it never strikes.
  void SetPoints(const std::vector<WorldPoint>& points);
  // Part 1..3 has fallen.
  void PartOff(int32_t part);
  // Once a tick.
  void Update();
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);

  int32_t LiveParts() const;
  int32_t Interval() const { return interval_; }
  bool Holding() const { return hold_ > 0; }
  // The struck object's id, -1 for none.
  int32_t Target() const { return target_; }
  int32_t Handle() const { return handle_; }

 private:
  void strike();
  const WorldPoint* strikePoint() const;

  int32_t handle_ = 0;
  std::array<bool, kParts> alive_{true, true, true};
  std::vector<WorldPoint> points_;
  // The strike point; the sound plays there.
  WorldPoint strike_{0, 0, 0};
  int32_t interval_ = kStartInterval;
  int32_t hold_ = kHold;
  int32_t elapsed_ = 0;
  uint32_t ticks_ = 0;
  int32_t target_ = -1;
  double targetDistance_ = 0.0;
  SoundEmitter sound_;
};

// Moves a cyclic index by delta over a list of points and returns that
// point; an empty list gives the origin.
WorldPoint PointListStep(const std::vector<WorldPoint>& points, int32_t* index, int32_t delta);
