/*
 * Builds runtime meshes from .3DB files and answers geometry queries on them. Load reads the file
 * into static scratch storage lent to a Model, whose parse result FromModel turns into vertex,
 * plane, corner and polygon arrays; polygons hold pointers into the mesh's own arrays, so those
 * arrays must not be resized after building. Each polygon's plane distance depends on its first
 * corner, so every method that moves vertices reruns recomputePlaneDistances. Polygon numbers
 * drive the hierarchy helpers: 100..119 link markers, 120..139 link targets, 150 onward attachment
 * points. BuildEnvTable gathers per-vertex normals and uv slots that ApplyEnvMap rewrites from a
 * rotation matrix.
 */
#include "client/render/obj3d/mesh.h"
#include "client/render/pipe/dynamic_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/render/direct.h"
#include "client/render/matrix.h"
#include "client/render/obj3d/model.h"
#include "client/render/renderer.h"
#include "client/util/slapi.h"

namespace {
// Read by FromModel, so a change affects only meshes built afterwards.
int32_t gDefaultAlpha = 0;

uint8_t clampByte(float v) {
  return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

void vertexOf(const MeshVert* v, float out[3]) {
  out[0] = v->x;
  out[1] = v->y;
  out[2] = v->z;
}
}  // namespace

void Mesh::SetDefaultAlpha(int32_t alpha) {
  gDefaultAlpha = alpha;
}

namespace {
// What a load reads into and throws away: the file's bytes and the model
// record's arrays. A world loads dozens of meshes, so their room is kept
// from one load to the next instead of being faulted in afresh each time.
struct LoadScratch {
  std::vector<uint8_t> bytes;
  std::vector<ModelFace> faces;
  std::vector<ModelVec> vertices;
  std::vector<float> uvs;
  std::vector<ModelColour> colours;
  std::vector<ModelVec> normals;

  // Swaps the buffers into the model, so parsing fills storage with the capacity left by earlier
  // loads.
  void lend(Model& m) {
    m.faces.swap(faces);
    m.vertices.swap(vertices);
    m.uvs.swap(uvs);
    m.colours.swap(colours);
    m.normals.swap(normals);
  }
  // Swapping back then clearing keeps the capacity in the scratch while emptying it; the model is
  // left with empty vectors.
  void takeBack(Model& m) {
    lend(m);
    bytes.clear();
    faces.clear();
    vertices.clear();
    uvs.clear();
    colours.clear();
    normals.clear();
  }
};
}  // namespace

std::unique_ptr<Mesh> Mesh::Load(const char* name, float scale) {
  // One scratch serves every Load call.
  static LoadScratch scratch;
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(std::string(name ? name : "") + ".3DB", &size);
  if (!file) return nullptr;
  // A non-positive size gives an empty buffer, which counts as fully read and reaches the parser
  // empty.
  scratch.bytes.resize(size_t(size > 0 ? size : 0));
  const bool read =
      scratch.bytes.empty() || file->read(scratch.bytes.data(), scratch.bytes.size()) == scratch.bytes.size();
  SLAPI::FCLOSE(file);
  // A short read drops the bytes and gives null without parsing.
  if (!read) {
    scratch.bytes.clear();
    return nullptr;
  }
  Model model(scale);
  scratch.lend(model);
  std::unique_ptr<Mesh> mesh;
  // A refused parse still passes through takeBack, so the scratch regains its buffers while mesh
  // stays null.
  if (model.Parse3DB(scratch.bytes)) mesh = FromModel(model);
  scratch.takeBack(model);
  return mesh;
}

std::unique_ptr<Mesh> Mesh::FromModel(const Model& model) {
  int32_t alpha = gDefaultAlpha;
  // Off the Glide renderer with DirectTextureClass 2, corners are fully opaque whatever the
  // default alpha.
  if (!GlideRendererChosen() && DirectTextureClass() == 2) alpha = 255;

  auto mesh = std::make_unique<Mesh>();
  Mesh& m = *mesh;
  m.vertexCount = int32_t(model.vertices.size());
  m.planeCount = int32_t(model.normals.size());
  m.polygonCount = int32_t(model.faces.size());
  // One uv slot and one colour slot per polygon corner over all faces.
  m.uvSlots = m.colourSlots = int32_t(model.cornerTotal);
  // The file's bounds run min x, max x, min y, ...; ours min x, y, z, max.
  const float* b = model.bounds;
  const float box[6] = {b[0], b[2], b[4], b[1], b[3], b[5]};
  for (int i = 0; i < 6; ++i) {
    m.box[i] = box[i];
    // Values not finite or beyond ±2e9 become 0 in the integer box; the rest truncate toward zero.
    m.ibox[i] = std::isfinite(box[i]) && std::fabs(box[i]) < 2.0e9f ? int32_t(box[i]) : 0;
  }

  size_t blockSize = 0;
  // Names sit back to back with their terminating NULs in one block, sized before any pointer is
  // taken so the pointers in names stay valid.
  for (const std::string& n : model.names) blockSize += n.size() + 1;
  m.nameBlock.resize(blockSize);
  m.nameCount = int32_t(model.names.size());
  size_t at = 0;
  for (const std::string& n : model.names) {
    std::memcpy(m.nameBlock.data() + at, n.c_str(), n.size() + 1);
    m.names.push_back(m.nameBlock.data() + at);
    at += n.size() + 1;
  }

  m.vertices.resize(model.vertices.size());
  for (size_t i = 0; i < model.vertices.size(); ++i) {
    m.vertices[i].x = model.vertices[i].x;
    m.vertices[i].y = model.vertices[i].y;
    m.vertices[i].z = model.vertices[i].z;
  }
  m.planes.resize(model.normals.size());
  for (size_t i = 0; i < model.normals.size(); ++i) {
    MeshPlane& p = m.planes[i];
    p.nx = model.normals[i].x;
    p.ny = model.normals[i].y;
    p.nz = model.normals[i].z;
    // A normal with no y part gets 0 instead of dividing by zero.
    p.invNy = p.ny != 0.0f ? -1.0f / p.ny : 0.0f;
  }

  // cornerTotal sizes the per-corner arrays; the face loop below must advance corner by exactly
  // that many in total.
  m.cornerVertices.resize(model.cornerTotal);
  m.cornerColours.resize(model.cornerTotal);
  m.cornerUv.resize(model.cornerTotal);
  m.polygons.resize(model.faces.size());
  // Corners with the same file colour and translucency share one colour
  // record; slot colours.size() stands for a mesh without colours (white).
  const ModelColour white;
  const size_t colourKinds = model.colours.size() + 1;
  // Two slots (opaque, translucent) per file colour plus a pair for the white no-colour case; e.g.
  // 3 file colours give 8 slots.
  std::vector<const ColourRecord*> interned(2 * colourKinds, nullptr);
  // At most one record is made per slot and per corner, so this reserve keeps push_back from
  // reallocating and the pointers taken from back() stay valid.
  m.colourStore.reserve(std::min(interned.size(), size_t(model.cornerTotal)));
  auto colourFor = [&](size_t index, bool translucent) {
    const ColourRecord*& slot = interned[2 * index + (translucent ? 1 : 0)];
    if (slot) return slot;
    const ModelColour& c = index < model.colours.size() ? model.colours[index] : white;
    // Components are brightened by 40 and clamped; opaque ones are then scaled by 0.9, translucent
    // ones keep alpha 190. E.g. file red 200 gives 240 translucent and 216 opaque.
    const float r = float(std::clamp(int64_t(c.r) + 40, int64_t(0), int64_t(255)));
    const float g = float(std::clamp(int64_t(c.g) + 40, int64_t(0), int64_t(255)));
    const float bl = float(std::clamp(int64_t(c.b) + 40, int64_t(0), int64_t(255)));
    ColourRecord rec;
    if (translucent) {
      rec.a = 190;
      rec.r = r;
      rec.g = g;
      rec.b = bl;
    } else {
      rec.a = float(alpha);
      rec.r = 0.9f * r;
      rec.g = 0.9f * g;
      rec.b = 0.9f * bl;
    }
    // packed is 0xAARRGGBB; an alpha outside 0..255 is clamped only in this word.
    rec.packed = uint32_t(clampByte(rec.a)) << 24 | uint32_t(clampByte(rec.r)) << 16 |
                 uint32_t(clampByte(rec.g)) << 8 | clampByte(rec.b);
    m.colourStore.push_back(rec);
    // The slot caches whatever Intern returns, so later corners with the same colour and
    // translucency reuse it without another record.
    slot = ColourTable::Intern(&m.colourStore.back());
    return slot;
  };
  const bool haveUvs = !model.uvs.empty();
  const bool haveColours = !model.colours.empty();
  size_t corner = 0;
  for (size_t fi = 0; fi < model.faces.size(); ++fi) {
    const ModelFace& face = model.faces[fi];
    MeshPoly& poly = m.polygons[fi];
    const int32_t corners = face.Corners();
    poly.flags = corners == 3 ? kPolyThree : kPolyFour;
    // The low 24 bits are the polygon number; SurfaceFlags reads the bits above.
    poly.number = int32_t(face.surface & 0xFFFFFF);
    poly.flags |= SurfaceFlags(face.surface, poly.number);
    poly.mark = face.mark;
    poly.faceIndex = int32_t(fi);
    // These point into arrays sized above, which is why none may grow after this loop.
    poly.plane = &m.planes[size_t(face.normal)];
    poly.vertices = &m.cornerVertices[corner];
    poly.uv = &m.cornerUv[corner];
    poly.colours = &m.cornerColours[corner];
    const bool translucent = (poly.flags & kPolyTranslucent) != 0;
    for (int32_t k = 0; k < corners; ++k, ++corner) {
      // Corners point at shared vertices, so moving a vertex moves every polygon that uses it.
      m.cornerVertices[corner] = &m.vertices[size_t(face.vertex[k])];
      if (haveUvs) {
        m.cornerUv[corner].u = model.uvs[size_t(face.uv[k]) * 2];
        m.cornerUv[corner].v = model.uvs[size_t(face.uv[k]) * 2 + 1];
      }
      // Without file colours every corner takes the white slot.
      m.cornerColours[corner] =
          colourFor(haveColours ? size_t(face.colour[k]) : model.colours.size(), translucent);
    }
    // Bounding value and thin-extent flags.
    float c0[3];
    vertexOf(poly.vertices[0], c0);
    float lo[3] = {c0[0], c0[1], c0[2]}, hi[3] = {c0[0], c0[1], c0[2]};
    float far2 = 0;
    for (int32_t k = 1; k < corners; ++k) {
      float p[3];
      vertexOf(poly.vertices[k], p);
      const float dx = p[0] - c0[0], dy = p[1] - c0[1], dz = p[2] - c0[2];
      far2 = std::max(far2, dx * dx + dy * dy + dz * dz);
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a]);
        hi[a] = std::max(hi[a], p[a]);
      }
    }
    // Twice the largest squared distance from corner 0; e.g. corners 3 and 4 units away give 2 ×
    // 16 = 32.
    poly.radius = 2.0f * far2;
    const bool thinX = hi[0] - lo[0] < 5.0f, thinY = hi[1] - lo[1] < 5.0f,
               thinZ = hi[2] - lo[2] < 5.0f;
    // Exactly one thin axis (extent under 5) sets that axis's flag; none or several set all three.
    // E.g. a polygon spanning 100 in x, 50 in y and 2 in z gets only kPolyThinZ.
    if (thinX && !thinY && !thinZ)
      poly.flags |= kPolyThinX;
    else if (thinY && !thinX && !thinZ)
      poly.flags |= kPolyThinY;
    else if (thinZ && !thinX && !thinY)
      poly.flags |= kPolyThinZ;
    else
      poly.flags |= kPolyThinX | kPolyThinY | kPolyThinZ;
  }
  // One bit per polygon rounded up, e.g. 17 polygons need 3 bytes.
  m.bitsetBytes = (m.polygonCount + 7) / 8;
  m.recomputePlaneDistances();
  return mesh;
}

void Mesh::recomputePlaneDistances() {
  for (MeshPoly& p : polygons) {
    const MeshVert* v = p.vertices[0];
    // d makes n·p + d zero for points on the plane through corner 0; it goes stale whenever
    // vertices move.
    p.d = -(p.plane->nx * v->x + p.plane->ny * v->y + p.plane->nz * v->z);
  }
}

void Mesh::RecentreOnLinkTarget() {
  const MeshPoly* target = nullptr;
  for (const MeshPoly& p : polygons) {
    // The lowest number wins, e.g. with 127 and 122 present the mesh moves by 122's first corner.
    if (p.number >= 120 && p.number <= 139 && (!target || p.number < target->number)) target = &p;
  }
  if (!target) return;
  const float o[3] = {target->vertices[0]->x, target->vertices[0]->y, target->vertices[0]->z};
  for (MeshVert& v : vertices) {
    v.x -= o[0];
    v.y -= o[1];
    v.z -= o[2];
  }
  // The box moves with the vertices and the integer box is truncated afresh from it.
  for (int i = 0; i < 3; ++i) {
    box[i] -= o[i];
    box[i + 3] -= o[i];
    ibox[i] = int32_t(box[i]);
    ibox[i + 3] = int32_t(box[i + 3]);
  }
  recomputePlaneDistances();
}

std::vector<LinkMarker> Mesh::CollectLinkMarkers() const {
  std::vector<LinkMarker> out;
  for (const MeshPoly& p : polygons) {
    if (p.number < 100 || p.number > 119) continue;
    LinkMarker m;
    // Marker 100 + n looks for target 120 + n, e.g. 105 looks for 125.
    m.target = p.number + 20;
    vertexOf(p.vertices[0], m.position);
    out.push_back(m);
  }
  return out;
}

bool Mesh::FindLinkOffset(const std::vector<LinkMarker>& markers, float offset[3]) const {
  for (const MeshPoly& p : polygons) {
    // Polygons are scanned in mesh order, each against every marker; the first polygon with any
    // match decides, not the lowest number.
    if (p.number < 120 || p.number > 139) continue;
    for (const LinkMarker& m : markers) {
      if (m.target != p.number) continue;
      // The translation that carries this polygon's first corner onto the marker's position.
      offset[0] = m.position[0] - p.vertices[0]->x;
      offset[1] = m.position[1] - p.vertices[0]->y;
      offset[2] = m.position[2] - p.vertices[0]->z;
      return true;
    }
  }
  return false;
}

bool Mesh::AttachPointCentroid(int32_t i, float out[3]) const {
  for (const MeshPoly& p : polygons) {
    // Only the first polygon numbered 150 + i counts.
    if (p.number != 150 + i) continue;
    const int32_t n = p.Corners();
    out[0] = out[1] = out[2] = 0;
    for (int32_t k = 0; k < n; ++k) {
      out[0] += p.vertices[k]->x;
      out[1] += p.vertices[k]->y;
      out[2] += p.vertices[k]->z;
    }
    // A plain average of the corners, e.g. a square at (0,0,0), (2,0,0), (2,0,2), (0,0,2) gives
    // (1,0,1).
    for (int a = 0; a < 3; ++a) out[a] /= float(n);
    return true;
  }
  return false;
}

uint32_t Mesh::SurfaceFlags(uint32_t surface, int32_t number) {
  uint32_t f = 0;
  // 1..199 covers every link and attachment marker number.
  if (number >= 1 && number <= 199) f |= kPolyMarker;
  // Each flag below is set either by its surface bit or by one of the polygon numbers listed
  // beside it.
  if (surface & (1u << 24) || number == 255) f |= kPolyTranslucent;
  if (surface & (1u << 25) || number == 252 || (number >= 240 && number <= 249)) f |= kPolySkinColour;
  if (surface & (1u << 26) || number == 253) f |= kPolyFlag240;
  if (surface & (1u << 27) || number == 4000) f |= kPolyFlag400;
  if (surface & (1u << 28) || number == 254) f |= kPolyFlag40;
  return f;
}

bool Mesh::SegmentHitsPoly(const MeshPoly& polygon, const float a[3], const float b[3],
                           const float offset[3], float point[3]) {
  const MeshPlane& pl = *polygon.plane;
  const float n[3] = {pl.nx, pl.ny, pl.nz};
  float c[3][3];
  for (int k = 0; k < 3; ++k) {
    vertexOf(polygon.vertices[k], c[k]);
    // The polygon's corners are shifted by offset; the segment ends are used as given.
    for (int i = 0; i < 3; ++i) c[k][i] += offset[i];
  }
  // The plane distance is taken from the shifted corner 0, not from polygon.d.
  const float d = -(n[0] * c[0][0] + n[1] * c[0][1] + n[2] * c[0][2]);
  const float da = n[0] * a[0] + n[1] * a[1] + n[2] * a[2] + d;
  const float db = n[0] * b[0] + n[1] * b[1] + n[2] * b[2] + d;
  // da and db are signed plane distances of a and b, and t = da / (da - db) is where that distance
  // reaches zero; e.g. da 2 and db -2 give t 0.5, the midpoint. A segment parallel to the plane
  // gives denom 0 and no hit.
  const float denom = da - db;
  if (denom == 0.0f) return false;
  const float t = da / denom;
  for (int i = 0; i < 3; ++i) point[i] = a[i] + t * (b[i] - a[i]);
  // Barycentric coordinates of the point in corners 0, 1, 2.
  float e1[3], e2[3], w[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = c[1][i] - c[0][i];
    e2[i] = c[2][i] - c[0][i];
    w[i] = point[i] - c[0][i];
  }
  auto dot = [](const float* x, const float* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  const float d11 = dot(e1, e1), d12 = dot(e1, e2), d22 = dot(e2, e2);
  const float w1 = dot(w, e1), w2 = dot(w, e2);
  const float det = d11 * d22 - d12 * d12;
  // det is zero when corners 0..2 are collinear; such a polygon never reports a hit.
  if (det == 0.0f) return false;
  const float s = (d22 * w1 - d12 * w2) / det;
  const float u = (d11 * w2 - d12 * w1) / det;
  // s weights edge 0-1 and u edge 0-2; the point is inside when both are non-negative and sum to
  // at most 1. A quad's fourth corner takes no part.
  return s >= 0.0f && u >= 0.0f && s + u <= 1.0f;
}

bool Mesh::PolysShareVertex(const MeshPoly& p, const MeshPoly& q) {
  for (int32_t i = 0; i < p.Corners(); ++i) {
    for (int32_t j = 0; j < q.Corners(); ++j) {
      const MeshVert* a = p.vertices[i];
      const MeshVert* b = q.vertices[j];
      // Positions are compared exactly, so distinct vertices at the same spot count as shared.
      if (a->x == b->x && a->y == b->y && a->z == b->z) return true;
    }
  }
  return false;
}

void Mesh::DropToBase() {
  // ibox[4] is max y; e.g. box y -10.2..37.6 moves by 37, giving box y -47.2..0.6 and ibox y
  // -47..0.
  const float dy = float(ibox[4]);
  for (MeshVert& v : vertices) v.y -= dy;
  box[1] -= dy;
  box[4] -= dy;
  ibox[1] -= ibox[4];
  ibox[4] = 0;
  recomputePlaneDistances();
}

void Mesh::BuildEnvTable() {
  envTable.clear();
  const float eye[3] = {0.0f, -600.0f, 1200.0f};
  std::vector<int32_t> entryOf(vertices.size(), -1);
  for (MeshPoly& p : polygons) {
    const MeshPlane& pl = *p.plane;
    // Polygons with the fixed eye on their back side are flagged as markers and left out; the flag
    // stays on them afterwards.
    if (pl.nx * eye[0] + pl.ny * eye[1] + pl.nz * eye[2] + p.d < 0.0f) {
      p.flags |= kPolyMarker;
      continue;
    }
    // Marker polygons, including those flagged by an earlier call, take no part.
    if (p.flags & kPolyMarker) continue;
    for (int32_t k = 0; k < p.Corners(); ++k) {
      // The index comes from the pointer's distance into vertices, so each distinct vertex gets
      // one entry however many polygons use it.
      const size_t vi = size_t(p.vertices[k] - vertices.data());
      if (entryOf[vi] < 0) {
        entryOf[vi] = int32_t(envTable.size());
        EnvEntry e;
        e.vertex = p.vertices[k];
        envTable.push_back(e);
      }
      EnvEntry& e = envTable[size_t(entryOf[vi])];
      // Face normals are summed here and normalised below, giving an averaged vertex normal.
      e.normal[0] += pl.nx;
      e.normal[1] += pl.ny;
      e.normal[2] += pl.nz;
      // A vertex used by more corners than the slots hold keeps its first 32.
      if (e.slotCount < EnvEntry::kMaxSlots) e.slots[e.slotCount++] = &p.uv[k];
    }
  }
  for (EnvEntry& e : envTable) {
    const float len = std::sqrt(e.normal[0] * e.normal[0] + e.normal[1] * e.normal[1] +
                                e.normal[2] * e.normal[2]);
    // A zero sum stays zero.
    if (len > 0.0f)
      for (float& c : e.normal) c /= len;
  }
}

void Mesh::ApplyEnvMap(const Matrix34& matrix, bool glide) {
  // Glide texture coordinates run 0..256, others 0..1.
  const float scale = glide ? 256.0f : 1.0f;
  for (EnvEntry& e : envTable) {
    float n[3];
    Mat34RotateVector(e.normal, n, matrix);
    // The rotated normal's x and y map -1..1 to 0..1, with v flipped; e.g. n (0,1,0) gives u 0.5
    // and v 0, which Glide scales to 128 and 0.
    const float u = (n[0] + 1.0f) / 2.0f * scale;
    const float v = (1.0f - (n[1] + 1.0f) / 2.0f) * scale;
    // Every corner slot recorded for the vertex gets the same u and v, replacing what the file
    // gave.
    for (int32_t i = 0; i < e.slotCount; ++i) {
      e.slots[i]->u = u;
      e.slots[i]->v = v;
    }
  }
}
