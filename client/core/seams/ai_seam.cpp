/*
 * Keeps the AI's export tables in file-scope pointers and forwards the core's calls through them.
 * InstallAi stores the whole table, then installs its navigation, tools and visibility sub-tables,
 * so each Link namespace reads only its own pointer, and any one can be swapped or reset to null
 * on its own. With a null pointer, most forwarders report the call's name to the call probe and
 * return the probe's answer, while several tool and visibility forwarders simply do nothing.
 * MissingAiSeam names the first table still unset.
 */
#include "client/core/seams/ai_seam.h"

#include "client/core/seams/seam_check.h"
#include "client/util/call_probe.h"

namespace {
const NavExports* gNav = nullptr;
const CityVisibilityExports* gVisibility = nullptr;
const AiExports* gAi = nullptr;
}  // namespace

void InstallNav(const NavExports* nav) {
  gNav = nav;
}

namespace NavLink {
void LoadForMap(const char* mapName) {
  // Returning the void call ends the function, so the probe report below runs only when no table
  // is installed.
  if (gNav) return gNav->loadForMap(mapName);
  probeCall("NavGraph::LoadForMap");
}
void RunSearchQueue() {
  if (gNav) return gNav->runSearchQueue();
  probeCall("IMotion::RunSearchQueue");
}
bool PickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]) {
  // These two entries are tested as well as the table, so a table that leaves them null falls back
  // to the probe like a missing one.
  if (gNav && gNav->pickRandomNode) return gNav->pickRandomNode(point, min, max, out);
  return probeCall("NavGraph::PickRandomNode", 0) != 0;
}
bool NearestNode(const int32_t point[3], int32_t out[3]) {
  if (gNav && gNav->nearestNode) return gNav->nearestNode(point, out);
  return probeCall("NavGraph::NearestNode", 0) != 0;
}
void ClipByHeight(int32_t height, int32_t mode) {
  if (gNav && gNav->clipByHeight) return gNav->clipByHeight(height, mode);
  probeCall("NavGraph::ClipByHeight");
}
}  // namespace NavLink

namespace {
const AiToolExports* gAiTools = nullptr;
}  // namespace

void InstallAiTools(const AiToolExports* tools) {
  gAiTools = tools;
}

namespace AiToolsLink {
bool PathCommand(const char* line) {
  if (gAiTools) return gAiTools->pathCommand(line);
  return probeCall("PathEditor::Command", 0) != 0;
}
void PathDraw() {
  if (gAiTools) return gAiTools->pathDraw();
  probeCall("PathEditor::Draw");
}
void DrawCircles() {
  if (gAiTools) return gAiTools->drawCircles();
  probeCall("AiPoints::DrawCircles");
}
void ToggleCircles() {
  // The entry itself may be null here, and there is no probe report either way.
  if (gAiTools && gAiTools->toggleCircles) gAiTools->toggleCircles();
}
void SetViewer(int32_t x, int32_t y, int32_t z) {
  if (gAiTools) gAiTools->setViewer(x, y, z);
}
bool ToolCommand(const char* word) {
  // Short-circuits to false without the tools, with no probe report.
  return gAiTools && gAiTools->toolCommand(word);
}
bool ZoomStep(float base, bool* installed) {
  *installed = gAiTools != nullptr;
  return gAiTools && gAiTools->zoomStep(base);
}
void ZoomSetTarget(float target) {
  if (gAiTools) gAiTools->zoomSetTarget(target);
}
void AddPoint(int32_t x, int32_t y, int32_t z) {
  if (gAiTools) gAiTools->addPoint(x, y, z);
}
void RemoveLastPoint() {
  if (gAiTools) gAiTools->removeLastPoint();
}
void AdjustNearestPoint(int32_t x, int32_t y, int32_t z) {
  if (gAiTools) gAiTools->adjustNearestPoint(x, y, z);
}
bool EditorActive() {
  return gAiTools && gAiTools->editorActive();
}
}  // namespace AiToolsLink

void InstallCityVisibility(const CityVisibilityExports* visibility) {
  gVisibility = visibility;
}

namespace CityVisibilityLink {
void Load(const char* cityName, Object3D* cityMesh) {
  // Both loads are skipped together, but each is still reported under its own name.
  if (!gVisibility) {
    probeCall("Pvs::LoadAlt");
    probeCall("Pvz::LoadForCity");
    return;
  }
  gVisibility->loadAlt(cityName);
  gVisibility->loadZones(cityName, cityMesh);
}
void UpdateForCamera(int32_t x, int32_t y, int32_t z) {
  if (gVisibility) gVisibility->updateForCamera(x, y, z);
}
void ResetCamera() {
  if (gVisibility) gVisibility->resetCamera();
}
void Free() {
  if (gVisibility) gVisibility->free();
}
}  // namespace CityVisibilityLink

void InstallAi(const AiExports& ai) {
  // Only the address is kept, so the AiExports passed in must outlive every later call through the
  // seams.
  gAi = &ai;
  InstallNav(ai.nav);
  InstallAiTools(ai.tools);
  InstallCityVisibility(ai.cityVisibility);
  // Runs after the sub-tables are installed and is optional: a null hook is skipped.
  if (ai.connectSimulation) ai.connectSimulation();
}

const char* MissingAiSeam() {
  SeamCheck check;
  // The whole-AI check comes before its sub-tables, and the name returned is the first empty one
  // in this order.
  check.Present("AI", gAi != nullptr)
      .Table("navigation", gNav)
      .Table("AI tools", gAiTools)
      .Table("city visibility", gVisibility)
      .Table("AI", gAi);
  return check.missing();
}
