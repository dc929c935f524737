// Overlays over the 3-D view: the cockpit's direction markers (an arrow
// round the screen centre pointing the way to each tracked object, relative
// to where the player pod looks) with the heading and pitch ladders, and the
// orbit point of the orbiting camera.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"
#include "client/util/colour_argb.h"


// The 2-D line drawing of the active back end (lines in screen pixels,
// bracketed by the untextured mode); tests record it.
class OverlayLines {
 public:
  virtual ~OverlayLines() = default;
  virtual void Begin();
  virtual void Line(float x1, float y1, float x2, float y2, uint32_t colour);
  virtual void End();
};

// What the overlay reads of the world: the player pod's point and aim, and
// a target's point. The real one reads the simulation.
class OverlayWorld {
 public:
  virtual ~OverlayWorld() = default;
  // False without a player pod.
  virtual bool PlayerAim(WorldPoint* position, int32_t* heading, int32_t* turretHeading,
                         int32_t* pitch);
  virtual bool TargetPoint(int32_t id, WorldPoint* out);
};

// A tracked object's marker. Markers link themselves into one list and
// unlink themselves when they go.
class DirectionMarker {
 public:
  DirectionMarker() = default;
  ~DirectionMarker();
  DirectionMarker(const DirectionMarker&) = delete;
  DirectionMarker& operator=(const DirectionMarker&) = delete;

  void Init(int32_t targetId, const ColourArgb& colour);
  void Init(int32_t targetId, uint32_t packedColour);
  void SetTarget(int32_t id) {
    target_ = id;
    pointed_ = false;
  }
  // Points the marker at a place rather than an object (the marked map
  // point, which no object stands for); SetTarget(0) clears it.
  void SetPoint(const WorldPoint& point) {
    point_ = point;
    pointed_ = true;
  }
  bool Pointed() const { return pointed_; }
  const WorldPoint& Point() const { return point_; }
  void SetColour(uint32_t packed) { colour_.SetPacked(packed); }
  int32_t Target() const { return target_; }
  const ColourArgb& Colour() const { return colour_; }

  static DirectionMarker* First();
  DirectionMarker* Next() const { return next_; }

 private:
  void link();
  void unlink();

  int32_t target_ = 0;  // 0 shows nothing
  ColourArgb colour_;
  WorldPoint point_{0, 0, 0};
  bool pointed_ = false;
  DirectionMarker* prev_ = nullptr;
  DirectionMarker* next_ = nullptr;
  bool linked_ = false;
};

namespace CockpitOverlay {

inline constexpr float kArrowRadius = 80.0f;

void SetViewSize(int32_t width, int32_t height);
// The arrows of the markers, then the ladders.
void DrawMarkers(uint32_t colour);
// The arrow's segments (x1, y1, x2, y2) for an angle in 4096 steps a turn,
// relative to the screen centre.
void ArrowAt(int32_t angle, float out[4][4]);

// Null puts the real ones back.
void SetLines(OverlayLines* lines);
void SetWorld(OverlayWorld* world);

// The cockpit's direction markers and ladders draw with the HUD.
void InstallMarkers();

}  // namespace CockpitOverlay

// A point circling a centre, for the orbiting camera.
struct OrbitPoint {
  float centre[3] = {};
  int32_t heightOffset = 0;
  int32_t radius = 0;
  int32_t angle = 0;
  int32_t extra = 0;

  void Get(int32_t* x, int32_t* y, int32_t* z, int32_t* outAngle, int32_t* outExtra) const;
  void Advance() { angle = (angle + 20) & 4095; }
};
