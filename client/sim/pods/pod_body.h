// The pod's walking body: the articulated model of its class, posed each
// tick from a gait chosen by speed and turning, a stand-and-aim stance, a
// three-axis wobble, a raise and lower, the jump sequence of the legs, the
// team skin, and the break-up into debris when the pod is destroyed.
#pragma once

#include <cstdint>

#include "client/sim/pods/part_sets.h"
#include "client/sim/pods/pod.h"
#include "client/sim/pulse_record.h"
#include "client/sim/render_assets.h"

class Sprite;

// Jump states of the legs.
enum : int32_t {
  kJumpCrouch = 0,
  kJumpRising = 1,
  kJumpInAir = 2,
  kJumpLanding = 3,
  kJumpRecovering = 4,
};

// Members of the body that the draw table names.
inline constexpr int32_t kShieldMember = 17;
// The shield sprite's draw kind: a normal camera-facing quad.
inline constexpr int32_t kShieldSpriteKind = 0;
inline constexpr uint32_t kCloakTintGlide = 0xC0585858;
inline constexpr uint32_t kCloakTint = 0xD0414141;

class PodBody : public Pod {
 public:
  PodBody() = default;
  ~PodBody() override = default;

  // Loads the four part sets and the jump table; false when any fails.
  static bool LoadPartSets();
  static void FreePartSets();

  void AttachParts(int32_t index, const Hierarchy* modelSet);
  void CreateSprites();
  void Impulse(uint32_t flags);
  void SetGait(int32_t g);
  // The gait of a pod moving at speed v (the drive's speed).
  void UpdateGait(int32_t v, uint32_t ticks);
  void Tick(int32_t n);
  void StepCycle();
  void StartRise();
  // Half a walk cycle on: the other leg leads.
  void FlipWalkPhase();
  void Pose(int32_t n);
  void SetPartDrop(int32_t amount, int32_t member);
  int32_t SelectSkin(int32_t team, bool plain) const;
  // The members Draw hands to the renderer for a status word.
  static uint32_t MembersFor(uint32_t status, bool plain);
  // The tint of a cloaked body (0: none).
  static uint32_t CloakTintFor(uint32_t status, bool glide);
  void DrawBody(const Transform& transform, uint32_t status, int32_t forTeam, bool plain);
  // The members placed where the pod stands, as last posed (what drawing
  // does before it draws them).
  void PlaceMembers();
  // The world point of the model's attachment point k where the pod stands;
  // false when the model has no such point.
  bool AttachPointWorld(int32_t k, WorldPoint* out);
  // The world point of the member's origin where the pod stands.
  WorldPoint MemberWorldPoint(int32_t member);
  void Explode(int32_t ownerId, int32_t forTeam, bool plain, bool forceBurning);
  bool JumpUnderway() const { return jumpUnderway != 0; }
  void OnGroundContact() override;

  // Whether the pod is of the heavy class (its own walk and stance).
  virtual bool Heavy() const { return false; }
  virtual bool IsPlayerTeam() const { return false; }

  Hierarchy body;
  // The loaded model set the body was copied from.
  const Hierarchy* model = nullptr;
  // The name the model set was loaded by.
  const char* ModelName() const;
  int32_t skin = 0;
  // The hit pulse: the shield sprite shows while it runs. It steps with the
  // body's ticks.
  PulseRecord pulse;
  // The shield sprite's turn: the pulse's first drift, once per tick it has
  // run.
  int32_t ShieldTurn() const;
  int32_t gaitSpeed = 8;
  int32_t wobble[3] = {};
  int32_t wobbleVelocity[3] = {8, 8, 8};
  int32_t liftVelocity = 0;
  int32_t liftPosition = 0;
  int32_t liftTarget = 0;
  int32_t jumpFrame = 0;
  int32_t stepDivider = 0;
  int32_t jumpState = kJumpCrouch;
  uint8_t jumpUnderway = 0;
  int32_t partSetIndex = 0;
  int32_t part14Offsets[2] = {};
  float walkScale = 1.0f;
  int32_t walkPhase = 0;
  int32_t walkRate = 0;
  int32_t stanceCounter = 0;
  // Gait choice memory.
  int32_t gaitHeading = 0;
  uint32_t lastTurnTick = 0;
  // The last pose handed to the body: the set's frame and scale, and the
  // jump's leg angles and body height.
  int32_t poseFrame = 0;
  float poseScale = 1.0f;
  bool posedWalk = false;
  int32_t legAngles[3] = {};
  int32_t bodyHeight = 0;
  Sprite* skySprite = nullptr;
  Sprite* shieldSprite = nullptr;
  WorldPoint memberDrop[kPartsPerSet] = {};
  // Readiness: the slow steps (every 16th tick) the pod has spent in play
  // since it was last placed, outside a dropship and alive, up to
  // kReadinessMax. The AI asks for towers only once it exceeds 10, so a pod
  // just dropped in settles first.
  static constexpr int32_t kReadinessMax = 255;
  int32_t readiness = 0;
};
