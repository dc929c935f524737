// Small HUD pieces over the simulation: the floating info boxes that follow
// a pod with its distance and name, the waypoint marker, and the target
// marker that keeps the current target framed.
#pragma once

#include <cstdint>
#include <string>

#include "client/sim/angle_math.h"

// The HUD surfaces the pieces draw on, each over a texture of the database
// that a world sprite shows. The HUD installs the real ones; without a HUD
// (tools, tests of the simulation alone) nothing is drawn.
class HudText {
 public:
  virtual ~HudText() = default;
  // A surface named `surface` over frame `frame` of the database picture
  // `image` (an extension in the name is ignored); false when there is
  // no such picture. A surface of the same name is replaced.
  virtual bool Create(const char* surface, const char* image, int32_t frame);
  // Begin restores the surface's picture for printing; End shows the result.
  virtual bool Begin(const char* surface);
  // Centred on x, in the palette colour nearest to the ARGB colour.
  virtual void Print(int32_t x, int32_t y, uint32_t colour, const char* text);
  virtual void End();
  virtual void SetOpacity(const char* surface, int32_t alpha);
  virtual void Release(const char* surface);
};

// What the pieces read of the world; the real one reads the simulation.
class MarkerWorld {
 public:
  virtual ~MarkerWorld() = default;
  // A pod's state byte and its info value; false when the pod is gone.
  virtual bool PodState(int32_t id, int32_t* state, int32_t* value);
  virtual int32_t CurrentTarget();
  virtual void SetCurrentTarget(int32_t id);
  virtual int32_t ViewedPod();
  // Whether the player's pod knows the object, with the status byte of its
  // awareness entry.
  virtual bool PlayerKnows(int32_t id, int32_t* status);
  // The object's team index and type, its point and height offset; false
  // when it is gone.
  virtual bool Object(int32_t id, int32_t* teamIndex, int32_t* type, WorldPoint* point,
                      int32_t* heightOffset);
  // The world point on screen (camera space, then projected); false behind.
  virtual bool Project(const WorldPoint& point, float* x, float* y);
  virtual void ScreenSize(int32_t* width, int32_t* height);
  virtual void PlaceCorners(float x, float y, bool offScreen, int32_t colour);
  virtual void StepCorners();
  virtual void DrawCorners();
  virtual int32_t PlayerTeamIndex();
  virtual bool DebugDisplay();
};

void SetHudText(HudText* text);  // null: the real one
void SetMarkerWorld(MarkerWorld* world);

class InfoBox {
 public:
  static constexpr int32_t kSlots = 32;

  // Takes a slot and names the 64 x 64 surface after the name and target.
  void Create(int32_t x, int32_t targetId, const char* name);
  void SetLabel(const char* text);
  void Draw();
  void Show();
  void Release();

  int32_t Slot() const { return slot_; }
  int32_t ImageIndex() const { return imageIndex_; }
  const std::string& SurfaceName() const { return surface_; }
  const std::string& Label() const { return label_; }
  int32_t distance = 0;  // tens of feet
  int32_t colourStep = 0;

  // Every slot free again (a new game, tests).
  static void ResetSlots();

 private:
  int32_t slot_ = -1;
  int32_t imageIndex_ = 0;
  int32_t target_ = -1;
  int32_t x_ = 0;
  std::string surface_;
  std::string label_ = "null";
};

class WaypointMarker {
 public:
  void Create();
  // False when there is no surface to draw on.
  bool Draw();
  // Recolours when the distance changed: grey fading with distance, from 130.
  void Colour();
  // Recolours and redraws when the distance moved since the last drawing;
  // true when it drew.
  bool RedrawWhenDue();
  // Lets the surface go (the end of a game).
  void Release();
  int32_t distance = 0;  // tens of feet
  uint32_t colour = 0;

 private:
  int32_t lastDistance_ = -1;
  int32_t drawnDistance_ = -1;
};

// The player's waypoint marker, made when the pods are set up.
WaypointMarker& PlayerWaypointMarker();

namespace TargetMarker {
void Create();
// Once a frame with the world: keeps the current target valid and places
// the corners round it.
void Update();
void Draw();
// Once a tick: the corners move.
void Step();
int32_t Held();
int32_t Colour();
}  // namespace TargetMarker
