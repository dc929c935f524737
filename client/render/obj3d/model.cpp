/*
 * Reads a .3DB model file into a Model's flat arrays and checks it, then answers per-corner
 * questions about its faces. Read3DB loads the whole file into memory and hands the bytes to
 * Parse3DB. Parse3DB walks the header with a bounds-checked little-endian Reader, checks that the
 * six counts fit the remaining bytes, reads the arrays without further checks and then validates
 * every face's indices. Any failure sets fault_ and clears every array, so a refused file leaves
 * no partial mesh behind. Corner turns one face corner into indices, a texture coordinate and a
 * packed ARGB colour.
 */
#include "client/render/obj3d/model.h"

#include <algorithm>
#include <cstring>

#include "client/util/slapi.h"

namespace {
// Cursor over a byte span; each reader returns false without moving when too few bytes remain, so
// a failed read leaves pos_ where it was.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  size_t left() const { return b_.size() - pos_; }
  // Assembles the four bytes least significant first, so the result is the same on any host byte
  // order.
  bool u32(uint32_t* v) {
    if (left() < 4) return false;
    const uint8_t* p = b_.data() + pos_;
    *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    pos_ += 4;
    return true;
  }
  bool i32(int32_t* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = int32_t(u);
    return true;
  }
  bool f32(float* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    std::memcpy(v, &u, 4);
    return true;
  }
  // Hands out a pointer to the next n bytes and skips them; null when fewer than n remain.
  const uint8_t* take(size_t n) {
    if (left() < n) return nullptr;
    const uint8_t* p = b_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

// The negative test comes first so that the cast to size_t cannot turn -1 into a huge value that
// passes.
bool inRange(int32_t index, size_t count) {
  return index >= 0 && size_t(index) < count;
}
}  // namespace

// Refused while faces or vertices are present: Parse3DB would otherwise append nothing but replace
// arrays the caller may still use.
bool Model::Read3DB(const char* name) {
  fault_.clear();
  if (!faces.empty() || !vertices.empty()) {
    fault_ = "the model already holds a mesh";
    return false;
  }
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(std::string(name ? name : "") + ".3DB", &size);
  if (!file) {
    fault_ = "file not found";
    return false;
  }
  // A negative size from FOPEN becomes an empty buffer, which counts as read and then fails in
  // Parse3DB as a short header.
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  const bool read = bytes.empty() || file->read(bytes.data(), bytes.size()) == bytes.size();
  SLAPI::FCLOSE(file);
  if (!read) {
    fault_ = "file is cut short";
    return false;
  }
  // The file is already closed here; Parse3DB only sees the copied bytes.
  return Parse3DB(bytes);
}

bool Model::Parse3DB(std::span<const uint8_t> bytes) {
  fault_.clear();
  if (!faces.empty() || !vertices.empty()) {
    fault_ = "the model already holds a mesh";
    return false;
  }
  Reader r(bytes);
  // Clears the mesh arrays but leaves version, bounds and cornerTotal as far as they were read.
  auto fail = [this](const char* why) {
    fault_ = why;
    faces.clear();
    vertices.clear();
    uvs.clear();
    colours.clear();
    normals.clear();
    names.clear();
    return false;
  };
  if (!r.u32(&version)) return fail("header is cut short");
  for (float& b : bounds) {
    if (!r.f32(&b)) return fail("header is cut short");
    // Bounds and vertex positions are scaled by scale_ as they are read; texture coordinates and
    // normals are not.
    b *= scale_;
  }
  names.clear();
  if (version >= k3dbNamesVersion) {
    uint32_t n = 0, length = 0;
    if (!r.u32(&n) || !r.u32(&length)) return fail("header is cut short");
    const uint8_t* block = r.take(length);
    if (!block) return fail("texture names pass the end of the file");
    // Each name needs at least its terminator.
    if (n > length) return fail("texture names do not fit their block");
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
      // The search is limited to the rest of the block. Example: block "ab\0c\0" with n = 2 gives
      // "ab" (at moves to 3), then "c" (at moves to 5).
      const void* end = std::memchr(block + at, 0, length - at);
      if (!end) return fail("texture name without its terminator");
      const size_t len = size_t(static_cast<const uint8_t*>(end) - (block + at));
      names.emplace_back(reinterpret_cast<const char*>(block + at), len);
      at += len + 1;
    }
  }
  uint32_t counts[6];
  for (uint32_t& c : counts)
    if (!r.u32(&c)) return fail("counts are cut short");
  cornerTotal = counts[0];
  const uint32_t f = counts[1], v = counts[2], t = counts[3], c = counts[4], p = counts[5];
  // Computed in 64 bits so that counts near 2^32 times a record size cannot wrap into a small
  // number. A face is 64 bytes (16 words: surface, mark, 4+4+4 indices, normal, distance), a
  // vertex 12, a texture pair 8, a colour 20 (5 words), a normal 12.
  const uint64_t need = uint64_t(f) * k3dbFaceSize + uint64_t(v) * 12 + uint64_t(t) * 8 +
                        uint64_t(c) * 20 + uint64_t(p) * 12;
  if (need > r.left()) return fail("counts pass the end of the file");
  // Everything below lies within the bytes just checked: read it straight.
  const uint8_t* at = r.take(size_t(need));
  auto word = [&at]() {
    const uint32_t v = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                       uint32_t(at[3]) << 24;
    at += 4;
    return v;
  };
  auto real = [&word]() {
    const uint32_t u = word();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  };
  // Arrays are filled in file order: faces, vertices, texture pairs, colours, normals.
  faces.resize(f);
  uint64_t corners = 0;
  for (ModelFace& face : faces) {
    face.surface = word();
    face.mark = word();
    for (int32_t& i : face.vertex) i = int32_t(word());
    for (int32_t& i : face.uv) i = int32_t(word());
    for (int32_t& i : face.colour) i = int32_t(word());
    face.normal = int32_t(word());
    face.distance = real();
    corners += uint64_t(face.Corners());
  }
  vertices.resize(v);
  for (ModelVec& x : vertices) {
    x.x = real() * scale_;
    x.y = real() * scale_;
    x.z = real() * scale_;
  }
  // t counts pairs, so uvs holds 2t floats and pair i sits at 2i and 2i+1.
  uvs.resize(size_t(t) * 2);
  for (float& x : uvs) x = real();
  colours.resize(c);
  for (ModelColour& x : colours) {
    x.a = int32_t(word());
    x.r = int32_t(word());
    x.g = int32_t(word());
    x.b = int32_t(word());
    x.packed = word();
  }
  normals.resize(p);
  for (ModelVec& x : normals) {
    x.x = real();
    x.y = real();
    x.z = real();
  }
  // Indices are validated only after everything is read, because a face refers to arrays that come
  // after it in the file. Example: two triangles and a quad must carry a corner total of 10.
  if (corners != cornerTotal) return fail("corner total does not match the faces");
  for (const ModelFace& face : faces) {
    for (int32_t k = 0; k < face.Corners(); ++k) {
      if (!inRange(face.vertex[k], vertices.size())) return fail("vertex index out of range");
      // A model without texture coordinates or colours leaves their indices
      // unused.
      if (t > 0 && !inRange(face.uv[k], t)) return fail("texture-coordinate index out of range");
      if (c > 0 && !inRange(face.colour[k], c)) return fail("colour index out of range");
    }
    // The normal is checked even when P is 0, so a file with faces but no normals is refused.
    if (!inRange(face.normal, normals.size())) return fail("normal index out of range");
  }
  return true;
}

// A face or corner out of range returns the default record: indices 0, u and v 0, argb 0.
ModelCorner Model::Corner(int32_t face, int32_t corner) const {
  ModelCorner out;
  if (face < 0 || static_cast<size_t>(face) >= faces.size() || corner < 0 || corner > 3) return out;
  const ModelFace& f = faces[static_cast<size_t>(face)];
  // A triangle's fourth corner reports all three indices as -1 and leaves u, v and argb at 0.
  if (corner == 3 && f.vertex[3] < 0) {
    out.vertex = out.uv = out.colour = -1;
    return out;
  }
  out.vertex = f.vertex[corner];
  out.uv = f.uv[corner];
  out.colour = f.colour[corner];
  // The texture coordinate and colour are looked up only when the index reaches a stored entry;
  // otherwise they keep their zero defaults.
  if (out.uv >= 0 && static_cast<size_t>(out.uv) * 2 + 1 < uvs.size()) {
    out.u = uvs[static_cast<size_t>(out.uv) * 2];
    out.v = uvs[static_cast<size_t>(out.uv) * 2 + 1];
  }
  if (out.colour >= 0 && static_cast<size_t>(out.colour) < colours.size()) {
    const ModelColour& c = colours[static_cast<size_t>(out.colour)];
    // Brightens each channel by 40 and clamps it: 230 gives 255, -50 gives 0, 100 gives 140. Alpha
    // is shifted in unclamped.
    auto lift = [](int32_t v) {
      return static_cast<uint32_t>(std::clamp<int64_t>(int64_t(v) + 40, 0, 255));
    };
    out.argb = static_cast<uint32_t>(c.a) << 24 | lift(c.r) << 16 | lift(c.g) << 8 | lift(c.b);
  }
  return out;
}
