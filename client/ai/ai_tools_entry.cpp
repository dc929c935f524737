/*
 * Gathers the AI developer tools (path editor, AI points, visibility builds, route debug switches,
 * zoom ramp) into two constant tables of function pointers that the client core fetches through
 * Exports. Thin wrappers fit each tool's call to its slot. The viewer point given to setViewer is
 * kept in gViewer, so circle drawing uses the same point the path editor was handed. The
 * visibility table wraps city loading, camera updates and teardown.
 */
#include "client/ai/ai_tools_entry.h"

#include <cstring>

#include "client/ai/ai_points.h"
#include "client/ai/imotion.h"
#include "client/ai/path_editor.h"
#include "client/ai/pvs.h"
#include "client/ai/pvz.h"
#include "client/ai/steering.h"
#include "client/core/city_link.h"
#include "client/core/game_message.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"

namespace {

// Value-initialized until the first setViewer, so drawCircles before that call draws around the
// zero point.
WorldPoint gViewer{};

bool pathCommand(const char* line) {
  return PathEditor::Command(line);
}
void pathDraw() {
  PathEditor::Draw();
}
void drawCircles() {
  AiPoints::DrawCircles(gViewer);
}
void setViewer(int32_t x, int32_t y, int32_t z) {
  gViewer = {x, y, z};
  PathEditor::SetViewer(gViewer);
}
// Flips one of the AI's debug switches and says which way it went.
void toggleSwitch(bool& value, const char* name) {
  value = !value;
  DebugFormat("%s %s.", name, value ? "on" : "off");
}

// True when the word named a tool and it ran; false for a null or unknown word.
bool toolCommand(const char* word) {
  if (!word) return false;
  if (std::strcmp(word, "aipoint") == 0) {
    AiPoints::Generate();
  } else if (std::strcmp(word, "connect") == 0) {
    AiPoints::Connect();
  } else if (std::strcmp(word, "pvs") == 0) {
    Pvs::BuildAll();
  } else if (std::strcmp(word, "mkpath") == 0) {
    // The route executors' search failures and the search queue.
    toggleSwitch(RouteDebug, "Route debug");
  } else if (std::strcmp(word, "smoke") == 0) {
    // Smoke where the units steer.
    toggleSwitch(RouteMarkers, "Route markers");
  } else if (std::strcmp(word, "pfollow") == 0) {
    // Smoke on the formation slots the followers keep.
    toggleSwitch(FormationMarkers, "Formation markers");
  } else {
    return false;
  }
  return true;
}
bool zoomStep(float base) {
  return ZoomRamp().Step(base);
}
void zoomSetTarget(float target) {
  ZoomRamp().SetTarget(target);
}
void addPoint(int32_t x, int32_t y, int32_t z) {
  PathEditor::AddPoint(x, y, z);
}
void removeLastPoint() {
  PathEditor::RemoveLastPoint();
}
void adjustNearestPoint(int32_t x, int32_t y, int32_t z) {
  PathEditor::AdjustNearestPoint(x, y, z);
}
bool editorActive() {
  return PathEditor::IsActive();
}

// Aggregate initialization is positional, so this order must follow AiToolExports's member order
// exactly.
constexpr AiToolExports kEntries{&pathCommand,        &pathDraw,     &drawCircles,
                                 &setViewer,          &toolCommand,  &zoomStep,
                                 &zoomSetTarget,      &addPoint,     &removeLastPoint,
                                 &adjustNearestPoint, &editorActive, &AiPoints::ToggleDisplay};

}  // namespace

namespace AiToolsEntry {
const AiToolExports& Exports() {
  return kEntries;
}
}  // namespace AiToolsEntry

namespace CityVisibilityEntry {
const CityVisibilityExports& Exports() {
  // Pvs::LoadAlt never receives null: a null name becomes an empty string. Pvz::LoadForCity
  // receives the name unchanged.
  static constexpr CityVisibilityExports kVisibility{
      [](const char* name) { Pvs::LoadAlt(name ? name : ""); },
      [](const char* name, Object3D* mesh) { Pvz::LoadForCity(name, mesh); },
      &Pvs::UpdateForCamera,
      &Pvs::ResetCamera,
      [] {
        // Teardown frees the zones first, then resets the Pvs camera state.
        Pvz::Free();
        Pvs::ResetCamera();
      },
  };
  return kVisibility;
}
}  // namespace CityVisibilityEntry
