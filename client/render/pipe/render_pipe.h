// The render pipe: the one road by which every 3D polygon of the world
// reaches the screen. Callers submit polygons in the current object space;
// the pipe transforms them through a serial-stamped vertex cache, classifies
// and clips them, lights and projects them and files the screen polygons
// into six buckets, which EndFrame draws in a fixed order, each with its own
// render states, through the active renderer.
//
// One instance of global state, made by Init and freed by Shutdown; main
// thread only.
#pragma once

#include <cstdint>

#include "client/render/direct.h"
#include "client/render/matrix.h"
#include "client/render/pipe/pipe_clip.h"

class Sprite;
struct MeshPoly;
struct MeshVert;
struct ColourRecord;

namespace RenderPipe {

// Submission modes.
inline constexpr int32_t kModeOpaque = 0;
inline constexpr int32_t kModeLines = 1;
inline constexpr int32_t kModeTranslucent = 2;
inline constexpr int32_t kModeRaster = 3;
inline constexpr int32_t kModeSky = 5;
inline constexpr int32_t kModeOccluder = 7;

// Bucket kinds (the flush modes).
inline constexpr int32_t kKindMain = 0;
inline constexpr int32_t kKindLines = 1;
inline constexpr int32_t kKindAlpha = 2;
inline constexpr int32_t kKindRaster = 3;
inline constexpr int32_t kKindColourKey = 4;
inline constexpr int32_t kKindSky = 5;
inline constexpr int32_t kKindOverlay = 6;

inline constexpr int32_t kVertexCacheSize = 2000;
inline constexpr int32_t kMaxOccluders = 64;
inline constexpr int32_t kMaxLitPolygons = 800;
inline constexpr float kNearDistance = 20.0f;

// One filed polygon.
struct PolyRecord {
  int32_t texture = -1;
  uint32_t count = 0;
  DirectVertex* vertices = nullptr;
  uint32_t flags = 0;
  // Raster filing only: the smallest reciprocal depth (larger = nearer).
  float depthKey = 0.0f;
  // Raster filing only: the polygon the record was made from.
  const MeshPoly* source = nullptr;
};

struct RenderBucket {
  int32_t cursor = 0;  // write cursor into list (== count)
  PolyRecord** list = nullptr;
  PolyRecord* records = nullptr;
  DirectVertex* vertices = nullptr;
  int32_t vertexCursor = 0;
  int32_t vertexCapacity = 0;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t kind = 0;
};

// A screen-space occluder: the outline of a projected polygon of at most six
// corners and its nearest depth (the largest reciprocal depth).
struct Occluder {
  float nearestDepth = 0.0f;
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  int32_t cornerCount = 0;
  float x[6] = {};
  float y[6] = {};
};

// A projected point: screen x, y and reciprocal depth f/z.
struct ScreenPoint {
  float x = 0.0f, y = 0.0f, rhw = 0.0f;
};

// A point of a free polygon: position and texture coordinates.
struct WorldPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f, u = 0.0f, v = 0.0f;
};

// The software raster of the visibility builder: gets the depth-sorted
// records of a raster flush when the raster is switched on.
using RasterSink = void (*)(int32_t count, PolyRecord* const* records);

// --- Set-up and frame -------------------------------------------------------

// Non-zero program mode (a tool mode) gives the main bucket room for 30000
// polygons. Read at Init.
void SetProgramMode(int32_t mode);
// Where BeginFrame reads the "detailmap" setting from (null: off).
void SetDetailMapSource(const int32_t* flag);
void SetRasterSink(RasterSink sink);

void Init();
// Makes the main bucket hold this many polygons (its queued polygons are
// dropped: call between frames); answers the capacity it had. Visibility
// shots raise it so that a whole view reaches the raster in one flush.
int32_t SetMainCapacity(int32_t polygons);
void Shutdown();
bool Initialised();
void BeginFrame();
void EndFrame(bool updateOcclusion, int32_t mainMode);
void FlushBucket(RenderBucket& bucket, int32_t kind);
void SetDetailByFps(int32_t framesPerSecond);
int32_t AdjustViewRange(int32_t amount, bool set);
void SetDepthRange(float nearDistance, float farDistance);
void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
void SetViewportPercent(int32_t percent);
void SetCameraPos(int32_t x, int32_t y, int32_t z);
void SetSunVector(int32_t x, int32_t y, int32_t z);
void SetDynamicLighting(int32_t on);
bool DynamicLightingOn();
// Sky drawing: a far plane very far away while on; off draws the sky bucket
// and restores the depth range.
void SetSkyDepth(bool on);
void LoadMatrix(const Matrix34& matrix);
void SetObjectSpace(const Matrix34& objectMatrix);
void SetSkinSlots(Sprite* s0, Sprite* s1, Sprite* s2, Sprite* s3);
void SetDistanceScale(float factor);
void SetOcclusionRaster(int32_t on);
void SetTextureOffset(int32_t offset);
void GetStats(int32_t* triangles, int32_t* pieces);
int32_t Nop(int32_t x);
// The frame's queued line polygons into the lines bucket.
void SubmitScreenPolys();
// Console switches: wire-frame drawing of the city (read by its drawing)
// and texturing (every texture selection selects none while it is 0).
void SetWireFrame(int32_t on);
int32_t WireFrame();
// The occluders TestBox records are also drawn as white line boxes while on.
void SetOccluderDisplay(int32_t on);
void SetTexturing(int32_t on);

// --- Submission ---------------------------------------------------------------

// 1 kept, 0 rejected (hidden, facing away, wholly outside one plane).
int32_t SubmitPoly(MeshPoly& polygon, int32_t mode);
// For objects wholly inside the view: no clip codes, no clipping.
int32_t SubmitPolyInside(MeshPoly& polygon, int32_t mode);
// 3, 4 or 8 (lines) points in the current matrix, in one 0xRRGGBB colour;
// true when the shape was filed (not culled, clipped away or refused).
bool DrawWorldPoly(int32_t n, const WorldPoint* points, uint32_t colour);
// Camera-facing sprite quad of a kind (0..8+), turned by a 12-bit angle;
// false when culled or dropped.
bool DrawSprite(const float position[3], Sprite* sprite, float size, int32_t kind,
                int32_t angle);
// A screen rectangle at depth 1.0 in the overlay bucket.
void DrawScreenSprite(Sprite* sprite, float x, float y, float width, float height);
// A 128 x 128 screen rectangle of a texture (the whole picture) in one
// colour 0xAARRGGBB, top left at (x, y): drawn at once, without the depth
// test and with the colour key on (the HUD's flashes and help cards).
inline constexpr int32_t kScreenQuadSize = 128;
void DrawScreenQuad(int32_t texture, float x, float y, uint32_t colour);
// Six faces of an axis-aligned box as line quads.
void DrawBox(const float min[3], const float max[3]);
// Transforms by the current matrix and projects; false behind the near plane
// (or, with inFrontOnly, beyond the far plane).
bool ProjectPoint(const float point[3], ScreenPoint* out, bool inFrontOnly);
// A camera-space point to integer screen coordinates; false behind the near
// plane.
bool ProjectToScreen(const float point[3], int32_t* x, int32_t* y);
bool InViewport(const ScreenPoint& point);
int32_t GetLastDepth();
// 0 culled, 1 wholly inside, 2 partly inside; depth gets the nearest corner z.
int32_t TestBox(float* depth, bool occluder, float minX, float minY, float minZ, float maxX,
                float maxY, float maxZ);
// The octree's form (box = min x, y, z, max x, y, z).
int32_t TestBox(const float box[6], void* context);

// --- Occlusion ------------------------------------------------------------------

bool IsOccluded(const ScreenPoint& point);
bool AddOccluder(Occluder& occluder, int32_t cornerCount, const ClipVertex* corners);
bool PointBehindOccluder(const Occluder& occluder, const ScreenPoint& point);

// --- Inspection (tests, tools) ----------------------------------------------------

int32_t DetailLevel();
float ViewRange();
const ViewVolume& View();
bool OcclusionEnabled();
int32_t OccluderCount();
float SpriteAreaDrawn();
uint32_t TransformSerial();
// The bucket of a kind (0 main .. 6 overlay; 3 is main).
RenderBucket& Bucket(int32_t kind);
// The camera and sun in the current object's space.
const float* ObjectCamera();
const float* ObjectSun();
// Sun vector length doubled (the lighting divisor).
float SunSpan();

}  // namespace RenderPipe
