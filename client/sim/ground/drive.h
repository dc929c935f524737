// The drive of an object: brings its speed and heading toward the wanted
// values each tick, with per-class acceleration, braking, turn rate and
// mass (steps per tick) from the game values.
#pragma once

#include <cstdint>

class PhysicalObject;

inline constexpr uint32_t kStatusHoverJet = 1u << 24;
inline constexpr uint32_t kStatusJumpJet = 1u << 25;

class Drive {
 public:
  Drive(PhysicalObject* owner, bool lowEnergy);
  // Loads the class's values; mass and turn rate are kept to 0..256 so
  // that edited values cannot spin the per-tick loops.
  void Init(bool lowEnergy);
  void Update();
  void UpdateSpeed();
  void UpdateHeading();
  void SetSpeed(int32_t v);
  void SetHeading(int32_t h);
  void ClearHeading(int32_t turn);
  void SnapHeading(int32_t h);
  void SnapSpeed(int32_t v);
  int32_t VerticalSpeed() const;
  int32_t TurnRate() const;
  int32_t MaxSpeed() const;
  int32_t MaxReverseSpeed() const;
  // One drive step on a copy: the speed and heading it would give.
  void Predict(int32_t speed, int32_t heading, int32_t* outSpeed, int32_t* outHeading) const;

  PhysicalObject* owner = nullptr;
  int32_t maxSpeed = 0;
  int32_t maxReverseSpeed = 0;
  int32_t accelFwd = 0;
  int32_t accelRev = 0;
  int32_t brakeRate = 0;
  int32_t maxTurnRate = 0;
  int32_t turnAccel = 0;
  int32_t massFactor = 0;
  int32_t wantedTurn = 0;
  int32_t wantedHeading = 0;
  int32_t wantedSpeed = 0;
  int32_t turnVelocity = 0;
  int32_t speedChange = 0;
  int32_t ticksWithoutGround = 0;
  uint8_t wantedSpeedSet = 0;
  uint8_t wantedHeadingSet = 0;
  uint8_t lowEnergy = 0;

 private:
  bool hasContact() const;
  void stepSpeed(int32_t* speed) const;
  void stepHeading(int32_t* heading, int32_t* turn, int32_t* noGround) const;
};
