// Regions: arbitrary pixel sets kept as horizontal bands (spans), each with a
// sorted list of x edges (segments) read in pairs as half-open runs. Span,
// segment and region records come from three block pools, so region algebra
// allocates nothing once the pools have grown to their working size.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

struct ZVGSegment {
  ZVGSegment* next;
  int16_t x;
};

// Covers the rows from y down to the next span's y. The last span of a list
// ends it: its y is the row below the region and it has no segments.
struct ZVGSpan {
  ZVGSpan* next;
  ZVGSegment* segments;  // null: a band of empty rows
  int16_t y;
};

// Simple when spans is null (the region is exactly rect); complex otherwise,
// with rect a bound of its pixels.
struct ZVGRegion {
  ZVGRect rect;
  ZVGSpan* spans;
};

// A fixed-shape block pool; free items are chained through their first word.
struct ZVGPool {
  void* chain;  // newest block; each block starts with a link to the next older one
  uint32_t blocks;
  uint32_t itemsPerBlock;
  uint32_t itemSize;
  void* freeList;
};

void ZVG_poolCreate(ZVGPool* pool, uint32_t count, uint32_t size);
void* ZVG_poolLinkFree(ZVGPool* pool);
void ZVG_poolGrow(ZVGPool* pool);
void ZVG_poolDestroy(ZVGPool* pool);

// The three pools of the library, made at start-up and freed at shutdown.
void ZVG_createRegionPools();
void ZVG_destroyRegionPools();
const ZVGPool& ZVG_segmentPool();
const ZVGPool& ZVG_spanPool();
const ZVGPool& ZVG_regionPool();

ZVGSegment* ZVG_newSegment();
void ZVG_freeSegment(ZVGSegment* segment);
ZVGSpan* ZVG_newSpan();
void ZVG_freeSpanItem(ZVGSpan* span);

ZVGSegment* ZVG_copySegments(const ZVGSegment* list);
ZVGSegment* ZVG_copySegmentsOffset(const ZVGSegment* list, int32_t dx);
ZVGSpan* ZVG_newSpanOffset(const ZVGSpan* span, int32_t dx, int32_t dy);
ZVGSpan* ZVG_copySpans(const ZVGSpan* list);
ZVGSpan* ZVG_copySpansOffset(const ZVGSpan* list, int32_t dx, int32_t dy);
// Gives the span's segments and then the span back to the pools.
void ZVG_freeSpan(ZVGSpan* span);

ZVGRegion* ZVG_newRegion();
ZVGRegion* ZVG_newRectRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);
ZVGRegion* ZVG_copyRegion(const ZVGRegion* region);
void ZVG_freeRegion(ZVGRegion* region);
void ZVG_clearRegion(ZVGRegion* region);
int32_t ZVG_isEmptyRect(const ZVGRect* rect);
// Looks at the bounding rectangle only.
int32_t ZVG_isEmptyRect(const ZVGRegion* region);
ZVGSpan* ZVG_rectToSpans(ZVGRegion* region);

// a := a union (b moved by dx, dy). Returns 1 when a is non-empty (see the
// cases in region.cpp).
int32_t ZVG_unionRegionOffset(ZVGRegion* a, const ZVGRegion* b, int32_t dx, int32_t dy);
int32_t ZVG_unionRegion(ZVGRegion* a, const ZVGRegion* b);
// New regions owned by the caller.
ZVGRegion* ZVG_sectRegion(const ZVGRegion* a, const ZVGRegion* b);
ZVGRegion* ZVG_sectRegionRect(const ZVGRegion* a, const ZVGRect* rect);
// a := a minus b; 0 when a was empty on entry, else 1.
int32_t ZVG_diffRegion(ZVGRegion* a, const ZVGRegion* b);
int32_t ZVG_diffRegionRect(ZVGRegion* a, const ZVGRect* rect);

// Calls back once per rectangle: a simple region's rectangle (even when
// empty), or every segment pair of every banded span of a complex one.
void ZVG_traverseRegion(const ZVGRegion* region, void (*callback)(const ZVGRect* rect));
// The same with a context word for callers that keep state.
void ZVG_traverseRegionContext(const ZVGRegion* region, void* context,
                               void (*callback)(void* context, const ZVGRect* rect));
