// The small vector drawings of the briefing map: pods, hover tanks,
// aircraft, towers, base defences, mission objectives, waypoints, free texts
// and highlight circles. Positions are map-image pixels; the view given by
// the map turns them into gadget pixels. Symbols blink, explode, travel
// along a path in a given time, keep station on a leader and can keep the
// map centred on themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/gfx/types.h"

struct EventPath;
class ZoomPanBitmap;

// A double turned into a pixel coordinate: truncated toward zero, kept far
// inside the int range, 0 for a value that is not finite.
int32_t SymbolPixel(double v);

class MapSymbol {
 public:
  MapSymbol(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b);
  virtual ~MapSymbol();
  MapSymbol(const MapSymbol&) = delete;
  MapSymbol& operator=(const MapSymbol&) = delete;

  virtual bool IsMovable() const { return false; }
  // An empty rectangle keeps the view there was.
  virtual void SetView(const ZVGRect& view, int32_t width, int32_t height);
  virtual void SetPosition(int32_t nx, int32_t ny);
  virtual void SetColour(uint8_t r, uint8_t g, uint8_t b);
  virtual void BlinkOn(uint32_t onMs, uint32_t offMs);
  virtual void BlinkOff();
  virtual void Explode();
  virtual int32_t GetX() const { return x; }
  virtual int32_t GetY() const { return y; }
  virtual double GetHeading() const { return 0; }
  // Draws in the map gadget's coordinates: the figure's shadow, the
  // figure, the explosion.
  virtual void Draw();
  virtual void Tick(uint32_t dt);

  // Map point to gadget pixels through the view.
  int32_t ToGadgetX(double mapX) const { return SymbolPixel((mapX - view.left) * sx); }
  int32_t ToGadgetY(double mapY) const { return SymbolPixel((mapY - view.top) * sy); }
  bool IsVisible() const { return !blinkedOut; }
  bool IsExploding() const { return exploding; }
  // Followers hold this to learn when their leader has gone.
  std::weak_ptr<const MapSymbol*> Token() const { return token; }

  uint32_t age = 0;
  int32_t x = 0, y = 0;
  uint8_t colour[3] = {0, 0, 0};
  ZVGRect view{0, 0, 1, 1};
  double sx = 1, sy = 1;
  bool exploding = false;
  uint32_t explosionStart = 0;
  bool blinking = false, blinkedOut = false;
  uint32_t nextToggle = 0, onTime = 666, offTime = 333;

 protected:
  // The figure in the current colour, moved by (dx, dy) gadget pixels.
  virtual void DrawFigure(int32_t dx, int32_t dy) = 0;
  void TickBlink();

 private:
  std::shared_ptr<const MapSymbol*> token;
};

// A symbol that can travel: along a path in a given time, in formation
// with a leader, and with the map following it.
class PathSymbol : public MapSymbol {
 public:
  PathSymbol(int32_t x, int32_t y, double headingRadians, uint8_t r, uint8_t g, uint8_t b);

  bool IsMovable() const override { return true; }
  void SetPosition(int32_t nx, int32_t ny) override;
  double GetHeading() const override { return heading; }
  void Tick(uint32_t dt) override;
  // The path's points are copied; each segment gets the share of the time
  // that its length has of the whole way.
  void SetPath(const EventPath& path, uint32_t timeMs, ZoomPanBitmap* map);
  void SetPan(bool on) { pan = on; }
  void BreakOff();
  void SetLeader(const MapSymbol* symbol);

  bool HasTarget() const { return segment < points.size(); }
  const MapSymbol* Leader() const;
  const std::vector<uint32_t>& SegmentTimes() const { return segmentTimes; }

  double heading = 0;  // radians, counter-clockwise from +x, y up
  bool pan = false;

 protected:
  // The outline points in map pixels, forward along +x, left along +y.
  std::vector<std::pair<double, double>> outline;
  std::vector<std::pair<int32_t, int32_t>> lines;
  void DrawFigure(int32_t dx, int32_t dy) override;

 private:
  void startSegment();

  const MapSymbol* leader = nullptr;
  std::weak_ptr<const MapSymbol*> leaderToken;
  double offsetDistance = 0, offsetBearing = 0;
  ZoomPanBitmap* panMap = nullptr;
  std::vector<std::pair<int32_t, int32_t>> points;
  std::vector<uint32_t> segmentTimes;
  size_t segment = 0;
  double startX = 0, startY = 0, stepX = 0, stepY = 0, curX = 0, curY = 0;
  uint32_t segmentElapsed = 0;
};

class PodSymbol : public PathSymbol {
 public:
  PodSymbol(int32_t x, int32_t y, double heading, uint8_t r, uint8_t g, uint8_t b);
};
class TankSymbol : public PathSymbol {
 public:
  TankSymbol(int32_t x, int32_t y, double heading, uint8_t r, uint8_t g, uint8_t b);
};
class AircraftSymbol : public PathSymbol {
 public:
  AircraftSymbol(int32_t x, int32_t y, double heading, uint8_t r, uint8_t g, uint8_t b);
};

class TextSymbol : public PathSymbol {
 public:
  TextSymbol(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, const char* text);
  // The size every text symbol draws with: 0 small, 1 medium.
  static void SetTextSize(int32_t size);
  static int32_t TextSize();

  std::string text;

 protected:
  void DrawFigure(int32_t dx, int32_t dy) override;
};

class TowerSymbol : public MapSymbol {
 public:
  using MapSymbol::MapSymbol;

 protected:
  void DrawFigure(int32_t dx, int32_t dy) override;
};
class DefenseSymbol : public MapSymbol {
 public:
  using MapSymbol::MapSymbol;

 protected:
  void DrawFigure(int32_t dx, int32_t dy) override;
};
class ObjectiveSymbol : public MapSymbol {
 public:
  using MapSymbol::MapSymbol;

 protected:
  void DrawFigure(int32_t dx, int32_t dy) override;
};
class WaypointSymbol : public MapSymbol {
 public:
  WaypointSymbol(int32_t x, int32_t y, const char* text, uint8_t r, uint8_t g, uint8_t b);
  std::string text;

 protected:
  void DrawFigure(int32_t dx, int32_t dy) override;
};

// A circle that shrinks from its starting radius to the final one in the
// given time, then pulses two pixels around the final radius.
class HighlightSymbol : public MapSymbol {
 public:
  HighlightSymbol(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, int32_t startRadius,
                  int32_t finalRadius, uint32_t timeMs);
  void Tick(uint32_t dt) override;

  double radius;
  double finalRadius;
  double rate;  // pixels per ms
  bool pulsing = false;

 protected:
  void DrawFigure(int32_t dx, int32_t dy) override;
};
