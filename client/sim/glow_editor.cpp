// The glow editor: in glow edit mode, keys pick the glow nearest the
// player, make, copy, move, recolour and retype glows, and write the map's
// .glo file back.
#include "client/sim/glows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "client/core/console.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/glows_internal.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"

using namespace glow_detail;

namespace {

// Returns a point `distance` ahead along the player pod's heading, at the view point's height.
// With no pod, heading 0 is used. The double results are clamped back to coordinates.
WorldPoint aheadOfPlayer(int32_t distance) {
  const WorldPoint p = viewPoint();
  const int32_t h = gPlayerPod ? gPlayerPod->heading : 0;
  return {clampCoordinate(p.x + TableSin(h) * static_cast<double>(distance)), p.y,
          clampCoordinate(p.z + TableCos(h) * static_cast<double>(distance))};
}

}  // namespace

namespace glow_detail {

// In move-with mode, places the selected glow at the kept distance and height from the pod, at the
// kept angle relative to the pod's heading. This makes the glow ride along with the player. The
// kept values come from the 'm' key.
void editorFollow() {
  GlowState& s = state();
  if (gConsole.glowEdit && s.moveWith && alive(s.selected) && gPlayerPod) {
    const int32_t h = gPlayerPod->heading + s.keptAngle;
    s.selected->position = {
        clampCoordinate(gPlayerPod->position.x + TableSin(h) * static_cast<double>(s.keptDistance)),
        clampCoordinate(static_cast<double>(gPlayerPod->position.y) + s.keptHeight),
        clampCoordinate(gPlayerPod->position.z +
                        TableCos(h) * static_cast<double>(s.keptDistance))};
  }
}

// Draws red, green and blue 400-unit lines along x, y and z through the selected glow. A 120-unit
// cross is drawn at the point heightOffset lower in y.
void editorDrawSelection(GlowProjector* pr) {
  const GlowState& s = state();
  if (gConsole.glowEdit && pr && alive(s.selected)) {
    const WorldPoint c = s.selected->position;
    pr->DrawLine({c.x - 200, c.y, c.z}, {c.x + 200, c.y, c.z}, 0xFFFF0000u);
    pr->DrawLine({c.x, c.y - 200, c.z}, {c.x, c.y + 200, c.z}, 0xFF00FF00u);
    pr->DrawLine({c.x, c.y, c.z - 200}, {c.x, c.y, c.z + 200}, 0xFF0000FFu);
    // Where its visibility ray looks from: the raised point.
    if (const int32_t h = s.selected->heightOffset; h != 0) {
      const WorldPoint r{c.x, clampCoordinate(static_cast<double>(c.y) - h), c.z};
      pr->DrawLine({r.x - 60, r.y, r.z}, {r.x + 60, r.y, r.z}, 0xFFFF0000u);
      pr->DrawLine({r.x, r.y - 60, r.z}, {r.x, r.y + 60, r.z}, 0xFF00FF00u);
      pr->DrawLine({r.x, r.y, r.z - 60}, {r.x, r.y, r.z + 60}, 0xFF0000FFu);
    }
  }
}

}  // namespace glow_detail

namespace Glows {

bool EditKey(int32_t key) {
  GlowState& s = state();
  // Without a glow list, no key is taken.
  if (!s.list) return false;
  // A selection that is no longer alive counts as none. Until space picks a glow again, only the
  // first switch's keys work.
  Glow* g = alive(s.selected) ? s.selected : nullptr;
  char text[120];
  auto colourShown = [&]() {
    if (!g) return;
    repack(*g);
    std::snprintf(text, sizeof text, "(%f,%f,%f)", static_cast<double>(g->red),
                  static_cast<double>(g->green), static_cast<double>(g->blue));
    showMessage(text);
  };
  // The channel is clamped after each step, so repeated presses stop at its limits.
  auto channel = [&](float* c, int32_t d) { *c = clampChannel(*c + static_cast<float>(d)); };
  // Moves are ten times the step: step 3 moves a glow 30 units per press.
  const int32_t move = 10 * s.step;
  switch (key) {
    case ' ':
      s.selected = FindNearest(viewPoint());
      s.moveWith = false;
      showMessage("Move With: OFF");
      return true;
    case '+':
    case '-':
      // The step never drops below 1.
      s.step = std::max(s.step + (key == '+' ? 1 : -1), 1);
      std::snprintf(text, sizeof text, "Scale: %d", s.step);
      showMessage(text);
      return true;
    case 'a': {
      // Makes a glow of type 2, flare 1 and grey 128 colour 2000 units ahead. The selection moves
      // to it only if it was made.
      Glow* made = Create(aheadOfPlayer(2000), 2, 1, 255, 128, 128, 128, 1.0f, -1);
      if (made) s.selected = made;
      return true;
    }
    case 'W': {
      const int32_t n = Save(s.map.c_str());
      std::snprintf(text, sizeof text, "WRITE %s (%d glows)", s.map.c_str(), n);
      showMessage(text);
      return true;
    }
    case 'p':
    case 'P':
      s.keptDistance += key == 'p' ? 100 : -100;
      std::snprintf(text, sizeof text, "Distance: %d", s.keptDistance);
      showMessage(text);
      return true;
    default:
      break;
  }
  // The remaining keys need a live selection; with none, they are left unhandled.
  if (!g) return false;
  switch (key) {
    case 'r':
      channel(&g->red, s.step);
      colourShown();
      break;
    case 'R':
      channel(&g->red, -s.step);
      colourShown();
      break;
    case 'g':
      channel(&g->green, s.step);
      colourShown();
      break;
    case 'G':
      channel(&g->green, -s.step);
      colourShown();
      break;
    case 'b':
      channel(&g->blue, s.step);
      colourShown();
      break;
    case 'B':
      channel(&g->blue, -s.step);
      colourShown();
      break;
    case 'v':
    case 'V': {
      const int32_t d = key == 'v' ? s.step : -s.step;
      channel(&g->red, d);
      channel(&g->green, d);
      channel(&g->blue, d);
      colourShown();
      break;
    }
    case 's':
      g->scale += 0.1f;
      break;
    case 'S':
      // Scale grows by 0.1 without limit but never shrinks below 0.1.
      g->scale = std::max(g->scale - 0.1f, 0.1f);
      break;
    case 't':
      SetType(g, g->type + 1);
      break;
    case 'T':
      SetType(g, g->type - 1);
      break;
    case 'f':
      g->flare = (g->flare + 1) & 3;
      break;
    case 'F':
      // Adding 3 under the mask steps back by one, so flare 0 goes to 3.
      g->flare = (g->flare + 3) & 3;
      break;
    case 'k':
      g->period += s.step;
      break;
    case 'K':
      // Period stops at 0.
      g->period = std::max(g->period - s.step, 0);
      break;
    case 'o':
      g->heightOffset += s.step;
      break;
    case 'O':
      g->heightOffset -= s.step;
      break;
    case 'x':
      g->position.x = clampCoordinate(static_cast<double>(g->position.x) + move);
      break;
    case 'X':
      g->position.x = clampCoordinate(static_cast<double>(g->position.x) - move);
      break;
    case 'y':
      g->position.y = clampCoordinate(static_cast<double>(g->position.y) + move);
      break;
    case 'Y':
      g->position.y = clampCoordinate(static_cast<double>(g->position.y) - move);
      break;
    case 'z':
      g->position.z = clampCoordinate(static_cast<double>(g->position.z) + move);
      break;
    case 'Z':
      g->position.z = clampCoordinate(static_cast<double>(g->position.z) - move);
      break;
    case 'c': {
      // The copy keeps type, flare, alpha, colour, scale, period and height offset. It is placed
      // ahead of the player rather than on the original, and it becomes the selection.
      Glow* copy = Create(aheadOfPlayer(2000), g->type, g->flare, g->alpha, g->red, g->green,
                          g->blue, g->scale, -1);
      if (copy) {
        copy->period = g->period;
        copy->heightOffset = g->heightOffset;
        s.selected = copy;
      }
      break;
    }
    case 'h':
      g->position = aheadOfPlayer(2000);
      break;
    case 'd':
      g->lifetime = 1;
      // Dropping the selection stops later keys from editing the glow being ended.
      s.selected = nullptr;
      break;
    case 'm':
      s.moveWith = !s.moveWith;
      if (s.moveWith && gPlayerPod) {
        const WorldPoint p = gPlayerPod->position;
        // Records the glow's horizontal distance (capped at INT32_MAX), its bearing relative to
        // the pod's heading, and its height difference. editorFollow then holds all three
        // constant.
        s.keptDistance = static_cast<int32_t>(std::min<int64_t>(
            distance3({p.x, 0, p.z}, {g->position.x, 0, g->position.z}), INT32_MAX));
        s.keptAngle = AngleDelta(gPlayerPod->heading, HeadingTo(p, g->position));
        s.keptHeight = clampCoordinate(static_cast<double>(g->position.y) - p.y);
      }
      showMessage(s.moveWith ? "Move With: ON" : "Move With: OFF");
      break;
    default:
      // Unknown keys return false, so the caller can handle them.
      return false;
  }
  return true;
}

}  // namespace Glows
