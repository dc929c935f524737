// An area force: once made, it asks the awareness system for every object
// around its centre and sends each of them the blast's damage.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class EForce {
 public:
  static constexpr int32_t kAlertRadius = 60000;
  static constexpr uint32_t kSearchFlags = 0x1FF00;
  static constexpr int32_t kBuildingDamage = 1000;

  // The kind word names the blast's damage (Rules::TypeValue). The points
  // are copied.
  EForce(int32_t ownerId, int32_t kind, const WorldPoint& centre, int32_t radius,
         const WorldPoint& second, int32_t strength);
  ~EForce();
  EForce(const EForce&) = delete;
  EForce& operator=(const EForce&) = delete;

  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_ = 0;
  int32_t ownerId_;
  int32_t kind_;
  int32_t strength_;
  WorldPoint centre_;
  [[maybe_unused]] int32_t radius_;
  [[maybe_unused]] WorldPoint second_;
};
