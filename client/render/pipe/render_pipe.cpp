/*
 * Transforms, culls, clips, lights and queues polygons into six per-kind buckets, then draws each
 * bucket with its own renderer state. All state lives in one static Pipe. Init must run before any
 * submission, and BeginFrame resets the buckets and per-frame counts; EndFrame flushes the buckets
 * in a fixed order. SubmitPoly takes a polygon through the shared vertex cache, the clip codes and
 * process, which clips, lights and files it into a bucket; a bucket that fills is flushed at once.
 * Any change of matrix, view volume or object space bumps a serial, which invalidates cached
 * vertex transforms and plane products.
 */
#include "client/render/pipe/render_pipe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/poly3d.h"
#include "client/render/obj3d/sprite.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/pipe_detail.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"

namespace RenderPipe {

namespace {

// The BucketSlot values index Pipe::buckets and must stay below this count.
constexpr int32_t kBucketCount = 6;
enum BucketSlot { kMain, kColourKey, kLines, kAlpha, kOverlay, kSky };

// One transformed vertex: camera-space point, clip code and the serial it
// was made under.
struct CacheEntry {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // ClipCode bits for the point, computed under the view volume in force when the entry was made.
  uint32_t code = 0;
  // Equals Pipe::serial while the entry is current.
  uint32_t serial = 0;
};

// The lit-subdivision area: camera-space points, screen vertices and the
// triangle indices of one polygon.
constexpr int32_t kLitVertices = 4000;
// emit stops once three more indices would pass this limit, so at most 3996 indices (1332
// triangles) are stored.
constexpr int32_t kLitIndices = 3997;
// points and objectPoints share indices. The first n are the polygon's corners, and subdivide
// appends edge midpoints after them.
struct LitArea {
  ClipVertex points[kLitVertices];
  float objectPoints[kLitVertices][3];
  DirectVertex screen[kLitVertices];
  uint16_t indices[kLitVertices];
};

// The pipe's entire state. It is shared by every entry point, so calls are not reentrant.
struct Pipe {
  bool initialised = false;
  int32_t programMode = 0;
  // Read at each BeginFrame to decide whether detail textures are drawn this frame.
  const int32_t* detailMapSource = nullptr;
  RasterSink rasterSink = nullptr;

  RenderBucket buckets[kBucketCount];
  // kVertexCacheSize entries, filled round-robin from cacheCursor.
  std::unique_ptr<CacheEntry[]> cache;
  std::unique_ptr<ClipWork> clip;
  std::unique_ptr<LitArea> lit;
  int32_t cacheCursor = 0;
  // Never 0 after a bump, so a stamp of 0 never matches a live serial.
  uint32_t serial = 1;
  Matrix34 matrix{};

  ViewVolume view;
  float viewRange = kInitialViewRange;
  float cameraPos[3] = {};
  float objectCamera[3] = {};
  float objectSun[3] = {};
  float sun[3] = {};
  float sunSpan = 1.0f;    // 2|s|
  float sunScale = 256.0f;  // 256 / (2|s|)

  int32_t detailLevel = 0;
  SpriteBudget budget = SpriteBudgetForLevel(0);
  // Sums the area of the sprites kept this frame, and is compared with budget.areaBudget.
  float spriteArea = 0.0f;
  int32_t dynamicLighting = 0;
  bool detailTextures = false;

  int32_t triangles = 0;
  int32_t pieces = 0;
  int32_t litPolygons = 0;
  int32_t occlusionQueries = 0;
  int32_t occluderCount = 0;
  Occluder occluders[kMaxOccluders];
  bool occlusionEnabled = false;
  int32_t occlusionRaster = 0;

  // -1 forces the next selectTexture to select, whatever texture it is given.
  int32_t currentTexture = -1;
  int32_t textureOffset = 0;
  // Replaces the alpha byte of the diffuse colour unless a polygon keeps its own alpha. Init sets
  // it to 0 on chipset 6.
  uint32_t alphaMask = 0xFF000000u;
  Sprite* skins[4] = {};
  int32_t lastDepth = 0;
  int32_t wireFrame = 0;
  // Occluders recorded by TestBox are also drawn as lines.
  int32_t occluderDisplay = 0;

  // The free polygon of DrawWorldPoly and the sprites.
  MeshVert freeVerts[8];
  // Filled by Init to point at freeVerts, so the free polygon can pass as a MeshPoly.
  MeshVert* freeVertPtrs[8] = {};
  TexCoord freeUv[8];
  ColourRecord freeColours[8];
  // DrawPoly3D and DrawSprite point these at caller colours for one submission, then reset them to
  // freeColours.
  const ColourRecord* freeColourPtrs[8] = {};
  // The colour last written into freeColours, which lets setFreeColour skip rewriting all eight
  // records.
  uint32_t freeColour = 0xFFFFFFFFu;
};

// A function-local static, constructed on first use.
Pipe& pipe() {
  static Pipe p;
  return p;
}

template <typename T>
T* allocate(size_t n) {
  // A null result is handed to RenderFatal.
  T* p = new (std::nothrow) T[n];
  if (!p) RenderFatal("Application error.", "Render pipe: out of memory.", __FILE__, __LINE__);
  return p;
}

// Keeps the allocated storage; only the contents are dropped.
void resetBucket(RenderBucket& b) {
  b.cursor = 0;
  b.count = 0;
  b.vertexCursor = 0;
}

void makeBucket(RenderBucket& b, int32_t capacity, int32_t kind) {
  b.capacity = capacity;
  b.kind = kind;
  b.list = allocate<PolyRecord*>(size_t(capacity));
  b.records = allocate<PolyRecord>(size_t(capacity));
  // Six vertices per polygon of room. For example, 400 polygons get 2400 vertices, and file
  // flushes early when polygons with more corners use it up.
  b.vertexCapacity = capacity * 6;
  b.vertices = allocate<DirectVertex>(size_t(b.vertexCapacity));
  resetBucket(b);
}

void freeBucket(RenderBucket& b) {
  delete[] b.list;
  delete[] b.records;
  delete[] b.vertices;
  // Leaves a value-initialised bucket, so a second freeBucket deletes nothing that is still owned.
  b = RenderBucket{};
}

// Bumps the transform serial; on wrap every cache stamp is cleared so that
// no vertex stamped long ago can match again.
void bumpSerial() {
  Pipe& p = pipe();
  ++p.serial;
  if (p.serial == 0) {
    for (int32_t i = 0; i < kVertexCacheSize; ++i) p.cache[i].serial = 0;
    p.serial = 1;
  }
}

// Row-major 3x4: rotation in m[0..2], m[4..6] and m[8..10], translation in m[3], m[7] and m[11].
void transform(const Matrix34& m, float x, float y, float z, float out[3]) {
  out[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3];
  out[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z + m.m[7];
  out[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z + m.m[11];
}

// The vertex's cache entry under the current serial, transforming it when
// it has none.
const CacheEntry& cached(MeshVert& v) {
  // A hit needs the vertex's stamp and the entry's own serial both to equal the current serial,
  // plus an index in range.
  Pipe& p = pipe();
  const uint32_t stamp = uint32_t(v.cacheSerial);
  if (stamp == p.serial && v.cacheEntry >= 0 && v.cacheEntry < kVertexCacheSize &&
      p.cache[v.cacheEntry].serial == p.serial) {
    return p.cache[v.cacheEntry];
  }
  // When the cache is full, the cursor restarts. The serial is bumped so that a vertex still
  // pointing at a slot about to be reused misses instead of reading another vertex's point.
  if (p.cacheCursor >= kVertexCacheSize) {
    p.cacheCursor = 0;
    bumpSerial();
  }
  CacheEntry& e = p.cache[p.cacheCursor];
  float c[3];
  transform(p.matrix, v.x, v.y, v.z, c);
  e.x = c[0];
  e.y = c[1];
  e.z = c[2];
  e.code = ClipCode(p.view, c[0], c[1], c[2]);
  e.serial = p.serial;
  v.cacheSerial = int32_t(p.serial);
  v.cacheEntry = p.cacheCursor++;
  return e;
}

uint8_t channel(float c) {
  // Written as !(c > 0) so that NaN and negative values both give 0. Values are truncated, so
  // 127.9 gives 127.
  if (!(c > 0.0f)) return 0;
  if (c >= 255.0f) return 255;
  return uint8_t(c);
}

// The colour array is b, g, r, a, packed as ARGB. For example, {0,128,255,255} gives 0xFFFF8000.
uint32_t packColour(const float colour[4]) {
  return uint32_t(channel(colour[3])) << 24 | uint32_t(channel(colour[2])) << 16 |
         uint32_t(channel(colour[1])) << 8 | channel(colour[0]);
}

void setColour(ClipVertex& v, const ColourRecord* c) {
  // A missing colour record means opaque white.
  if (!c) {
    v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 255.0f;
    return;
  }
  v.colour[0] = c->b;
  v.colour[1] = c->g;
  v.colour[2] = c->r;
  v.colour[3] = c->a;
}

DirectVertex screenVertex(const ClipVertex& c, bool clipped, uint32_t alphaMask,
                          bool keepAlpha) {
  DirectVertex d;
  d.x = c.sx;
  d.y = c.sy;
  d.rhw = c.rhw;
  // Nearer vertices get larger z. With rhw 0.01, z is 0.6; any rhw of 1/60 or more clamps to 1.
  d.z = std::min(1.0f, 60.0f * c.rhw);
  const uint32_t packed = packColour(c.colour);
  // keepAlpha keeps the vertex's own alpha (translucent and overlay use); otherwise the alpha byte
  // is alphaMask.
  d.diffuse = keepAlpha ? packed : ((packed & 0xFFFFFFu) | alphaMask);
  // Alpha of the specular word is the vertex fog factor: 255, no fog; its
  // colour is what flickering lights added.
  d.specular = 0xFF000000u | (c.specular & 0xFFFFFFu);
  // Clipping carried u and v pre-multiplied by rhw.
  d.u = clipped ? c.u / c.rhw : c.u;
  d.v = clipped ? c.v / c.rhw : c.v;
  return d;
}

// A polygon on its way to a bucket: screen vertices in a work array.
struct Filed {
  const ClipVertex* vertices = nullptr;
  int32_t count = 0;
  bool clipped = false;  // u and v carry rhw
};

// slot must be a BucketSlot.
RenderBucket& bucketFor(int32_t slot) {
  return pipe().buckets[slot];
}

// A bucket that fills mid-frame is drawn at once. While the occlusion raster
// is on, the main bucket goes to the raster instead, as the frame's end
// would send it: none of a visibility shot's polygons reach the screen.
int32_t fullKind(const RenderBucket& b) {
  const Pipe& p = pipe();
  return p.occlusionRaster && &b == &p.buckets[kMain] ? kKindRaster : b.kind;
}

// Converts the polygon to DirectVertex into the bucket's vertex store. It flushes first if the
// vertices would not fit, and flushes again once the record list is full. After a flush the
// cursors are zero, so poly.count must not exceed vertexCapacity.
void file(RenderBucket& b, const Filed& poly, int32_t texture, uint32_t flags, bool keepAlpha,
          const MeshPoly* source = nullptr, bool rasterKey = false) {
  Pipe& p = pipe();
  if (b.vertexCursor + poly.count > b.vertexCapacity) FlushBucket(b, fullKind(b));
  PolyRecord& r = b.records[b.count];
  r.texture = texture;
  r.count = uint32_t(poly.count);
  r.vertices = b.vertices + b.vertexCursor;
  r.flags = flags;
  r.source = source;
  // The key is the smallest rhw, which is the farthest vertex of the polygon.
  float key = std::numeric_limits<float>::max();
  for (int32_t i = 0; i < poly.count; ++i) {
    r.vertices[i] = screenVertex(poly.vertices[i], poly.clipped, p.alphaMask, keepAlpha);
    key = std::min(key, poly.vertices[i].rhw);
  }
  // Only raster submissions carry a key; FlushBucket sorts raster buckets on it, largest first.
  r.depthKey = rasterKey ? key : 0.0f;
  b.vertexCursor += poly.count;
  // list holds pointers, so sorting moves pointers and the records stay in place.
  b.list[b.cursor++] = &r;
  ++b.count;
  if (b.count == b.capacity) FlushBucket(b, fullKind(b));
}

void selectTexture(int32_t texture) {
  Pipe& p = pipe();
  // Skips redundant selects; anything that selects behind this function's back must reset
  // currentTexture.
  if (texture == p.currentTexture) return;
  TextureDb::Select(texture);
  p.currentTexture = texture;
}

// Chipset 6 on Direct3D draws translucency by vertex alpha.
bool vertexAlphaChipset() {
  return !GlideRendererChosen() && DirectGetChipset() == 6;
}

// The skin code is the polygon's number (240 to 243 name slots 0 to 3);
// its texture is a database index by now and says nothing of the slot.
void applySkin(int32_t& texture, ClipVertex* v, int32_t n, uint32_t flags, int32_t skinCode) {
  // Only polygons flagged kPolySkinColour take a skin.
  if ((flags & kPolySkinColour) == 0) return;
  const int32_t code = skinCode - 240;
  // Codes outside 240..243 fall back to slot 0. For example, 242 gives slot 2 and 250 gives slot
  // 0.
  const int32_t slot = code >= 0 && code < 4 ? code : 0;
  const Sprite* s = pipe().skins[slot];
  if (!s) return;
  texture = s->texture + s->textureOffset;
  for (int32_t i = 0; i < n; ++i) {
    v[i].u += s->ua;
    v[i].v += s->va;
    // Corner colours repeat every four corners, so an eight-corner polygon uses each twice.
    setColour(v[i], s->corners[i & 3]);
  }
}

// Projects the unclipped corners in place (u, v stay plain).
void projectInPlace(ClipVertex* v, int32_t n) {
  // Applies the same projection as Project, but leaves u and v unscaled, which is why such
  // polygons are filed with clipped false.
  const ViewVolume& view = pipe().view;
  for (int32_t i = 0; i < n; ++i) {
    v[i].rhw = view.f / v[i].z;
    v[i].sx = view.centreX + v[i].x * v[i].rhw * view.halfWidth;
    v[i].sy = view.centreY + v[i].y * v[i].rhw * view.halfHeight;
  }
}

// Files a second, grey-shaded copy of the polygon with the linked detail texture into the alpha
// bucket. Nothing is filed if any vertex lies beyond the rhw threshold, or if the texture has no
// link.
void fileDetailCopy(const Filed& poly, int32_t texture, uint32_t flags) {
  Pipe& p = pipe();
  for (int32_t i = 0; i < poly.count; ++i) {
    if (poly.vertices[i].rhw < 0.0006535948f) return;
  }
  float value = 1.0f;
  const int32_t linked = TextureDb::GetInfo(texture, &value);
  if (linked == 0) return;
  ClipVertex copy[kMaxClipVertices];
  for (int32_t i = 0; i < poly.count; ++i) {
    copy[i] = poly.vertices[i];
    // value from GetInfo scales the detail texture's coordinates.
    copy[i].u *= value;
    copy[i].v *= value;
    const float sz = std::min(1.0f, 60.0f * copy[i].rhw);
    // Vertices fade with distance. With rhw 0.01, sz is 0.6 and round(10/0.6) = 17, so grey is
    // 238; at sz 1 it is 245.
    const float grey = std::max(0.0f, 255.0f - std::round(10.0f / sz));
    copy[i].colour[0] = copy[i].colour[1] = copy[i].colour[2] = grey;
    copy[i].colour[3] = p.alphaMask ? 255.0f : 0.0f;
  }
  // kPolyHasDetail is cleared in the copy's flags.
  file(bucketFor(kAlpha), {copy, poly.count, poly.clipped}, linked, flags & ~kPolyHasDetail,
       false);
}

// Lights the screen vertices of a polygon from the polygon's light list.
void lightPolygon(ClipVertex* v, const float (*objectPoints)[3], int32_t n) {
  // Adds each light's colour clamped to 255, and replaces specular with what LightVertex returns.
  for (int32_t i = 0; i < n; ++i) {
    DynamicLight::VertexLight lit = DynamicLight::LightVertex(objectPoints[i]);
    for (int c = 0; c < 3; ++c) v[i].colour[c] = std::min(255.0f, v[i].colour[c] + lit.add[c]);
    v[i].specular = lit.specular;
  }
}

void inverseTransformPoint(const Matrix34& m, const float in[3], float out[3]);

// The object-space point a projected vertex stands for: its screen position
// and reciprocal depth taken back through the projection and the current
// matrix.
void unproject(const ClipVertex& v, float out[3]) {
  // Inverts the projection: z = f/rhw, then x and y come back from the screen offset. With f 1.8
  // and rhw 0.01, z = 180.
  const ViewVolume& view = pipe().view;
  const float camera[3] = {(v.sx - view.centreX) / (v.rhw * view.halfWidth),
                           (v.sy - view.centreY) / (v.rhw * view.halfHeight), view.f / v.rhw};
  inverseTransformPoint(pipe().matrix, camera, out);
}

// Result of the lighting test: 0 unlit, 1 per vertex, 2 subdivide. The
// reference point is the polygon's first vertex, or for a clipped polygon
// its first clipped vertex (object space).
int32_t lightTest(const MeshPoly& poly, const float* clippedFirst) {
  // Returns 0 when no lights were gathered for the object, the per-frame count reached
  // kMaxLitPolygons, or the polygon has no plane.
  Pipe& p = pipe();
  if (!DynamicLight::GatheredForObject() || p.litPolygons >= kMaxLitPolygons || !poly.plane)
    return 0;
  const MeshVert* first = poly.vertices[0];
  float point[3] = {first->x, first->y, first->z};
  // A non-finite clipped reference is ignored in favour of the first corner.
  if (clippedFirst && std::isfinite(clippedFirst[0]) && std::isfinite(clippedFirst[1]) &&
      std::isfinite(clippedFirst[2]))
    std::memcpy(point, clippedFirst, sizeof point);
  const float normal[3] = {poly.plane->nx, poly.plane->ny, poly.plane->nz};
  if (DynamicLight::HitsPolygon(point, normal, poly.radius, false) == 0) return 0;
  ++p.litPolygons;
  // Subdivision stops once 800 pieces have been drawn or 200 polygons have been lit. BeginFrame
  // starts the count at 200 at detail level 2 and above, so there this test always fails.
  if (p.pieces <= 800 && p.litPolygons <= 200) return 2;
  return 1;
}

struct SubdivideState {
  LitArea* area;
  // The next free slot in the area's points and objectPoints.
  int32_t points;
  int32_t indices;
};

void emit(SubdivideState& s, int32_t a, int32_t b, int32_t c) {
  // Triangles beyond the index space are silently dropped.
  if (s.indices + 3 > kLitIndices) return;
  s.area->indices[s.indices++] = uint16_t(a);
  s.area->indices[s.indices++] = uint16_t(b);
  s.area->indices[s.indices++] = uint16_t(c);
}

float dist2(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// Splits the triangle at the midpoint of its longest edge (by object-space squared length) and
// recurses into both halves. It stops when that edge is shorter than 1000 units, at depth 4 (at
// most 16 pieces per input triangle), when no light reaches any corner, or when the points are
// used up.
void subdivide(SubdivideState& s, int32_t a, int32_t b, int32_t c, int32_t depth) {
  float (*op)[3] = s.area->objectPoints;
  const int32_t corners[3] = {a, b, c};
  int32_t longest = 0;
  float longestLen = -1.0f;
  for (int32_t e = 0; e < 3; ++e) {
    const float len = dist2(op[corners[e]], op[corners[(e + 1) % 3]]);
    if (len > longestLen) {
      longestLen = len;
      longest = e;
    }
  }
  bool reached = false;
  for (int32_t i = 0; i < 3 && !reached; ++i)
    reached = DynamicLight::HitsPoint(op[corners[i]], longestLen);
  // The 1000000 compared here is the squared length, i.e. an edge of 1000.
  if (longestLen < 1000000.0f || depth == 4 || !reached || s.points >= kLitVertices) {
    emit(s, a, b, c);
    return;
  }
  const int32_t p0 = corners[longest], p1 = corners[(longest + 1) % 3],
                p2 = corners[(longest + 2) % 3];
  const int32_t m = s.points++;
  ClipVertex& mv = s.area->points[m];
  const ClipVertex& v0 = s.area->points[p0];
  const ClipVertex& v1 = s.area->points[p1];
  // Only camera-space x, y and z are averaged; projectInPlace later fills rhw, sx and sy for every
  // point.
  mv.x = (v0.x + v1.x) * 0.5f;
  mv.y = (v0.y + v1.y) * 0.5f;
  mv.z = (v0.z + v1.z) * 0.5f;
  mv.u = (v0.u + v1.u) * 0.5f;
  mv.v = (v0.v + v1.v) * 0.5f;
  for (int k = 0; k < 4; ++k) mv.colour[k] = (v0.colour[k] + v1.colour[k]) * 0.5f;
  for (int k = 0; k < 3; ++k) op[m][k] = (op[p0][k] + op[p1][k]) * 0.5f;
  subdivide(s, p0, m, p2, depth + 1);
  subdivide(s, m, p1, p2, depth + 1);
}

// Splits an unclipped polygon into lit triangles and draws them at once.
void drawSubdivided(const MeshPoly& poly, const ClipVertex* corners, int32_t n, int32_t texture) {
  Pipe& p = pipe();
  LitArea& area = *p.lit;
  SubdivideState s{&area, n, 0};
  for (int32_t i = 0; i < n; ++i) {
    area.points[i] = corners[i];
    const MeshVert* mv = poly.vertices[i];
    area.objectPoints[i][0] = mv->x;
    area.objectPoints[i][1] = mv->y;
    area.objectPoints[i][2] = mv->z;
  }
  for (int32_t i = 1; i + 1 < n; ++i) subdivide(s, 0, i, i + 1, 0);
  // Projects the corners and every appended midpoint.
  projectInPlace(area.points, s.points);
  lightPolygon(area.points, area.objectPoints, s.points);
  for (int32_t i = 0; i < s.points; ++i)
    area.screen[i] = screenVertex(area.points[i], false, p.alphaMask, false);
  selectTexture(texture);
  Renderer& r = ActiveRenderer();
  // Polygons with either flag bit are drawn under colour key, as their bucket would be.
  const bool key = (poly.flags & 0x44u) != 0;
  if (key) r.SetColorKey(1);
  for (int32_t i = 0; i + 2 < s.indices; i += 3) {
    DirectVertex tri[3] = {area.screen[area.indices[i]], area.screen[area.indices[i + 1]],
                           area.screen[area.indices[i + 2]]};
    r.DrawPolygon(3, tri);
  }
  if (key) r.SetColorKey(0);
  // pieces feeds lightTest's 800-piece limit.
  p.pieces += s.indices / 3;
  p.triangles += s.indices / 3;
}

// Clips (when the code asks) and files a polygon whose camera-space corners
// are in v.
int32_t process(MeshPoly& poly, int32_t mode, ClipVertex* v, int32_t n, uint32_t orCode) {
  Pipe& p = pipe();
  int32_t texture = poly.texture + p.textureOffset;
  // Skins apply only to opaque submissions.
  if (mode == kModeOpaque) applySkin(texture, v, n, poly.flags, poly.number);

  // A clipped polygon is clipped before the lighting test: its reference
  // point is the first vertex the clipper leaves.
  const ClipVertex* clipped = nullptr;
  int32_t clippedCount = 0;
  if (orCode != 0) {
    clipped = ClipPolygon(p.view, orCode, v, n, *p.clip, clippedCount);
    // The clipper left nothing, or the polygon would have grown past kMaxClipVertices.
    if (!clipped) return 0;
  }
  int32_t lighting = 0;
  if (mode == kModeOpaque) {
    float reference[3];
    // The reference is the first clipped vertex taken back to object space.
    if (clipped) unproject(clipped[0], reference);
    lighting = lightTest(poly, clipped ? reference : nullptr);
  }
  // A clipped polygon that qualifies for subdivision is lit per vertex instead.
  if (lighting == 2 && orCode == 0) {
    drawSubdivided(poly, v, n, texture);
    return 1;
  }
  if (lighting != 0 && clipped) {
    // Each clipped vertex is lit where it stands on the polygon.
    ClipVertex* out = clipped == p.clip->a ? p.clip->a : p.clip->b;
    float points[kMaxClipVertices][3];
    for (int32_t i = 0; i < clippedCount; ++i) unproject(out[i], points[i]);
    lightPolygon(out, points, clippedCount);
  } else if (lighting != 0) {
    // Capped at 8, matching the largest corner count.
    float objectPoints[8][3];
    for (int32_t i = 0; i < n && i < 8; ++i) {
      objectPoints[i][0] = poly.vertices[i]->x;
      objectPoints[i][1] = poly.vertices[i]->y;
      objectPoints[i][2] = poly.vertices[i]->z;
    }
    lightPolygon(v, objectPoints, std::min(n, 8));
  }

  Filed f;
  if (orCode == 0) {
    // Unclipped corners are projected in place, so u and v stay plain.
    projectInPlace(v, n);
    f = {v, n, false};
  } else {
    f = {clipped, clippedCount, true};
  }

  switch (mode) {
    case kModeOpaque: {
      // Polygons carrying either bit go to the colour-key bucket.
      const int32_t slot = (poly.flags & 0x44u) ? kColourKey : kMain;
      file(bucketFor(slot), f, texture, poly.flags, false);
      if (DynamicLight::GatheredForObject() && p.detailTextures &&
          (poly.flags & kPolyHasDetail) != 0)
        fileDetailCopy(f, texture, poly.flags);
      break;
    }
    case kModeLines:
      file(bucketFor(kLines), f, texture, poly.flags, false);
      break;
    case kModeTranslucent:
      // Polygons with bit 0x20 go to the overlay bucket, the rest to the alpha bucket. Both keep
      // their own vertex alpha.
      file(bucketFor((poly.flags & 0x20u) ? kOverlay : kAlpha), f, texture, poly.flags, true);
      break;
    case kModeRaster:
      // Raster mode keeps the source polygon and a depth key for FlushBucket's raster path.
      file(bucketFor(kMain), f, texture, poly.flags, false, &poly, true);
      break;
    case kModeSky:
      file(bucketFor(kSky), f, texture, poly.flags, false);
      break;
    case kModeOccluder:
      // Occluders are never drawn; their screen outline is stored while there is room and
      // AddOccluder accepts them.
      if (p.occluderCount < kMaxOccluders &&
          AddOccluder(p.occluders[p.occluderCount], f.count, f.vertices))
        ++p.occluderCount;
      break;
    default:
      // An unknown mode files nothing and reports the polygon as not kept.
      return 0;
  }
  return 1;
}

// A back-face test: the polygon faces away when its plane's normal dotted with the object-space
// camera, plus d, is negative. Polygons without a plane are never culled.
bool facesAway(MeshPoly& poly) {
  Pipe& p = pipe();
  if (!poly.plane) return false;
  MeshPlane& pl = *poly.plane;
  // work[0] holds the serial (as bits) the camera product in work[1] was
  // made under.
  const uint32_t stamp = std::bit_cast<uint32_t>(pl.work[0]);
  // The dot product is cached per plane for the current serial, so planes shared by many polygons
  // compute it once. A bump of the serial (as SetObjectSpace does) forces a recompute.
  if (stamp != p.serial) {
    pl.work[1] = pl.nx * p.objectCamera[0] + pl.ny * p.objectCamera[1] + pl.nz * p.objectCamera[2];
    pl.work[0] = std::bit_cast<float>(p.serial);
  }
  return pl.work[1] + poly.d < 0.0f;
}

int32_t cornerCount(const MeshPoly& poly) {
  // The eight-corner flag wins over the four-corner flag.
  if (poly.flags & kPolyEight) return 8;
  if (poly.flags & kPolyFour) return 4;
  return 3;
}

void fillCorner(ClipVertex& c, const CacheEntry& e, const MeshPoly& poly, int32_t i) {
  c.x = e.x;
  c.y = e.y;
  c.z = e.z;
  // Polygons without texture coordinates get 0.
  c.u = poly.uv ? poly.uv[i].u : 0.0f;
  c.v = poly.uv ? poly.uv[i].v : 0.0f;
  setColour(c, poly.colours ? poly.colours[i] : nullptr);
}

// The six faces of a box as corner picks (0 = min, 1 = max) per axis.
constexpr int kFaces[6][4][3] = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}};

// Invalidates every cached vertex and plane product; the cursor restart lets the cache refill from
// slot 0.
void matrixChanged() {
  bumpSerial();
  pipe().cacheCursor = 0;
}

}  // namespace

// --- Set-up and frame -----------------------------------------------------------

void SetProgramMode(int32_t mode) {
  pipe().programMode = mode;
}
void SetDetailMapSource(const int32_t* flag) {
  pipe().detailMapSource = flag;
}
void SetRasterSink(RasterSink sink) {
  pipe().rasterSink = sink;
}

void Init() {
  Pipe& p = pipe();
  // Calling Init again releases the previous allocations first.
  if (p.initialised) Shutdown();
  const int32_t mainCapacity = p.programMode != 0 ? 30000 : 400;
  for (int32_t i = 0; i < 8; ++i) {
    p.freeVertPtrs[i] = &p.freeVerts[i];
    p.freeColours[i] = {255.0f, 255.0f, 255.0f, 255.0f, 0xFFFFFFFFu};
    p.freeColourPtrs[i] = &p.freeColours[i];
  }
  p.freeColour = 0xFFFFFFFFu;
  // The cache must exist before the viewport and depth calls below, since they reach bumpSerial.
  p.cache.reset(allocate<CacheEntry>(kVertexCacheSize));
  p.clip.reset(new (std::nothrow) ClipWork);
  p.lit.reset(new (std::nothrow) LitArea);
  if (!p.clip || !p.lit)
    RenderFatal("Application error.", "Render pipe: out of memory.", __FILE__, __LINE__);
  p.cacheCursor = 0;
  p.serial = 1;
  makeBucket(p.buckets[kMain], mainCapacity, kKindMain);
  makeBucket(p.buckets[kColourKey], 400, kKindColourKey);
  makeBucket(p.buckets[kLines], 100, kKindLines);
  makeBucket(p.buckets[kAlpha], 1000, kKindAlpha);
  makeBucket(p.buckets[kOverlay], 100, kKindOverlay);
  makeBucket(p.buckets[kSky], 100, kKindSky);
  p.view = ViewVolume{};
  p.viewRange = kInitialViewRange;
  // A fixed 640-by-480 rectangle, replaced at once by the percent-based viewport.
  SetViewport(0, 0, 639, 479);
  p.currentTexture = -1;
  SetViewportPercent(100);
  SetDepthRange(kNearDistance, p.viewRange);
  // On chipset 6 the diffuse alpha becomes 0 unless a polygon keeps its own.
  p.alphaMask = DirectGetChipset() == 6 ? 0u : 0xFF000000u;
  Mat34Init(p.matrix);
  p.detailLevel = 0;
  p.budget = SpriteBudgetForLevel(0);
  p.occlusionEnabled = false;
  p.occluderCount = 0;
  p.textureOffset = 0;
  p.initialised = true;
}

// Returns the previous capacity. Nothing changes when the pipe is not initialised, when polygons
// is below 1, or when it is unchanged; otherwise any polygons queued in the main bucket are
// discarded with the old storage.
int32_t SetMainCapacity(int32_t polygons) {
  Pipe& p = pipe();
  RenderBucket& main = p.buckets[kMain];
  const int32_t was = main.capacity;
  if (!p.initialised || polygons < 1 || polygons == was) return was;
  freeBucket(main);
  makeBucket(main, polygons, kKindMain);
  return was;
}

void Shutdown() {
  Pipe& p = pipe();
  // Queued polygons are discarded, not drawn.
  for (RenderBucket& b : p.buckets) freeBucket(b);
  p.cache.reset();
  p.clip.reset();
  p.lit.reset();
  p.initialised = false;
}

bool Initialised() {
  return pipe().initialised;
}

void BeginFrame() {
  Pipe& p = pipe();
  p.occlusionQueries = 0;
  // The detail flag is sampled once per frame.
  p.detailTextures = p.detailMapSource && *p.detailMapSource != 0;
  p.spriteArea = 0.0f;
  p.occluderCount = 0;
  p.pieces = 0;
  p.triangles = 0;
  // Starting at 200 disables subdivision this frame; see lightTest.
  p.litPolygons = p.detailLevel < 2 ? 0 : 200;
  p.budget = SpriteBudgetForLevel(p.detailLevel);
  for (RenderBucket& b : p.buckets) resetBucket(b);
  // The renderer's bound texture may have been changed since the last frame.
  p.currentTexture = -1;
}

void EndFrame(bool updateOcclusion, int32_t mainMode) {
  Pipe& p = pipe();
  if (p.initialised) {
    // Sky is drawn first and overlay last. The main bucket uses the caller's mainMode, so it can
    // go through the raster path.
    const std::pair<int32_t, int32_t> order[] = {{kSky, kKindSky},   {kMain, mainMode},
                                                 {kColourKey, kKindColourKey},
                                                 {kAlpha, kKindAlpha}, {kLines, kKindLines},
                                                 {kOverlay, kKindOverlay}};
    for (const auto& [slot, kind] : order) {
      if (p.buckets[slot].count > 0) FlushBucket(p.buckets[slot], kind);
    }
  }
  // Occlusion is used next frame only if something called IsOccluded this frame.
  if (updateOcclusion) p.occlusionEnabled = p.occlusionQueries > 0;
}

// Sorts the polygons (by texture for main, alpha and overlay; by depth key, nearest first, for
// raster), sets the renderer state for the kind, draws, then restores the state. While the
// occlusion raster is on, a raster bucket goes to the sink and is not drawn.
void FlushBucket(RenderBucket& b, int32_t kind) {
  Pipe& p = pipe();
  Renderer& r = ActiveRenderer();
  PolyRecord** first = b.list;
  PolyRecord** last = b.list + b.count;
  if (kind == kKindMain || kind == kKindAlpha || kind == kKindOverlay) {
    std::sort(first, last,
              [](const PolyRecord* a, const PolyRecord* c) { return a->texture < c->texture; });
  } else if (kind == kKindRaster) {
    std::sort(first, last,
              [](const PolyRecord* a, const PolyRecord* c) { return a->depthKey > c->depthKey; });
    if (p.occlusionRaster) {
      // The sink receives the pointer list sorted front to back. The bucket is reset whether or
      // not a sink is set.
      if (p.rasterSink) p.rasterSink(b.count, b.list);
      resetBucket(b);
      return;
    }
  }

  int32_t fogWas = 0;
  const bool vertexAlpha = (kind == kKindAlpha || kind == kKindOverlay) && vertexAlphaChipset();
  switch (kind) {
    case kKindLines:
      TextureDb::Select(-1);
      p.currentTexture = -1;
      break;
    case kKindAlpha:
      r.SetAlphaState(1);
      if (vertexAlpha) r.SetDepthMode(1);
      break;
    case kKindColourKey:
      r.SetColorKey(1);
      break;
    case kKindSky:
      // Sky is drawn without fog; the previous fog setting is restored after the loop.
      fogWas = DirectFogEnabled();
      DirectEnableFog(0);
      r.SetFogActive(false);
      r.SetDepthMode(2);
      break;
    case kKindOverlay:
      r.SetAlphaState(1);
      r.SetDepthMode(0);
      break;
    default:
      break;
  }
  if (vertexAlpha) {
    // On vertex-alpha chipsets the alpha of every vertex in the bucket is replaced by a fixed
    // value.
    for (int32_t i = 0; i < b.vertexCursor; ++i)
      b.vertices[i].diffuse = (b.vertices[i].diffuse & 0xFFFFFFu) | 0x12000000u;
  }

  const bool filterFlag = kind == kKindAlpha || kind == kKindOverlay;
  for (PolyRecord** it = first; it != last; ++it) {
    PolyRecord& rec = **it;
    if (kind == kKindLines) {
      // Line polygons are drawn as strips through their vertices, with texturing deselected above.
      r.DrawLineStrip(int32_t(rec.count), rec.vertices);
      continue;
    }
    selectTexture(rec.texture);
    // Counts a fan: n corners give n - 2 triangles.
    p.triangles += int32_t(rec.count) - 2;
    // Bit 8 turns filtering off for one translucent or overlay polygon; DrawSprite sets it for
    // kinds 3 and 5.
    const bool unfiltered = filterFlag && (rec.flags & 8u) != 0;
    if (unfiltered) r.SetFilter(0);
    r.DrawPolygon(int32_t(rec.count), rec.vertices);
    if (unfiltered) r.SetFilter(1);
  }

  switch (kind) {
    case kKindAlpha:
      r.SetAlphaState(0);
      break;
    case kKindColourKey:
      r.SetColorKey(0);
      break;
    case kKindSky:
      DirectEnableFog(fogWas);
      r.SetFogActive(true);
      r.SetDepthMode(1);
      break;
    case kKindOverlay:
      r.SetAlphaState(0);
      r.SetDepthMode(1);
      break;
    default:
      break;
  }
  resetBucket(b);
}

void SetDetailByFps(int32_t framesPerSecond) {
  pipe().detailLevel = DetailLevelForFps(framesPerSecond);
}

int32_t AdjustViewRange(int32_t amount, bool set) {
  Pipe& p = pipe();
  // The result is truncated when returned as an integer.
  p.viewRange = AdjustedViewRange(p.viewRange, amount, set);
  SetDepthRange(kNearDistance, p.viewRange);
  return int32_t(p.viewRange);
}

void SetDepthRange(float nearDistance, float farDistance) {
  Pipe& p = pipe();
  p.view.nearZ = nearDistance;
  p.view.farZ = farDistance;
  // Cached clip codes depend on nearZ and farZ, so they are invalidated.
  matrixChanged();
}

void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  pipe().view.SetViewport(left, top, right, bottom);
  matrixChanged();
}

void SetViewportPercent(int32_t percent) {
  // With a 640-by-480 screen and 50 percent, w = 320 and h = 240, giving the viewport 160,120 to
  // 479,359, centred.
  const int32_t w = ScreenWidth * percent / 100;
  const int32_t h = ScreenHeight * percent / 100;
  const int32_t left = (ScreenWidth - w) / 2;
  const int32_t top = (ScreenHeight - h) / 2;
  SetViewport(left, top, left + w - 1, top + h - 1);
}

void SetCameraPos(int32_t x, int32_t y, int32_t z) {
  Pipe& p = pipe();
  p.cameraPos[0] = float(x);
  p.cameraPos[1] = float(y);
  p.cameraPos[2] = float(z);
}

void SetSunVector(int32_t x, int32_t y, int32_t z) {
  Pipe& p = pipe();
  const float s[3] = {float(x), float(y), float(z)};
  // For (0,-300,400): |s| = 500, span 1000, and sunScale 0.256.
  const float span = 2.0f * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  // A zero vector would make the lighting divisor zero: keep the last one.
  if (!(span > 0.0f) || !std::isfinite(span)) return;
  std::memcpy(p.sun, s, sizeof s);
  p.sunSpan = span;
  p.sunScale = 256.0f / span;
  DynamicLight::SnapshotColours();
}

void SetDynamicLighting(int32_t on) {
  pipe().dynamicLighting = on;
}

bool DynamicLightingOn() {
  return pipe().dynamicLighting != 0;
}

void SetSkyDepth(bool on) {
  Pipe& p = pipe();
  // While on, the far plane is pushed out for the sky.
  if (on) {
    SetDepthRange(kNearDistance, 1.0e9f);
    return;
  }
  // Queued sky polygons are drawn now, before the range returns to viewRange.
  if (p.initialised && p.buckets[kSky].count > 0) FlushBucket(p.buckets[kSky], kKindSky);
  SetDepthRange(kNearDistance, p.viewRange);
}

void LoadMatrix(const Matrix34& matrix) {
  pipe().matrix = matrix;
  matrixChanged();
}

namespace {
// out = the point in the space of the object matrix (its inverse applied).
void inverseTransformPoint(const Matrix34& m, const float in[3], float out[3]) {
  // Removes the translation, then applies the inverse of the 3x3 part by its adjugate over the
  // determinant. A singular matrix only has its translation removed.
  const float a = m.m[0], b = m.m[1], c = m.m[2];
  const float d = m.m[4], e = m.m[5], f = m.m[6];
  const float g = m.m[8], h = m.m[9], i = m.m[10];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  const float p[3] = {in[0] - m.m[3], in[1] - m.m[7], in[2] - m.m[11]};
  if (det == 0.0f || !std::isfinite(det)) {
    std::memcpy(out, p, sizeof p);
    return;
  }
  const float inv = 1.0f / det;
  out[0] = ((e * i - f * h) * p[0] + (c * h - b * i) * p[1] + (b * f - c * e) * p[2]) * inv;
  out[1] = ((f * g - d * i) * p[0] + (a * i - c * g) * p[1] + (c * d - a * f) * p[2]) * inv;
  out[2] = ((d * h - e * g) * p[0] + (b * g - a * h) * p[1] + (a * e - b * d) * p[2]) * inv;
}
}  // namespace

void SetObjectSpace(const Matrix34& objectMatrix) {
  Pipe& p = pipe();
  // Must follow SetCameraPos and SetSunVector, since it converts their current values.
  inverseTransformPoint(objectMatrix, p.cameraPos, p.objectCamera);
  inverseTransformPoint(objectMatrix, p.sun, p.objectSun);
  // Plane products cached under the serial belong to the previous object.
  matrixChanged();
}

void SetSkinSlots(Sprite* s0, Sprite* s1, Sprite* s2, Sprite* s3) {
  Pipe& p = pipe();
  p.skins[0] = s0;
  p.skins[1] = s1;
  p.skins[2] = s2;
  p.skins[3] = s3;
}

void SetDistanceScale(float factor) {
  // Rejects zero, negative and non-finite factors, which would make k infinite or negative.
  if (!(factor > 0.0f) || !std::isfinite(factor)) return;
  pipe().view.SetDistanceScale(factor);
  matrixChanged();
}

void SetOcclusionRaster(int32_t on) {
  pipe().occlusionRaster = on;
}

void SetTextureOffset(int32_t offset) {
  pipe().textureOffset = offset;
}

void GetStats(int32_t* triangles, int32_t* pieces) {
  if (triangles) *triangles = pipe().triangles;
  if (pieces) *pieces = pipe().pieces;
}

int32_t Nop(int32_t x) {
  return x;
}

void SubmitScreenPolys() {
  // The frame's slot for queued line polygons: nothing in this build queues
  // any, so there is nothing to hand to the lines bucket.
}

void SetOccluderDisplay(int32_t on) {
  pipe().occluderDisplay = on;
}

void SetWireFrame(int32_t on) {
  pipe().wireFrame = on;
}
int32_t WireFrame() {
  return pipe().wireFrame;
}

void SetTexturing(int32_t on) {
  DirectState().texturesEnabled = on;
}

// --- Submission -------------------------------------------------------------------

int32_t SubmitPoly(MeshPoly& poly, int32_t mode) {
  Pipe& p = pipe();
  // Marker polygons and polygons without vertices are never drawn.
  if (!p.initialised || (poly.flags & kPolyMarker) != 0 || !poly.vertices) return 0;
  if (facesAway(poly)) return 0;
  const int32_t n = cornerCount(poly);
  ClipVertex v[8];
  uint32_t andCode = 0xFFFFFFFFu, orCode = 0;
  for (int32_t i = 0; i < n; ++i) {
    const CacheEntry& e = cached(*poly.vertices[i]);
    andCode &= e.code;
    orCode |= e.code;
    fillCorner(v[i], e, poly, i);
  }
  // Rejected when every corner shares an outside bit; for example, all left of the frustum leaves
  // kClipLeft in andCode. Any non-finite corner also rejects the polygon.
  if (andCode != 0 || (orCode & kClipInvalid) != 0) return 0;
  return process(poly, mode, v, n, orCode);
}

// For polygons already known to lie inside the view: no clipping, only the near and invalid checks
// per corner.
int32_t SubmitPolyInside(MeshPoly& poly, int32_t mode) {
  Pipe& p = pipe();
  if (!p.initialised || (poly.flags & kPolyMarker) != 0 || !poly.vertices) return 0;
  if (facesAway(poly)) return 0;
  const int32_t n = cornerCount(poly);
  ClipVertex v[8];
  for (int32_t i = 0; i < n; ++i) {
    const CacheEntry& e = cached(*poly.vertices[i]);
    // The box said inside, but a vertex that is not finite or not in front
    // must still never reach the projection.
    if ((e.code & (kClipInvalid | kClipNear)) != 0) return 0;
    fillCorner(v[i], e, poly, i);
  }
  return process(poly, mode, v, n, 0);
}

namespace {
// Submits the pipe's free polygon with n corners set in freeVerts/freeUv.
int32_t submitFree(int32_t n, uint32_t flags, int32_t texture, int32_t mode) {
  Pipe& p = pipe();
  // The free polygon reuses the same MeshVert objects each time, so their cache stamps must not
  // match entries made for earlier points.
  matrixChanged();
  MeshPoly poly;
  poly.vertices = p.freeVertPtrs;
  poly.uv = p.freeUv;
  poly.colours = p.freeColourPtrs;
  poly.flags = flags;
  poly.texture = texture;
  (void)n;
  const int32_t offset = p.textureOffset;
  // The texture is used as given, without textureOffset, and the offset is restored afterwards.
  p.textureOffset = 0;
  const int32_t kept = SubmitPoly(poly, mode);
  p.textureOffset = offset;
  return kept;
}

void setFreeColour(uint32_t colour) {
  Pipe& p = pipe();
  if (colour == p.freeColour) return;
  p.freeColour = colour;
  // All eight records are written, so every corner gets the colour.
  for (ColourRecord& c : p.freeColours) {
    c.a = float((colour >> 24) & 0xFF);
    c.r = float((colour >> 16) & 0xFF);
    c.g = float((colour >> 8) & 0xFF);
    c.b = float(colour & 0xFF);
    c.packed = colour;
  }
}
}  // namespace

bool DrawWorldPoly(int32_t n, const WorldPoint* points, uint32_t colour) {
  // Three or four points give an opaque polygon, eight give a line polygon, and any other count is
  // refused.
  uint32_t flags = 0;
  int32_t mode = kModeOpaque;
  if (n == 3) {
    flags = kPolyThree;
  } else if (n == 4) {
    flags = kPolyFour;
  } else if (n == 8) {
    flags = kPolyEight;
    mode = kModeLines;
  } else {
    return false;
  }
  if (!points) return false;
  Pipe& p = pipe();
  // The colour's alpha byte is always forced to 255.
  setFreeColour(0xFF000000u | (colour & 0xFFFFFFu));
  for (int32_t i = 0; i < n; ++i) {
    p.freeVerts[i].x = points[i].x;
    p.freeVerts[i].y = points[i].y;
    p.freeVerts[i].z = points[i].z;
    p.freeUv[i] = {points[i].u, points[i].v};
  }
  return submitFree(n, flags, -1, mode) != 0;
}

}  // namespace RenderPipe

void RenderPipe::DrawPoly3D(const Poly3D& polygon, int32_t mode) {
  Pipe& p = pipe();
  const int32_t n = polygon.four ? 4 : 3;
  // On Glide the corner u and v are scaled by 256.
  const float uvScale = GlideRendererChosen() ? 256.0f : 1.0f;
  setFreeColour(0xFFFFFFFFu);
  for (int32_t i = 0; i < n; ++i) {
    const Poly3DCorner& c = polygon.corners[i];
    p.freeVerts[i].x = c.x;
    p.freeVerts[i].y = c.y;
    p.freeVerts[i].z = c.z;
    p.freeUv[i] = {c.u * uvScale, c.v * uvScale};
    // Caller colours are used for this submission only.
    p.freeColourPtrs[i] = polygon.colour ? &polygon.colour[i] : &p.freeColours[i];
  }
  submitFree(n, polygon.four ? kPolyFour : kPolyThree, polygon.texture, mode);
  for (int32_t i = 0; i < 8; ++i) p.freeColourPtrs[i] = &p.freeColours[i];
}

namespace RenderPipe {

bool ProjectPoint(const float point[3], ScreenPoint* out, bool inFrontOnly) {
  Pipe& p = pipe();
  float c[3];
  transform(p.matrix, point[0], point[1], point[2], c);
  // Rejects points in front of nearZ; the !(>=) form also catches a NaN z.
  if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !(c[2] >= p.view.nearZ)) return false;
  // Only when inFrontOnly is set are points beyond farZ rejected too.
  if (inFrontOnly && c[2] > p.view.farZ) return false;
  const float rhw = p.view.f / c[2];
  if (out) {
    out->x = p.view.centreX + c[0] * rhw * p.view.halfWidth;
    out->y = p.view.centreY + c[1] * rhw * p.view.halfHeight;
    out->rhw = rhw;
  }
  return true;
}

// point is already in camera space; no matrix is applied.
bool ProjectToScreen(const float point[3], int32_t* x, int32_t* y) {
  const ViewVolume& v = pipe().view;
  if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !(point[2] >= v.nearZ)) return false;
  const float rhw = v.f / point[2];
  const float sx = v.centreX + point[0] * rhw * v.halfWidth;
  const float sy = v.centreY + point[1] * rhw * v.halfHeight;
  // Refuses screen positions too large for the int conversion below, which truncates.
  if (!(std::fabs(sx) < 1e9f) || !(std::fabs(sy) < 1e9f)) return false;
  if (x) *x = int32_t(sx);
  if (y) *y = int32_t(sy);
  return true;
}

bool InViewport(const ScreenPoint& point) {
  const ViewVolume& v = pipe().view;
  // Inclusive on every edge.
  return point.x >= v.left && point.x <= v.right && point.y >= v.top && point.y <= v.bottom;
}

int32_t GetLastDepth() {
  return pipe().lastDepth;
}

// Builds a quad around the sprite's centre and submits it as translucent. Kinds 0 to 2 scale size
// with distance, kinds 3 to 5 use a fixed screen size of size/2, kind 6 is a 1200-by-4-pixel
// strip, kind 7 spans from the point to one 3000 units lower in y, and other kinds use size
// unscaled. Kinds 4 and 5 lift the far plane and skip the budget.
bool DrawSprite(const float position[3], Sprite* sprite, float size, int32_t kind,
                int32_t angle) {
  Pipe& p = pipe();
  if (!p.initialised || !sprite || !position) return false;
  float c[3];
  transform(p.matrix, position[0], position[1], position[2], c);
  const bool infinite = kind == 4 || kind == 5;
  const float farWas = p.view.farZ;
  if (infinite) p.view.farZ = std::numeric_limits<float>::max();
  struct Restore {
    Pipe& p;
    bool on;
    // Every return after this point puts farZ back to viewRange.
    ~Restore() {
      if (on) p.view.farZ = p.viewRange;
    }
  } restore{p, infinite};
  (void)farWas;
  if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !(c[2] >= p.view.nearZ)) return false;
  if (c[2] > p.view.farZ) return false;
  const float rhw = p.view.f / c[2];
  // The sprite's camera depth, rounded, for GetLastDepth.
  p.lastDepth = int32_t(std::lround(c[2]));

  float half = 0.0f, halfY = 0.0f, area = 0.0f;
  uint32_t flags = kPolyFour;
  bool budgeted = true;
  float top[3] = {};  // kind 7: the projected upper point in camera space
  switch (kind) {
    case 0:
    case 1:
    case 2:
      half = halfY = size * rhw;
      area = half * half;
      break;
    case 3:
      // Kind 3 is dropped beyond a camera depth of 30000.
      if (c[2] > 30000.0f) return false;
      half = halfY = size / 2;
      area = half * half;
      flags |= 8u;
      break;
    case 4:
    case 5:
      half = halfY = size / 2;
      area = half * half;
      budgeted = false;
      if (kind == 5) flags |= 8u | 0x20u;
      break;
    case 6:
      half = 600.0f;
      halfY = 2.0f;
      area = (size * rhw / 2) * (size * rhw / 2);
      break;
    case 7: {
      budgeted = false;
      half = size * rhw;
      transform(p.matrix, position[0], position[1] - 3000.0f, position[2], top);
      if (!(top[2] >= p.view.nearZ)) return false;
      break;
    }
    default:
      half = halfY = size;
      area = (size * rhw) * (size * rhw);
      break;
  }
  // Large sprites are refused once the frame's budget is spent. At level 0, an area of 3000 is
  // above 2048, so once 400000 is exceeded the sprite is dropped.
  if (budgeted && area > p.budget.areaThreshold && p.spriteArea > p.budget.areaBudget)
    return false;

  // The quad in screen pixels around the centre, turned by the angle, taken
  // back to camera space at the centre's depth so the clipper can cut it.
  const float toCamX = 1.0f / (rhw * p.view.halfWidth);
  const float toCamY = 1.0f / (rhw * p.view.halfHeight);
  const float cs = TableCos(angle), sn = TableSin(angle);
  const float corners[4][2] = {{-half, -halfY}, {half, -halfY}, {half, halfY}, {-half, halfY}};
  const float uv[4][2] = {{sprite->ua, sprite->va},
                          {sprite->ub, sprite->va},
                          {sprite->ub, sprite->vb},
                          {sprite->ua, sprite->vb}};
  for (int32_t i = 0; i < 4; ++i) {
    float px, py, pz;
    // Kind 7 is not rotated. The first two corners sit at the upper point's depth and the last two
    // at the centre's, each widened by half pixels at its own depth.
    if (kind == 7) {
      const float* base = i < 2 ? top : c;
      const float r = p.view.f / base[2];
      px = base[0] + corners[i][0] / (r * p.view.halfWidth);
      py = base[1];
      pz = base[2];
    } else {
      const float sx = corners[i][0] * cs - corners[i][1] * sn;
      const float sy = corners[i][0] * sn + corners[i][1] * cs;
      px = c[0] + sx * toCamX;
      py = c[1] + sy * toCamY;
      pz = c[2];
    }
    // Sprites are in camera space already: identity transform for them.
    p.freeVerts[i].x = px;
    p.freeVerts[i].y = py;
    p.freeVerts[i].z = pz;
    p.freeUv[i] = {uv[i][0], uv[i][1]};
  }
  const Matrix34 saved = p.matrix;
  // The corners are already in camera space, so the identity lets the cache pass them through
  // unchanged.
  Mat34Identity(p.matrix);
  const ColourRecord* const* colours = sprite->corners[0] ? sprite->corners : nullptr;
  for (int32_t i = 0; i < 4; ++i) p.freeColourPtrs[i] = colours ? colours[i] : &p.freeColours[i];
  const int32_t kept = submitFree(4, flags, sprite->texture + sprite->textureOffset,
                                  kModeTranslucent);
  for (int32_t i = 0; i < 4; ++i) p.freeColourPtrs[i] = &p.freeColours[i];
  p.matrix = saved;
  // Restoring the matrix must also invalidate the entries made under the identity.
  matrixChanged();
  // Area counts toward the budget only when the sprite was kept.
  if (!kept) return false;
  p.spriteArea += area;
  return true;
}

// Files a screen-space quad straight into the overlay bucket, unclipped, with rhw 1 and its own
// vertex alpha.
void DrawScreenSprite(Sprite* sprite, float x, float y, float width, float height) {
  Pipe& p = pipe();
  if (!p.initialised || !sprite) return;
  ClipVertex v[4];
  const float xs[4] = {x, x + width, x + width, x};
  const float ys[4] = {y, y, y + height, y + height};
  const float us[4] = {sprite->ua, sprite->ub, sprite->ub, sprite->ua};
  const float vs[4] = {sprite->va, sprite->va, sprite->vb, sprite->vb};
  for (int32_t i = 0; i < 4; ++i) {
    v[i].sx = xs[i];
    v[i].sy = ys[i];
    v[i].rhw = 1.0f;
    v[i].z = 1.0f;
    v[i].u = us[i];
    v[i].v = vs[i];
    setColour(v[i], sprite->corners[i]);
  }
  file(bucketFor(kOverlay), {v, 4, false}, sprite->texture + sprite->textureOffset,
       kPolyFour | 0x20u, true);
}

// Draws immediately, bypassing the buckets, with depth mode 0 and colour key on, then sets depth
// mode 1 and colour key off.
void DrawScreenQuad(int32_t texture, float x, float y, uint32_t colour) {
  Pipe& p = pipe();
  if (!p.initialised) return;
  const float size = static_cast<float>(kScreenQuadSize);
  const float xs[4] = {x, x + size, x + size, x};
  const float ys[4] = {y, y, y + size, y + size};
  // The whole texture, in the back end's texel units (0..256 on Glide).
  Renderer& r = ActiveRenderer();
  selectTexture(texture + p.textureOffset);
  float su = 1.0f, sv = 1.0f;
  // TexelScale returns the coordinates of the texture's far corner in the back end's units.
  r.TexelScale(&su, &sv);
  const float us[4] = {0.0f, su, su, 0.0f};
  const float vs[4] = {0.0f, 0.0f, sv, sv};
  const ColourRecord c{float(colour >> 24), float((colour >> 16) & 0xFFu),
                       float((colour >> 8) & 0xFFu), float(colour & 0xFFu), colour};
  DirectVertex v[4];
  for (int32_t i = 0; i < 4; ++i) {
    ClipVertex cv;
    cv.sx = xs[i];
    cv.sy = ys[i];
    cv.rhw = 1.0f;
    cv.z = 1.0f;
    cv.u = us[i];
    cv.v = vs[i];
    setColour(cv, &c);
    v[i] = screenVertex(cv, false, p.alphaMask, true);
  }
  r.SetDepthMode(0);
  r.SetColorKey(1);
  r.DrawPolygon(4, v);
  r.SetColorKey(0);
  r.SetDepthMode(1);
}

// Submits the box's six faces as line polygons through the current matrix.
void DrawBox(const float mn[3], const float mx[3]) {
  const float x[2] = {mn[0], mx[0]}, y[2] = {mn[1], mx[1]}, z[2] = {mn[2], mx[2]};
  Pipe& p = pipe();
  setFreeColour(0xFFFFFFFFu);
  for (const auto& face : kFaces) {
    for (int32_t i = 0; i < 4; ++i) {
      p.freeVerts[i].x = x[face[i][0]];
      p.freeVerts[i].y = y[face[i][1]];
      p.freeVerts[i].z = z[face[i][2]];
      p.freeUv[i] = {};
    }
    submitFree(4, kPolyFour, -1, kModeLines);
  }
}

// Returns 0 when the box is entirely outside one plane or has a non-finite corner, 1 when it is
// entirely inside, and 2 when it crosses a plane. depth receives the nearest camera z even when 0
// is returned.
int32_t TestBox(float* depth, bool occluder, float minX, float minY, float minZ, float maxX,
                float maxY, float maxZ) {
  Pipe& p = pipe();
  uint32_t andCode = 0xFFFFFFFFu, orCode = 0;
  float nearest = std::numeric_limits<float>::max();
  for (int32_t i = 0; i < 8; ++i) {
    float c[3];
    // Bits 0, 1 and 2 of i choose max or min on x, y and z. For example, i = 5 gives maxX, minY
    // and maxZ.
    transform(p.matrix, (i & 1) ? maxX : minX, (i & 2) ? maxY : minY, (i & 4) ? maxZ : minZ, c);
    const uint32_t code = ClipCode(p.view, c[0], c[1], c[2]);
    andCode &= code;
    orCode |= code;
    nearest = std::min(nearest, c[2]);
  }
  if (depth) *depth = nearest;
  if (andCode != 0 || (orCode & kClipInvalid) != 0) return 0;
  // Occluder faces are recorded only while occlusion is enabled.
  if (occluder && p.occlusionEnabled) {
    const float mn[3] = {minX, minY, minZ}, mx[3] = {maxX, maxY, maxZ};
    const float* axes[2] = {mn, mx};
    if (p.occluderDisplay) setFreeColour(0xFFFFFFFFu);
    for (const auto& face : kFaces) {
      for (int32_t i = 0; i < 4; ++i) {
        p.freeVerts[i].x = axes[face[i][0]][0];
        p.freeVerts[i].y = axes[face[i][1]][1];
        p.freeVerts[i].z = axes[face[i][2]][2];
        p.freeUv[i] = {};
      }
      submitFree(4, kPolyFour, -1, kModeOccluder);
      if (p.occluderDisplay) submitFree(4, kPolyFour, -1, kModeLines);
    }
  }
  return orCode == 0 ? 1 : 2;
}

// box holds the min x, y, z followed by the max x, y, z.
int32_t TestBox(const float box[6], void*) {
  return TestBox(nullptr, false, box[0], box[1], box[2], box[3], box[4], box[5]);
}

// --- Occlusion -------------------------------------------------------------------------

bool IsOccluded(const ScreenPoint& point) {
  Pipe& p = pipe();
  // Counted even when disabled; EndFrame uses the count to decide whether to enable occlusion.
  ++p.occlusionQueries;
  if (!p.occlusionEnabled) return false;
  for (int32_t i = 0; i < p.occluderCount; ++i) {
    if (PointBehindOccluder(p.occluders[i], point)) return true;
  }
  return false;
}

bool AddOccluder(Occluder& o, int32_t cornerCount, const ClipVertex* corners) {
  // Up to six corners fit the occluder's outline.
  if (cornerCount > 6 || cornerCount < 0) return false;
  o.cornerCount = cornerCount;
  o.nearestDepth = 0.0f;
  o.minX = o.minY = std::numeric_limits<float>::max();
  o.maxX = o.maxY = std::numeric_limits<float>::lowest();
  for (int32_t i = 0; i < cornerCount; ++i) {
    o.x[i] = corners[i].sx;
    o.y[i] = corners[i].sy;
    o.minX = std::min(o.minX, o.x[i]);
    o.maxX = std::max(o.maxX, o.x[i]);
    o.minY = std::min(o.minY, o.y[i]);
    o.maxY = std::max(o.maxY, o.y[i]);
    // The largest rhw belongs to the nearest corner.
    o.nearestDepth = std::max(o.nearestDepth, corners[i].rhw);
  }
  return true;
}

bool PointBehindOccluder(const Occluder& o, const ScreenPoint& pt) {
  // No corners: no outline to be inside of.
  if (o.cornerCount <= 0) return false;
  // A point nearer than the occluder's nearest corner is never hidden.
  if (pt.rhw > o.nearestDepth) return false;
  if (pt.x < o.minX || pt.x > o.maxX || pt.y < o.minY || pt.y > o.maxY) return false;
  bool inside = false;
  // Crossing-number test. The half-open y comparison counts a vertex shared by two edges once.
  for (int32_t i = 0, prev = o.cornerCount - 1; i < o.cornerCount; prev = i++) {
    const float yc = o.y[i], yp = o.y[prev];
    if ((yc <= pt.y && pt.y < yp) || (yp <= pt.y && pt.y < yc)) {
      const float cross = (o.x[prev] - o.x[i]) * (pt.y - yc) / (yp - yc) + o.x[i];
      if (pt.x < cross) inside = !inside;
    }
  }
  return inside;
}

// --- Inspection -----------------------------------------------------------------------

int32_t DetailLevel() {
  return pipe().detailLevel;
}
float ViewRange() {
  return pipe().viewRange;
}
const ViewVolume& View() {
  return pipe().view;
}
bool OcclusionEnabled() {
  return pipe().occlusionEnabled;
}
int32_t OccluderCount() {
  return pipe().occluderCount;
}
float SpriteAreaDrawn() {
  return pipe().spriteArea;
}
uint32_t TransformSerial() {
  return pipe().serial;
}
RenderBucket& Bucket(int32_t kind) {
  static constexpr int32_t kSlotOfKind[7] = {kMain, kLines, kAlpha, kMain, kColourKey, kSky,
                                             kOverlay};
  // The kind is clamped to 0..6. Two kinds map to the main bucket.
  return pipe().buckets[kSlotOfKind[std::clamp(kind, 0, 6)]];
}
const float* ObjectCamera() {
  return pipe().objectCamera;
}
const float* ObjectSun() {
  return pipe().objectSun;
}
float SunSpan() {
  return pipe().sunSpan;
}

}  // namespace RenderPipe
