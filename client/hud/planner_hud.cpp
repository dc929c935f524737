/*
 * Draws the planner radar into a 128 x 128 panel: Init loads the city's map picture and the radar
 * frame, builds the palette and resets the view. Update then rebuilds the turned, scaled map in
 * work_ (at most every third update), copies it to the panel, and draws the ring, blips, pings,
 * team markers, the player's arrow and the blinking picked point over it. HandleInput turns mouse
 * motion into a pick point at a range and angle from the pod, moves the world's pick marker there
 * and widens the zoom while that point falls outside the radar. WorldToMap, WorldToRadar and
 * FillMap share one scale, map texels per pixel = mapSize * zoom / 96, so blips line up with the
 * picture.
 */
#include "client/hud/planner_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/core/type_codes.h"
#include "client/hud/command_menu.h"
#include "client/hud/panel_draw.h"
#include "client/render/kit/hud_bitmap.h"
#include "client/render/kit/poly_fill.h"
#include "client/render/kit/raster_kit.h"
#include "client/render/sin_cos_tables.h"
#include "client/util/random.h"

PlannerHud gPlannerHud;

namespace {

constexpr int32_t kCentre = 64;
constexpr int64_t kInsideSquare = 3481;  // 59 pixels
constexpr uint8_t kArrow = 240, kRing = 243, kPickOn = 240, kPickOff = 242;
// Used as the scale's map size when no picture is loaded, so the radar still places blips on a
// blank background.
constexpr int32_t kEmptyMap = 512;

// The direction marks at the four quarters of the ring: N, E, S, W as point
// sets of the built-in glyphs, built once.
GlyphPointSet gMarks[4];
// Shared by every PlannerHud; only the first Init builds the glyph point sets.
bool gMarksBuilt = false;

// Teams 0 to 3 and 7 to 10 share four fill and outline pairs (team n and n + 7 look alike); any
// other team is grey. The entries are the ones Init writes into the palette.
void blipColours(int32_t team, uint8_t* fill, uint8_t* outline) {
  switch (team) {
    case 0:
    case 7:
      *fill = 250;
      *outline = 254;
      return;
    case 1:
    case 8:
      *fill = 247;
      *outline = 251;
      return;
    case 2:
    case 9:
      *fill = 248;
      *outline = 252;
      return;
    case 3:
    case 10:
      *fill = 249;
      *outline = 253;
      return;
    default:
      *fill = 241;
      *outline = 242;
      return;
  }
}

// Screen direction of a world heading on the turned radar.
void screenDirection(int32_t worldAngle, int32_t heading, double* dx, double* dy) {
  const int32_t phi = (worldAngle - (heading + 1024)) & 4095;
  *dx = double(TableCos(phi));
  *dy = double(TableSin(phi));
}

}  // namespace

int64_t PlannerHud::WorldToMap(int32_t coordinate, int32_t mapSize) {
  // World coordinates -196608 to 196608 span the picture's 0 to mapSize, in 16.16. For example,
  // with mapSize 512, coordinate 0 gives 256 << 16 (the centre) and 196608 gives 512 << 16; the
  // product stays within int64.
  return (2 * int64_t(coordinate) + 393216) * int64_t(mapSize) * 65536 / 786432;
}

bool PlannerHud::WorldToRadar(int32_t playerX, int32_t playerZ, int32_t heading, int32_t x,
                              int32_t z, float zoom, int32_t mapSize, bool force, int32_t* outX,
                              int32_t* outY) {
  // The offsets in 16.16 texels, turned by heading plus a quarter turn so the pod's heading points
  // up.
  const double du = double(WorldToMap(x, mapSize) - WorldToMap(playerX, mapSize));
  const double dv = double(WorldToMap(z, mapSize) - WorldToMap(playerZ, mapSize));
  const int32_t a = (heading + 1024) & 4095;
  const double c = TableCos(a), s = TableSin(a);
  // Pixels per texel, the inverse of FillMap's texels per pixel; the zoom floor keeps it finite.
  // With mapSize 512 and zoom 0.2, one pixel covers about 1.07 texels, about 819 world units.
  const double scale = 96.0 / (double(std::max(mapSize, 1)) * double(std::max(zoom, kMinZoom)));
  const double rx = (du * c - dv * s) * scale / 65536.0;
  const double ry = (du * s + dv * c) * scale / 65536.0;
  // Screen x along the turned map's second axis, y along its first.
  const int64_t sx = std::llround(std::clamp(ry, -1e9, 1e9));
  const int64_t sy = std::llround(std::clamp(rx, -1e9, 1e9));
  // Inside means within 59 pixels of the centre. Forced points keep their real spot, clamped to
  // about 100000 pixels, and still report whether they were inside.
  if (sx * sx + sy * sy < kInsideSquare || force) {
    *outX = int32_t(kCentre + std::clamp<int64_t>(sx, -100000, 100000));
    *outY = int32_t(kCentre + std::clamp<int64_t>(sy, -100000, 100000));
    return sx * sx + sy * sy < kInsideSquare;
  }
  // Only points at least 59 pixels out get here, so the length is never zero; they are pushed
  // along their direction to radius 64.
  const double length = std::sqrt(double(sx * sx + sy * sy));
  *outX = kCentre + int32_t(std::lround(double(sx) * 64.0 / length));
  *outY = kCentre + int32_t(std::lround(double(sy) * 64.0 / length));
  return false;
}

void PlannerHud::FillMap(const uint8_t* map, int32_t mapSize, int64_t centreU, int64_t centreV,
                         int32_t angle, double texelsPerPixel, uint8_t* out) {
  RasterBitmap panel;
  RasterView view;
  RasterView::SetSurface(&panel, out, kSize, kSize);
  RasterView::SetViewport(&view, &panel, kSize, kSize);
  RasterClear(view, 0);
  // The negated test also rejects a NaN scale; the panel then stays cleared to 0.
  if (!map || mapSize <= 0 || !(texelsPerPixel > 0)) return;
  const int32_t a = angle & 4095;
  const double c = TableCos(a), s = TableSin(a);
  // One pixel right steps the picture by (s, c) texels times the scale, one
  // row down by (c, -s): a turn with a mirror, so the way back is the same
  // matrix over the scale squared.
  const double cu = double(centreU) / 65536.0, cv = double(centreV) / 65536.0;
  // Limits the corners' screen offsets at extreme scales so the int32 conversion stays defined.
  const double far = double(1 << 24);
  const int32_t cornerU[4] = {0, mapSize, mapSize, 0}, cornerV[4] = {0, 0, mapSize, mapSize};
  PolyVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    const double du = cornerU[i] - cu, dv = cornerV[i] - cv;
    const double px = std::clamp((s * du + c * dv) / texelsPerPixel, -far, far);
    const double py = std::clamp((c * du - s * dv) / texelsPerPixel, -far, far);
    const int32_t x = int32_t(std::lround(px)), y = int32_t(std::lround(py));
    // The texel under the rounded corner, so the fill's own stepping keeps
    // the picture's scale and turn exactly.
    const double u = cu + texelsPerPixel * (s * x + c * y);
    const double v = cv + texelsPerPixel * (c * x - s * y);
    // The fill rounds its texel coordinates to the nearest; half a texel
    // less makes every pixel show the texel it lies in. It holds its reads
    // to the picture, so the coordinates only have to stay in 16.16 range.
    const double limit = 32767.0;
    const int32_t tu = int32_t(std::lround(std::clamp(u, -limit, limit) * 65536.0)) - 0x8000;
    const int32_t tv = int32_t(std::lround(std::clamp(v, -limit, limit) * 65536.0)) - 0x8000;
    quad[i] = PolyVertex{kCentre + x, kCentre + y, 0, tu, tv, 0};
  }
  RasterBitmap picture{const_cast<uint8_t*>(map), mapSize - 1, mapSize - 1, 0, 0};
  PolyFillTextured(view, 4, quad, picture, 0);
}

void PlannerHud::SetMap(const uint8_t* pixels, int32_t width, int32_t height) {
  map_.reset();
  mapSize_ = 0;
  mode_ = 1;
  // Without a picture the size falls back to kEmptyMap and mode_ stays 1, so Update draws a blank
  // map.
  if (!pixels || width <= 0 || height <= 0) {
    mapSize_ = kEmptyMap;
    return;
  }
  // A map that is not square is read over its smaller side.
  const int32_t side = std::min(width, height);
  map_ = std::make_unique<uint8_t[]>(size_t(side) * size_t(side));
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const uint8_t v = pixels[size_t(y) * size_t(width) + size_t(x)];
      // Texel value 0 becomes 1, keeping 0 for the pixels FillMap leaves off the map.
      map_[size_t(y) * size_t(side) + size_t(x)] = v ? v : 1;
    }
  mapSize_ = side;
  mode_ = 0;
}

void PlannerHud::Init(int32_t refreshInterval) {
  if (!gMarksBuilt) {
    const char letters[4] = {'N', 'E', 'S', 'W'};
    for (int32_t i = 0; i < 4; ++i) gMarks[i].BuildFromGlyph(letters[i], -6, false, false);
    gMarksBuilt = true;
  }
  frame_.reset();
  frameWidth_ = frameHeight_ = 0;
  zoom_ = 0.2f;
  uint8_t palette[768] = {};
  char name[32];
  // The picture is picked by the world's city number, e.g. city 3 loads map3.gif.
  std::snprintf(name, sizeof name, "map%d.gif", panelWorld().CityNumber());
  panel_draw::Picture map = panel_draw::LoadPicture(name);
  SetMap(map.pixels.get(), map.width, map.height);
  // The map picture supplies palette entries 0 to 223.
  if (map) std::memcpy(palette, map.palette, 224 * 3);
  panel_draw::Picture frame = panel_draw::LoadPicture("radar.pcx");
  if (frame) {
    const size_t n = size_t(frame.width) * size_t(frame.height);
    frame_ = std::make_unique<uint8_t[]>(n);
    // Frame pixels are shifted by 224 so they use entries 224 to 239, filled from the frame's own
    // first 16 colours; Update treats 224 as see-through and 225 as black.
    for (size_t i = 0; i < n; ++i) frame_[i] = uint8_t(frame.pixels[i] + 224);
    frameWidth_ = frame.width;
    frameHeight_ = frame.height;
    std::memcpy(palette + 224 * 3, frame.palette, 16 * 3);
  }
  // The fixed colours are written after both pictures' palettes, so they override entries 240 to
  // 254.
  PaletteSetEntry(255, 255, 255, palette, 240);
  PaletteSetEntry(150, 150, 150, palette, 241);
  PaletteSetEntry(60, 60, 60, palette, 242);
  PaletteSetEntry(120, 255, 140, palette, 243);
  PaletteSetEntry(255, 70, 50, palette, 247);
  PaletteSetEntry(60, 255, 60, palette, 248);
  PaletteSetEntry(80, 140, 255, palette, 249);
  PaletteSetEntry(255, 80, 255, palette, 250);
  PaletteSetEntry(110, 20, 10, palette, 251);
  PaletteSetEntry(10, 90, 10, palette, 252);
  PaletteSetEntry(20, 40, 120, palette, 253);
  PaletteSetEntry(100, 20, 100, palette, 254);
  // Entry 0, used for the area off the map, is forced black.
  palette[0] = palette[1] = palette[2] = 0;
  CreateFromImage(kSize, kSize, kSize, kSize, 0, 351, palette, refreshInterval);
  // One random bit per entry, read by drawBlip for jammed or cloaked objects.
  for (uint8_t& f : flicker_) f = uint8_t(randomNext() & 1);
  marked_ = false;
  // A heading of -1 never matches a masked heading, so the next Update redraws the map.
  lastHeading_ = -1;
  skip_ = 0;
  Invalidate();
  ResetView();
}

void PlannerHud::ScaleUp() {
  // A larger zoom gives more texels per pixel, so stepping up widens the view; the map is redrawn
  // at once.
  zoom_ += 0.01f;
  lastHeading_ = -1;
  skip_ = 0;
  Invalidate();
}

void PlannerHud::ScaleDown() {
  // The zoom never drops below kMinZoom, which keeps the radar scale finite.
  zoom_ = std::max(zoom_ - 0.01f, kMinZoom);
  lastHeading_ = -1;
  skip_ = 0;
  Invalidate();
}

void PlannerHud::ResetView() {
  marked_ = false;
  range_ = 2000;
  pickAngle_ = 0;
  blinkTime_ = panelWorld().Ticks();
  // Moving lastMotion_ to now restarts the 120-tick idle timeout as well as the blink phase.
  lastMotion_ = blinkTime_;
}

bool PlannerHud::PickPoint(int32_t* x, int32_t* z) const {
  if (!marked_) return false;
  if (x) *x = pickX_;
  if (z) *z = pickZ_;
  return true;
}

void PlannerHud::AddPing(int32_t x, int32_t z, int32_t distance) {
  pings_.push_back(Ping{x, z, distance, panelWorld().WallSeconds()});
  while (pings_.size() > kMaxPings) pings_.pop_front();
  Invalidate();
}

void PlannerHud::HandleInput(int32_t viewPod) {
  PanelWorld& world = panelWorld();
  // The pick point is only steered in single-player games.
  if (world.Multiplayer()) return;
  const PanelMouse mouse = world.Mouse();
  if (!mouse.available) return;
  // Only a press (up to down) acts, so holding a button fires the menu once.
  if (mouse.button1 && !lastButton1_) gCommandMenu.ActivateSelected();
  if (mouse.button3 && !lastButton3_) gCommandMenu.SelectNext();
  lastButton1_ = mouse.button1;
  lastButton3_ = mouse.button3;
  const uint32_t now = world.Ticks();
  if (mouse.dx || mouse.dy) {
    lastMotion_ = now;
    // Moving the mouse down shortens the range by 100 per unit, up lengthens it, within 1500 to
    // 50000; e.g. dy 3 from 2000 gives 1700.
    range_ = int32_t(std::clamp<int64_t>(int64_t(range_) - int64_t(mouse.dy) * 100, kMinRange,
                                         kMaxRange));
    // Each unit of sideways motion turns the pick by 5 of the 4096 steps around the heading.
    pickAngle_ = int32_t((int64_t(pickAngle_) + int64_t(mouse.dx) * 5) & 4095);
  } else if (now - lastMotion_ >= 120) {
    ResetView();
    return;
  }
  PanelPod pod;
  // Falls back to pod -1 when the viewed pod cannot be read; without either nothing changes.
  if (!world.Pod(viewPod, &pod) && !world.Pod(-1, &pod)) return;
  const int32_t direction = (pod.heading + pickAngle_) & 4095;
  // With heading plus pickAngle_ at 0, sin is 0 and cos 1, so a range of 2000 puts the point 2000
  // units along +z from the pod.
  pickX_ = pod.x + int32_t(std::lround(double(TableSin(direction)) * range_));
  pickZ_ = pod.z + int32_t(std::lround(double(TableCos(direction)) * range_));
  world.MovePickMarker(pickX_, world.GroundHeight(pickX_, pickZ_), pickZ_);
  int32_t x = 0, y = 0;
  const bool inside = WorldToRadar(pod.x, pod.z, pod.heading, pickX_, pickZ_, zoom_,
                                   std::max(mapSize_, 1), false, &x, &y);
  // The mark is kept on the panel even when WorldToRadar placed it outside.
  markX_ = std::clamp(x, 0, 126);
  markY_ = std::clamp(y, 0, 126);
  marked_ = true;
  // A point at the edge widens the view.
  if (!inside) ScaleUp();
  Invalidate();
}

void PlannerHud::dot(int32_t x, int32_t y, uint8_t colour) {
  FillRect(x, y, x, y, colour);
}

void PlannerHud::drawRing(int32_t heading) {
  for (int32_t deg = 0; deg < 360; deg += 15) {
    const int32_t angle = deg * 4096 / 360;
    double dx, dy;
    screenDirection(angle, heading, &dx, &dy);
    const double radius = deg % 90 == 0 ? 50.0 : 49.0;
    dot(kCentre + int32_t(std::lround(dx * radius)), kCentre + int32_t(std::lround(dy * radius)),
        kRing);
    if (deg % 90 != 0) continue;
    // The direction mark, turned with the map, outside the ring.
    const GlyphPointSet& mark = gMarks[deg / 90];
    const double mx = kCentre + dx * 57.0, my = kCentre + dy * 57.0;
    // The glyph's top faces outward; its right runs along the ring.
    for (int32_t i = 0; i < mark.count; ++i) {
      const double gx = mark.x[size_t(i)], gy = mark.y[size_t(i)];
      const double px = mx - gx * dy - gy * dx;
      const double py = my + gx * dx - gy * dy;
      dot(int32_t(std::lround(px)), int32_t(std::lround(py)), kRing);
    }
  }
}

void PlannerHud::drawBlip(int32_t x, int32_t y, int32_t team, int32_t type, bool flicker) {
  uint8_t fill, outline;
  blipColours(team, &fill, &outline);
  // Pods are squares of 3, other units of 2, modules single pixels, each in
  // an outline.
  const int32_t size = type == E_VORANPOD ? 3 : type == E_MODULE ? 1 : 2;
  // The outline is one pixel wider on each side; a pod at (10, 10) has a 5 x 5 outline from 8 to
  // 12 and a 3 x 3 fill from 9 to 11.
  const int32_t x0 = x - size / 2, y0 = y - size / 2;
  FillRect(x0 - 1, y0 - 1, x0 + size, y0 + size, outline);
  for (int32_t yy = 0; yy < size; ++yy)
    for (int32_t xx = 0; xx < size; ++xx) {
      uint8_t colour = fill;
      // Each flickering pixel takes the next table bit (fill or white) and the cursor carries over
      // between blips and frames, so the pattern shifts every update.
      if (flicker) {
        colour = flicker_[flickerCursor_] ? fill : kArrow;
        flickerCursor_ = (flickerCursor_ + 1) & 1023;
      }
      dot(x0 + xx, y0 + yy, colour);
    }
}

void PlannerHud::Update() {
  PanelWorld& world = panelWorld();
  PanelPod pod;
  // Nothing is drawn before SetMap has given a size, without the player's pod, or when the surface
  // cannot be locked.
  if (mapSize_ <= 0 || !world.Pod(-1, &pod) || !Lock()) return;
  // 1. Team markers from the server.
  if (world.Multiplayer()) {
    int32_t xz[4][2];
    int32_t range = 0;
    if (world.TeamPositions(xz, &range)) {
      // A range under 10000 is raised to 15000.
      if (range < 10000) range = 15000;
      for (int32_t i = 0; i < 4; ++i) markers_[i] = Marker{true, xz[i][0], xz[i][1], range};
    }
  }
  // 2. The turned map, redrawn when the view moved, at most every third
  // update.
  const int32_t heading = pod.heading & 4095;
  // After a redraw skip_ is 2, so the next two updates reuse work_ even if the pod moved; skip_
  // also counts down while the view is still.
  if ((pod.x != lastX_ || pod.z != lastZ_ || heading != lastHeading_) && skip_ == 0) {
    if (mode_ == 0 && map_) {
      FillMap(map_.get(), mapSize_, WorldToMap(pod.x, mapSize_), WorldToMap(pod.z, mapSize_),
              heading + 1024, double(mapSize_) * double(zoom_) / 96.0, work_);
    } else {
      std::memset(work_, 0, sizeof work_);
    }
    if (frame_) {
      const int32_t w = std::min(frameWidth_, kSize), h = std::min(frameHeight_, kSize);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t f = frame_[size_t(y) * size_t(frameWidth_) + size_t(x)];
          // Frame index 224 leaves the map visible and 225 draws black; the frame is read by its
          // own width but clipped to 128.
          if (f == 224) continue;
          work_[y * kSize + x] = f == 225 ? 0 : f;
        }
    }
    lastX_ = pod.x;
    lastZ_ = pod.z;
    lastHeading_ = heading;
    skip_ = 2;
  } else if (skip_ > 0) {
    --skip_;
  }
  // 3. The map and the ring.
  CopyPixels(work_);
  drawRing(heading);
  // 4. Objects, pings, markers and the player.
  const int32_t size = std::max(mapSize_, 1);
  for (const PanelBlip& b : world.Blips()) {
    int32_t x, y;
    // The player's own pod is drawn as the arrow instead.
    if (b.id == pod.id) continue;
    WorldToRadar(pod.x, pod.z, heading, b.x, b.z, zoom_, size, false, &x, &y);
    drawBlip(x, y, b.team, b.type, b.flicker);
  }
  const uint32_t now = world.WallSeconds();
  while (!pings_.empty() && now - pings_.front().born >= kPingSeconds) pings_.pop_front();
  // Pixels per world unit at the current zoom; at zoom 0.2 a ping distance of 10000 gives a circle
  // about 12 pixels wide in radius.
  const double perWorld = 96.0 / (double(std::max(zoom_, kMinZoom)) * 393216.0);
  const int32_t turn = int32_t(world.Ticks() / 32);
  for (const Ping& p : pings_) {
    int32_t cx, cy;
    WorldToRadar(pod.x, pod.z, heading, p.x, p.z, zoom_, size, true, &cx, &cy);
    const double radius = double(p.distance) * perWorld;
    // 69 dots 60 steps apart cover slightly more than one turn, and turn rotates them by one step
    // every 32 ticks.
    for (int32_t i = 0; i < 69; ++i) {
      const int32_t a = (i * 60 + turn) & 4095;
      const double px = cx + TableCos(a) * radius, py = cy + TableSin(a) * radius;
      // A forced centre far outside can give huge coordinates; those dots are skipped to keep the
      // conversion to int bounded.
      if (std::fabs(px) < 1e6 && std::fabs(py) < 1e6)
        dot(int32_t(std::lround(px)), int32_t(std::lround(py)), kRing);
    }
  }
  for (int32_t t = 0; t < 4; ++t) {
    const Marker& m = markers_[t];
    if (!m.valid) continue;
    int32_t x, y;
    WorldToRadar(pod.x, pod.z, heading, m.x, m.z, zoom_, size, false, &x, &y);
    uint8_t fill, outline;
    blipColours(t, &fill, &outline);
    FillRect(x - 2, y, x + 2, y, fill);
    FillRect(x, y - 2, x, y + 2, fill);
  }
  // The player's arrow, pointing up.
  FillRect(kCentre, kCentre - 3, kCentre, kCentre + 2, kArrow);
  FillRect(kCentre - 1, kCentre - 2, kCentre + 1, kCentre - 2, kArrow);
  FillRect(kCentre - 2, kCentre - 1, kCentre - 2, kCentre - 1, kArrow);
  FillRect(kCentre + 2, kCentre - 1, kCentre + 2, kCentre - 1, kArrow);
  // 5. The picked point blinks.
  if (marked_) {
    // The mark shows bright for 60 of every 90 ticks and dim for 30, counted from the last
    // ResetView.
    const uint8_t colour = (world.Ticks() - blinkTime_) % 90 < 60 ? kPickOn : kPickOff;
    FillRect(markX_ - 2, markY_, markX_ + 2, markY_, colour);
    FillRect(markX_, markY_ - 2, markX_, markY_ + 2, colour);
  }
  Unlock();
  // Nothing flags the pod's changes to this panel: it is redrawn on each
  // of its turns in the panel rotation.
  redraw_ = true;
}

void PlannerHud::Draw() {
  Blit(panel_draw::glideOpaque());
}
