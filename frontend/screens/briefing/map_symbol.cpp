/*
 * Draws and animates the briefing map's symbols. Each symbol keeps its position in map-image
 * pixels and turns it into gadget pixels through the scale SetView derives, clamped by
 * SymbolPixel. Tick advances a millisecond age that drives blinking, the explosion and, for path
 * symbols, either station-keeping on a leader or timed travel along a path. Draw then puts down a
 * black shadow one pixel down-right, the figure in its colour, and the explosion spikes. A
 * symbol's token lets followers see through a weak pointer that their leader has been destroyed.
 */
#include "frontend/screens/briefing/map_symbol.h"

#include <algorithm>
#include <cmath>

#include "frontend/screens/briefing/zoom_pan_bitmap.h"
#include "frontend/screens/campaign/event_script.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/ui/gfx_facade.h"

namespace {

// Far outside any map gadget, well inside what the line drawer steps in.
constexpr double kPixelLimit = 100000;

// Explosion spikes around the symbol, map pixels: inner and outer radius
// by direction, long and short in turn.
struct Spike {
  double x0, y0, x1, y1;
};
// Built once on first use: twelve spikes 30 degrees apart from radius 4 out to 14 on even steps
// and 9 on odd ones, so i = 0 runs from (4, 0) to (14, 0).
const std::vector<Spike>& explosionSpikes() {
  static const std::vector<Spike> spikes = [] {
    std::vector<Spike> out;
    for (int i = 0; i < 12; i++) {
      const double a = i * 2 * kMapPi / 12;
      const double inner = 4, outer = i % 2 ? 9 : 14;
      out.push_back({inner * std::cos(a), inner * std::sin(a), outer * std::cos(a),
                     outer * std::sin(a)});
    }
    return out;
  }();
  return spikes;
}

// One size shared by every text symbol through a function-local static; its starting 0 selects the
// small font.
int32_t& textSize() {
  static int32_t size = 0;
  return size;
}

constexpr const char* kWaypointFont = "fix5x8.fnt";
constexpr const char* kSmallTextFont = "fix5x8.fnt";
constexpr const char* kMediumTextFont = "helv13b.fnt";

}  // namespace

// Examples: 2.7 gives 2, -2.7 gives -2, 1e9 gives 100000 and NaN gives 0, so a huge zoom never
// overflows the int cast.
int32_t SymbolPixel(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// ---- MapSymbol ----

MapSymbol::MapSymbol(int32_t px, int32_t py, uint8_t r, uint8_t g, uint8_t b)
    : x(px), y(py), token(std::make_shared<const MapSymbol*>(this)) {
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
}

// Destroying the symbol releases the token's only shared owner, so every weak pointer a follower
// took from Token() expires at once.
MapSymbol::~MapSymbol() = default;

void MapSymbol::SetView(const ZVGRect& r, int32_t width, int32_t height) {
  // An empty or inverted rectangle would divide by zero or give a negative scale.
  if (r.right <= r.left || r.bottom <= r.top) return;
  view = r;
  // A view 400 map pixels wide shown in 200 gadget pixels gives sx 0.5, so map x 100 past the
  // view's left lands at gadget x 50.
  sx = double(width) / (double(r.right) - r.left);
  sy = double(height) / (double(r.bottom) - r.top);
}

void MapSymbol::SetPosition(int32_t nx, int32_t ny) {
  x = nx;
  y = ny;
}

void MapSymbol::SetColour(uint8_t r, uint8_t g, uint8_t b) {
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
}

void MapSymbol::BlinkOn(uint32_t onMs, uint32_t offMs) {
  blinking = true;
  // Blinking starts in the dark phase; the first switch to visible comes offMs later.
  blinkedOut = true;
  onTime = onMs;
  offTime = offMs;
  nextToggle = age + offMs;
}

void MapSymbol::BlinkOff() {
  blinking = false;
  // A symbol caught in its dark phase would otherwise stay unseen.
  blinkedOut = false;
}

void MapSymbol::Explode() {
  exploding = true;
  explosionStart = age;
}

void MapSymbol::TickBlink() {
  // The signed difference keeps the test right across the wrap of the 32-bit age: age 4294967290
  // against nextToggle 10 gives -16, not yet due. At most one switch happens per tick, whatever dt
  // is.
  if (!blinking || int32_t(age - nextToggle) < 0) return;
  blinkedOut = !blinkedOut;
  nextToggle = age + (blinkedOut ? offTime : onTime);
}

void MapSymbol::Tick(uint32_t dt) {
  age += dt;
  TickBlink();
}

void MapSymbol::Draw() {
  if (blinkedOut) return;
  const int32_t pen = Gfx::GetPenSize();
  Gfx::SetPenSize(1);
  // The figure shows for the first 250 ms of an explosion; after that only the spikes remain.
  if (!exploding || age - explosionStart < 250) {
    Gfx::SetColor(0, 0, 0);
    DrawFigure(1, 1);
    Gfx::SetColor(colour[0], colour[1], colour[2]);
    DrawFigure(0, 0);
  }
  if (exploding) {
    Gfx::SetColor(255, 64, 64);
    for (const Spike& s : explosionSpikes()) {
      Gfx::Line(ToGadgetX(x + s.x0), ToGadgetY(y + s.y0), ToGadgetX(x + s.x1),
                ToGadgetY(y + s.y1));
    }
  }
  Gfx::SetPenSize(pen);
}

// ---- PathSymbol ----

PathSymbol::PathSymbol(int32_t px, int32_t py, double headingRadians, uint8_t r, uint8_t g,
                       uint8_t b)
    : MapSymbol(px, py, r, g, b), heading(NormalizeAngle(headingRadians)) {
  curX = px;
  curY = py;
}

void PathSymbol::SetPosition(int32_t nx, int32_t ny) {
  MapSymbol::SetPosition(nx, ny);
  curX = nx;
  curY = ny;
}

void PathSymbol::SetPath(const EventPath& path, uint32_t timeMs, ZoomPanBitmap* map) {
  panMap = map;
  points = path.points;
  segmentTimes.assign(points.size(), 0);
  std::vector<double> lengths(points.size());
  double total = 0;
  double fromX = x, fromY = y;
  // Segment i runs from the previous point, or for i = 0 from the current position: start (0, 0)
  // with points (30, 40) and (30, 100) gives lengths 50 and 60, so 1100 ms splits into 500 and
  // 600.
  for (size_t i = 0; i < points.size(); i++) {
    const double dx = std::fabs(points[i].first - fromX), dy = std::fabs(points[i].second - fromY);
    lengths[i] = std::sqrt(dx * dx + dy * dy);
    total += lengths[i];
    fromX = points[i].first;
    fromY = points[i].second;
  }
  // A way of no length takes no time: each point is reached at once.
  if (total > 0) {
    for (size_t i = 0; i < points.size(); i++) {
      // The cast truncates, so the times can sum to slightly less than timeMs.
      segmentTimes[i] = uint32_t(std::min(lengths[i] / total * timeMs, double(UINT32_MAX)));
    }
  }
  segment = 0;
  segmentElapsed = 0;
  startSegment();
}

void PathSymbol::startSegment() {
  // Each segment starts from the integer position, which after a reached point is that point
  // exactly.
  startX = curX = x;
  startY = curY = y;
  stepX = stepY = 0;
  if (!HasTarget()) return;
  const auto [tx, ty] = points[segment];
  if (tx != x || ty != y) heading = VectorAngle(x, y, tx, ty);
  // Steps are map pixels per ms; a zero-time segment keeps them 0 and Tick reaches its point at
  // once.
  if (const uint32_t t = segmentTimes[segment]; t > 0) {
    stepX = (double(tx) - x) / t;
    stepY = (double(ty) - y) / t;
  }
}

void PathSymbol::BreakOff() {
  // With pointer and token cleared, Leader() gives null and Tick no longer keeps station.
  leader = nullptr;
  leaderToken.reset();
  offsetDistance = offsetBearing = 0;
}

const MapSymbol* PathSymbol::Leader() const {
  // The raw pointer is handed out only while the leader's token lives, so a destroyed leader is
  // never read.
  return leaderToken.expired() ? nullptr : leader;
}

void PathSymbol::SetLeader(const MapSymbol* symbol) {
  if (!symbol || symbol == this) return;
  leader = symbol;
  leaderToken = symbol->Token();
  // The offset is kept as a distance and a bearing relative to the leader's heading, so the
  // formation turns with the leader in Tick.
  const double dx = double(x) - symbol->GetX(), dy = double(y) - symbol->GetY();
  offsetDistance = std::sqrt(dx * dx + dy * dy);
  offsetBearing = VectorAngle(symbol->GetX(), symbol->GetY(), x, y) - symbol->GetHeading();
}

void PathSymbol::Tick(uint32_t dt) {
  MapSymbol::Tick(dt);
  // Following a leader takes precedence over the path, whose progress stays frozen meanwhile, and
  // goes on even while exploding.
  if (const MapSymbol* l = Leader()) {
    heading = NormalizeAngle(l->GetHeading());
    // Example: distance 20, bearing pi/2, leader heading 0 at (100, 100) puts the follower at
    // (100, 80); y is subtracted because map rows grow downward while angles count with y up.
    const double a = heading + offsetBearing;
    curX = l->GetX() + offsetDistance * std::cos(a);
    curY = l->GetY() - offsetDistance * std::sin(a);
    x = SymbolPixel(curX);
    y = SymbolPixel(curY);
  } else if (!exploding && HasTarget()) {
    segmentElapsed += dt;
    // Every point passed in this tick is reached exactly; the time left
    // over goes on along the next segment, so any tick length arrives on time.
    while (HasTarget() && segmentElapsed >= segmentTimes[segment]) {
      segmentElapsed -= segmentTimes[segment];
      x = points[segment].first;
      y = points[segment].second;
      segment++;
      startSegment();
    }
    if (HasTarget()) {
      // With segment times 500 and 600, elapsed 450 and a 100 ms tick, point 0 is reached, 50 ms
      // carry over and the symbol stands 50 steps along segment 1.
      curX = startX + stepX * segmentElapsed;
      curY = startY + stepY * segmentElapsed;
      x = SymbolPixel(curX);
      y = SymbolPixel(curY);
    } else {
      segmentElapsed = 0;
    }
  }
  // Each tick recentres the map while both the map's follow switch and this symbol's pan switch
  // are on.
  if (panMap && panMap->panFollow && pan) panMap->CentreOn(x, y);
}

void PathSymbol::DrawFigure(int32_t dx, int32_t dy) {
  // Each outline point is rotated by the heading with y up, then flipped into map rows: with
  // heading pi/2 the point (11, 0) lands 11 pixels above the symbol.
  const double c = std::cos(heading), s = std::sin(heading);
  std::pair<int32_t, int32_t> gadget[16];
  // At most 16 outline points are used; a line naming a missing point is skipped.
  const size_t n = std::min(outline.size(), std::size(gadget));
  for (size_t i = 0; i < n; i++) {
    const auto [px, py] = outline[i];
    gadget[i] = {ToGadgetX(x + px * c - py * s) + dx, ToGadgetY(y - (px * s + py * c)) + dy};
  }
  for (const auto& [a, b] : lines) {
    if (a < 0 || b < 0 || size_t(a) >= n || size_t(b) >= n) continue;
    Gfx::Line(gadget[a].first, gadget[a].second, gadget[b].first, gadget[b].second);
  }
}

PodSymbol::PodSymbol(int32_t px, int32_t py, double h, uint8_t r, uint8_t g, uint8_t b)
    : PathSymbol(px, py, h, r, g, b) {
  outline = {{11, 0}, {-7, 7}, {-7, -7}};
  lines = {{0, 1}, {1, 2}, {2, 0}};
}

TankSymbol::TankSymbol(int32_t px, int32_t py, double h, uint8_t r, uint8_t g, uint8_t b)
    : PathSymbol(px, py, h, r, g, b) {
  // A hull with its gun forward.
  outline = {{-8, -6}, {8, -6}, {8, 6}, {-8, 6}, {0, 0}, {14, 0}};
  lines = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}};
}

AircraftSymbol::AircraftSymbol(int32_t px, int32_t py, double h, uint8_t r, uint8_t g,
                               uint8_t b)
    : PathSymbol(px, py, h, r, g, b) {
  // Fuselage, swept wings and a tail.
  outline = {{13, 0}, {-10, 0}, {-3, 12}, {-3, -12}, {3, 0}, {-10, 5}, {-10, -5}};
  lines = {{0, 1}, {4, 2}, {4, 3}, {1, 5}, {1, 6}};
}

// ---- TextSymbol ----

TextSymbol::TextSymbol(int32_t px, int32_t py, uint8_t r, uint8_t g, uint8_t b, const char* t)
    : PathSymbol(px, py, 0, r, g, b), text(t ? t : "") {}

void TextSymbol::SetTextSize(int32_t size) { textSize() = size; }
int32_t TextSymbol::TextSize() { return textSize(); }

void TextSymbol::DrawFigure(int32_t dx, int32_t dy) {
  // Size 1 picks the medium font, any other value the small one; the text is centred on its point
  // and ignores the heading.
  Gfx::UseFontNamed(textSize() == 1 ? kMediumTextFont : kSmallTextFont);
  const int32_t w = Gfx::TextWidth(text.c_str());
  Gfx::DrawText(ToGadgetX(x) - w / 2 + dx, ToGadgetY(y) - Gfx::TextHeight() / 2 + dy,
                text.c_str());
}

// ---- the static kinds ----

void TowerSymbol::DrawFigure(int32_t dx, int32_t dy) {
  const int32_t l = ToGadgetX(x - 5) + dx, r = ToGadgetX(x + 5) + dx;
  const int32_t t = ToGadgetY(y - 9) + dy, b = ToGadgetY(y + 9) + dy;
  Gfx::Line(l, t, r, t);
  Gfx::Line(r, t, r, b);
  Gfx::Line(r, b, l, b);
  Gfx::Line(l, b, l, t);
  // The mast's crossbar.
  const int32_t m = ToGadgetY(y - 3) + dy;
  Gfx::Line(l, m, r, m);
}

void DefenseSymbol::DrawFigure(int32_t dx, int32_t dy) {
  const int32_t l = ToGadgetX(x - 8) + dx, r = ToGadgetX(x + 8) + dx;
  const int32_t t = ToGadgetY(y - 5) + dy, b = ToGadgetY(y + 5) + dy;
  Gfx::Line(l, t, r, t);
  Gfx::Line(r, t, r, b);
  Gfx::Line(r, b, l, b);
  Gfx::Line(l, b, l, t);
  // Battlements and a barrel.
  const int32_t top = ToGadgetY(y - 8) + dy;
  // Three posts rise from the top edge to 8 pixels above the centre; the barrel runs up and to the
  // right.
  for (int32_t k : {-8, 0, 8}) {
    const int32_t cx = ToGadgetX(x + k) + dx;
    Gfx::Line(cx, t, cx, top);
  }
  Gfx::Line(ToGadgetX(x) + dx, ToGadgetY(y) + dy, ToGadgetX(x + 12) + dx, ToGadgetY(y - 9) + dy);
}

void ObjectiveSymbol::DrawFigure(int32_t dx, int32_t dy) {
  const int32_t cx = ToGadgetX(x) + dx, cy = ToGadgetY(y) + dy;
  const int32_t l = ToGadgetX(x - 10) + dx, r = ToGadgetX(x + 10) + dx;
  const int32_t t = ToGadgetY(y - 10) + dy, b = ToGadgetY(y + 10) + dy;
  Gfx::Line(cx, t, r, cy);
  Gfx::Line(r, cy, cx, b);
  Gfx::Line(cx, b, l, cy);
  Gfx::Line(l, cy, cx, t);
  const int32_t il = ToGadgetX(x - 4) + dx, ir = ToGadgetX(x + 4) + dx;
  const int32_t it = ToGadgetY(y - 4) + dy, ib = ToGadgetY(y + 4) + dy;
  Gfx::Line(il, cy, ir, cy);
  Gfx::Line(cx, it, cx, ib);
}

WaypointSymbol::WaypointSymbol(int32_t px, int32_t py, const char* t, uint8_t r, uint8_t g,
                               uint8_t b)
    : MapSymbol(px, py, r, g, b), text(t ? t : "") {}

void WaypointSymbol::DrawFigure(int32_t dx, int32_t dy) {
  // A small flag on its pole, the name beside it.
  const int32_t px = ToGadgetX(x) + dx, base = ToGadgetY(y) + dy;
  const int32_t top = ToGadgetY(y - 14) + dy, mid = ToGadgetY(y - 10) + dy;
  const int32_t low = ToGadgetY(y - 6) + dy, tip = ToGadgetX(x + 9) + dx;
  Gfx::Line(px, base, px, top);
  Gfx::Line(px, top, tip, mid);
  Gfx::Line(tip, mid, px, low);
  Gfx::UseFontNamed(kWaypointFont);
  Gfx::DrawText(tip + 2, low, text.c_str());
}

// ---- HighlightSymbol ----

HighlightSymbol::HighlightSymbol(int32_t px, int32_t py, uint8_t r, uint8_t g, uint8_t b,
                                 int32_t startRadius, int32_t endRadius, uint32_t timeMs)
    : MapSymbol(px, py, r, g, b), radius(startRadius), finalRadius(endRadius) {
  // Shrink rate in pixels per ms: 50 down to 10 over 2000 ms gives 0.02, and the shrink runs on to
  // 8, the pulse's low end, so pulsing starts by growing.
  rate = timeMs > 0 ? (radius - finalRadius) / timeMs : 0;
  // Nothing to shrink (no time, or a start at or inside the final circle):
  // it pulses from the start, where it stands inside the pulse's range.
  if (timeMs == 0 || radius <= finalRadius) {
    pulsing = true;
    // Example: start 5, final 10 gives radius 8; rate 0.016 crosses the 4-pixel range in 250 ms.
    radius = std::clamp(radius, finalRadius - 2, finalRadius + 2);
    rate = 0.016;
  }
}

void HighlightSymbol::Tick(uint32_t dt) {
  MapSymbol::Tick(dt);
  if (!pulsing) {
    radius -= rate * dt;
    if (radius <= finalRadius - 2) {
      radius = finalRadius - 2;
      pulsing = true;
      rate = 0.016;
    }
    return;
  }
  radius += rate * dt;
  if (radius > finalRadius + 2) {
    radius = finalRadius + 2;
    rate = -rate;
  } else if (radius < finalRadius - 2) {
    radius = finalRadius - 2;
    rate = -rate;
  }
}

void HighlightSymbol::DrawFigure(int32_t dx, int32_t dy) {
  // A final radius below 2 can drive the radius negative; it is then drawn as a point.
  const double r = std::max(radius, 0.0);
  Gfx::Ellipse({ToGadgetX(x - r) + dx, ToGadgetY(y - r) + dy, ToGadgetX(x + r) + dx,
                ToGadgetY(y + r) + dy});
}
