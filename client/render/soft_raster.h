// The software visibility raster: a span buffer in which every screen row
// keeps a list of non-overlapping spans, each owned by the polygon that won
// the depth comparison there. The visibility builder renders the city from
// sample points with the pipe's occlusion raster on; the pipe hands its
// projected polygons here, and Query marks every polygon that owns a span,
// plus every see-through polygon that would show in front of the result.
//
// Depth keys: the bit pattern of the float depth z x 2^27 as a signed
// integer; larger keys are nearer (the pipe's z grows toward the eye).
#pragma once

#include <cstdint>

#include "client/render/pipe/render_pipe.h"

namespace SoftRaster {

inline constexpr int32_t kMaxPolygons = 30000;
inline constexpr int32_t kMaxSpans = 200000;
inline constexpr int32_t kMaxWidth = 1024;
inline constexpr int32_t kMaxHeight = 768;
// Record flags of polygons that do not hide what lies behind them.
inline constexpr uint32_t kSeeThroughFlags = 0x246;

struct Span;
struct Polygon;

struct Span {
  int32_t xStart, xEnd;  // inclusive
  int32_t keyStart, keyEnd;
  int32_t step;  // key change per pixel
  int32_t row;
  Polygon* owner;
  Span* nextOfPolygon;
  Span* nextInRow;
};

struct Polygon {
  int32_t vertexStart;
  int32_t vertexCount;
  int32_t meshPolygon;
  Span* head;
  Span* tail;
  bool deferred;
};

// A projected corner as the raster takes it.
struct Corner {
  float x, y, z;
};

// Starts a frame on a viewport of width x height (clamped to 1024 x 768).
void Begin(int32_t width = 640, int32_t height = 480);
// The pipe's raster flush: polygons of the records, depth-sorted nearest
// first. Query marks the bit of a record's polygon index in its mesh.
void Add(int32_t count, RenderPipe::PolyRecord* const* records);
// One polygon from its corners; see-through ones are only tested at Query.
void AddPolygon(int32_t count, const Corner* corners, int32_t meshPolygon, bool seeThrough);
// Marks the visible polygons' bits (polygon index n is bit n of bits[n / 8];
// indices outside bitCount are not marked), stores the polygons submitted through total,
// and returns how many polygons were marked.
int32_t Query(uint8_t* bits, int32_t bitCount, int32_t* total);
// The last span of the row's list that covers x, or null.
const Span* SpanAt(int32_t x, int32_t row);

// Frame health: polygons past the 30000 limit, and whether the span pool
// ran out (spans were then left out).
int32_t DroppedPolygons();
bool PoolExhausted();
// The frame's spans in use (tests and benchmarks).
int32_t SpansUsed();
// Frees the storage (tests).
void Release();

// Hands the pipe's raster flushes to the raster.
void Attach();

}  // namespace SoftRaster
