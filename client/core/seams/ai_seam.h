// What the client core calls of the AI, which sits above it (and above the
// simulation). The AI builds one table of its exports (AiExports, client/ai/
// ai_exports.cpp) and `direct` installs it at start-up with InstallAi; the
// core calls through the ...Link forwarders below. Where a table is not
// installed a forwarder does nothing and reports itself to the call probe.
#pragma once

#include <cstdint>

class Object3D;

// The navigation graph of the city.
struct NavExports {
  // Reads MAP.AI (the map name capitalised) into the graph the AI queries.
  void (*loadForMap)(const char* mapName);
  // Drives the one route search of the AI's request queue for a step.
  void (*runSearchQueue)();
  // A random node whose horizontal distance to the point lies in
  // [min, max] (the band widening as the graph's picker does); its position
  // into out (x, y, z). False when the graph has none.
  bool (*pickRandomNode)(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]);
  // The position of the node nearest the point into out (x, y, z); false
  // when the graph has none.
  bool (*nearestNode)(const int32_t point[3], int32_t out[3]);
  // Disables the nodes on one side of a height (mode 1: at or above it).
  void (*clipByHeight)(int32_t height, int32_t mode);
};
// Null puts the do-nothing graph back.
void InstallNav(const NavExports* nav);

namespace NavLink {
void LoadForMap(const char* mapName);
void RunSearchQueue();
bool PickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]);
bool NearestNode(const int32_t point[3], int32_t out[3]);
void ClipByHeight(int32_t height, int32_t mode);
}  // namespace NavLink

// The AI's developer tools (path editor, point generator, visibility
// builder) and the view zoom ramp.
struct AiToolExports {
  bool (*pathCommand)(const char* line);
  void (*pathDraw)();
  void (*drawCircles)();
  // The camera position the tools work around, set every frame.
  void (*setViewer)(int32_t x, int32_t y, int32_t z);
  // "aipoint", "connect" and "pvs"; false for any other word.
  bool (*toolCommand)(const char* word);
  bool (*zoomStep)(float base);
  void (*zoomSetTarget)(float target);
  void (*addPoint)(int32_t x, int32_t y, int32_t z);
  void (*removeLastPoint)();
  void (*adjustNearestPoint)(int32_t x, int32_t y, int32_t z);
  bool (*editorActive)();
  // "circles": the circle display's links flag, switched with the drawing.
  void (*toggleCircles)();
};
// Null puts the do-nothing tools back.
void InstallAiTools(const AiToolExports* tools);

namespace AiToolsLink {
// The path editor's console commands; false when the line is none of them.
bool PathCommand(const char* line);
void PathDraw();
void DrawCircles();
void ToggleCircles();
void SetViewer(int32_t x, int32_t y, int32_t z);
bool ToolCommand(const char* word);
// The zoom ramp's step; true while zoomed (without the tools: false).
bool ZoomStep(float base, bool* installed);
void ZoomSetTarget(float target);
void AddPoint(int32_t x, int32_t y, int32_t z);
void RemoveLastPoint();
void AdjustNearestPoint(int32_t x, int32_t y, int32_t z);
bool EditorActive();
}  // namespace AiToolsLink

// The AI's visibility cells and zones of the city.
struct CityVisibilityExports {
  // The city's ".ALT" levels (built from the ground when absent).
  void (*loadAlt)(const char* cityName);
  // The city's ".PVZ" (or ".PVW") zones, bound to the city mesh.
  void (*loadZones)(const char* cityName, Object3D* cityMesh);
  // Every frame: the camera's row to the city mesh.
  void (*updateForCamera)(int32_t x, int32_t y, int32_t z);
  // The next frame looks the camera's zone up again.
  void (*resetCamera)();
  // Forgets the zones and the mesh they were bound to.
  void (*free)();
};
// Null puts the do-nothing calls back.
void InstallCityVisibility(const CityVisibilityExports* visibility);

namespace CityVisibilityLink {
// The city's cells (.ALT), then its zones (.PVZ) bound to its mesh.
void Load(const char* cityName, Object3D* cityMesh);
void UpdateForCamera(int32_t x, int32_t y, int32_t z);
void ResetCamera();
void Free();
}  // namespace CityVisibilityLink

// Everything the AI exports, in one table.
struct AiExports {
  const NavExports* nav;
  const AiToolExports* tools;
  const CityVisibilityExports* cityVisibility;
  // Fills in the simulation's seams the AI serves (the pods' and units'
  // AI cores, the awareness, the rail paths) and the visibility shots.
  void (*connectSimulation)();
};
void InstallAi(const AiExports& ai);
// The first seam of the AI still empty (its name), or null.
const char* MissingAiSeam();
