/*
 * Builds game asset files in memory as bytes or text: patterned pictures, TX3 texture databases,
 * 3DB meshes, LST and DAT lists, and the pod animation and jump files. Binary numbers go out low
 * byte first through u32 and f32, and names in fixed 16-byte fields. A Mesh3db is filled by
 * addVertex and then addFace, which reads its corners' positions to make a normal, so vertices
 * must exist first; fitBounds then sets the box and write3db lays out the counts and arrays.
 * podPartFiles runs podPartFrames over every set and slot and writes each through writeDat.
 */
#include "tools/asset_writers/asset_writers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace asset_writers {
namespace {
// Low byte first: 0x12345678 goes out as 78 56 34 12.
void u32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The float's raw bits, written as a u32.
void f32(Bytes& out, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  u32(out, u);
}
// Exactly 16 bytes: longer names are cut, shorter ones padded with zeros, and a 16-character name
// has no terminator.
void fixedName(Bytes& out, const std::string& name) {
  for (size_t i = 0; i < 16; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}
}  // namespace

// The palette's red rises with the index, blue falls, and green steps by 3 per entry, shifted by
// 40 per seed unit; pixels form 4 by 4 cells in eight shades from 32 to 200. At x = 5, y = 9, seed
// 1 the shade index is (1 + 2 + 1) % 8 = 4, giving 128.
image_writers::Picture patternPicture(int32_t width, int32_t height, uint32_t seed) {
  image_writers::Picture p;
  p.width = width;
  p.height = height;
  p.palette.resize(768);
  for (int i = 0; i < 256; ++i) {
    p.palette[3 * i] = uint8_t(i);
    p.palette[3 * i + 1] = uint8_t((i * 3 + seed * 40) & 0xFF);
    p.palette[3 * i + 2] = uint8_t(255 - i);
  }
  p.pixels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      p.pixels[size_t(y) * size_t(width) + size_t(x)] =
          uint8_t(32 + ((x / 4 + y / 4 + int32_t(seed)) % 8) * 24);
  return p;
}

// Header of version and count (the real number of textures when count is negative), then a 45-byte
// record per texture (two 16-byte names, flags 1, value 4, offset 4, width 2, height 2), then the
// images. The first image starts at 8 + 45n, which is 98 for two textures, and each next one after
// the previous image's bytes.
Bytes writeTx3(const std::vector<Tx3Texture>& textures, uint32_t version, int64_t count) {
  std::vector<Bytes> images;
  for (const Tx3Texture& t : textures) {
    Bytes encoded;
    // A raw image is copied as given, without the format and length prefix.
    if (t.rawImage) {
      images.push_back(t.raw);
      continue;
    }
    switch (t.format) {
      case ImageFormat::Gif: encoded = image_writers::writeGif(t.picture); break;
      case ImageFormat::Pcx: encoded = image_writers::writePcx(t.picture); break;
      case ImageFormat::Lbm: encoded = image_writers::writeLbm(t.picture); break;
      // Jpg gets a fixed four-byte body in place of an encoded picture.
      case ImageFormat::Jpg: encoded = {0xFF, 0xD8, 0xFF, 0xD9}; break;
    }
    // Encoded images carry their format and byte length first, 8 bytes more than the encoding.
    Bytes image;
    u32(image, uint32_t(t.format));
    u32(image, uint32_t(encoded.size()));
    image.insert(image.end(), encoded.begin(), encoded.end());
    images.push_back(std::move(image));
  }
  Bytes out;
  u32(out, version);
  u32(out, count >= 0 ? uint32_t(count) : uint32_t(textures.size()));
  uint32_t offset = uint32_t(8 + 45 * textures.size());
  for (size_t i = 0; i < textures.size(); ++i) {
    const Tx3Texture& t = textures[i];
    fixedName(out, t.name);
    fixedName(out, t.linked);
    out.push_back(t.flags);
    f32(out, t.value);
    u32(out, offset);
    // A negative record size means the picture's own; only the low 16 bits of width and height are
    // written.
    const int32_t w = t.recordWidth >= 0 ? t.recordWidth : t.picture.width;
    const int32_t h = t.recordHeight >= 0 ? t.recordHeight : t.picture.height;
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
    out.push_back(uint8_t(h));
    out.push_back(uint8_t(h >> 8));
    offset += uint32_t(images[i].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

// Returns the new vertex's index, so the first call returns 0.
int32_t Mesh3db::addVertex(float x, float y, float z) {
  vertices.insert(vertices.end(), {x, y, z});
  return int32_t(vertices.size() / 3 - 1);
}

int32_t Mesh3db::addNormal(float x, float y, float z) {
  normals.insert(normals.end(), {x, y, z});
  return int32_t(normals.size() / 3 - 1);
}

// Keeps up to four corners, with uv index k and colour 0 each, and adds a fresh normal: the cross
// product of b - a and c - a, scaled to length 1 unless zero. The plane term is -n·a, so
// a=(0,0,0), b=(1,0,0), c=(0,1,0) give normal (0,0,1) and term 0. Corners past the fourth are
// dropped.
void Mesh3db::addFace(uint32_t surface, std::initializer_list<int32_t> corners) {
  // A mesh without uvs or colours gets the unit-square corners and one default colour, which the
  // uv indices 0..3 and colour 0 refer to.
  if (uvs.empty()) uvs = {0, 0, 1, 0, 1, 1, 0, 1};
  if (colours.empty()) colours.push_back(Colour3db{});
  Face3db f;
  f.surface = surface;
  int k = 0;
  for (int32_t c : corners) {
    if (k < 4) {
      f.vertex[k] = c;
      f.uv[k] = k;
      f.colour[k] = 0;
    }
    ++k;
  }
  // A three-corner face marks its fourth vertex -1, which write3db counts as 3 corners and writes
  // as 0xFFFFFFFF.
  if (k == 3) f.vertex[3] = -1;
  const float* a = &vertices[size_t(f.vertex[0]) * 3];
  const float* b = &vertices[size_t(f.vertex[1]) * 3];
  const float* c = &vertices[size_t(f.vertex[2]) * 3];
  const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                e1[0] * e2[1] - e1[1] * e2[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len > 0)
    for (float& x : n) x /= len;
  f.normal = addNormal(n[0], n[1], n[2]);
  f.distance = -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
  faces.push_back(f);
}

// Sets min and max per axis over all vertices, starting from the first; with no vertices the
// bounds stay as they were.
void Mesh3db::fitBounds() {
  if (vertices.empty()) return;
  for (int a = 0; a < 3; ++a) {
    bounds[2 * a] = bounds[2 * a + 1] = vertices[size_t(a)];
  }
  for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
    for (int a = 0; a < 3; ++a) {
      bounds[2 * a] = std::min(bounds[2 * a], vertices[i + size_t(a)]);
      bounds[2 * a + 1] = std::max(bounds[2 * a + 1], vertices[i + size_t(a)]);
    }
  }
}

// Writes the version and six bound floats; from version 102 come the name count, byte length and
// names upper-cased with a zero byte after each. Then the corner total, the counts of faces,
// vertices, uvs, colours and normals, each face as sixteen words, and the arrays.
Bytes write3db(const Mesh3db& m) {
  Bytes out;
  u32(out, m.version);
  for (float b : m.bounds) f32(out, b);
  if (m.version >= 102) {
    std::string block;
    for (const std::string& n : m.names) {
      for (char c : n) block += char(std::toupper(static_cast<unsigned char>(c)));
      block += '\0';
    }
    u32(out, uint32_t(m.names.size()));
    u32(out, uint32_t(block.size()));
    out.insert(out.end(), block.begin(), block.end());
  }
  uint32_t corners = 0;
  for (const Face3db& f : m.faces) corners += f.vertex[3] < 0 ? 3 : 4;
  u32(out, m.cornerTotalOverride >= 0 ? uint32_t(m.cornerTotalOverride) : corners);
  u32(out, uint32_t(m.faces.size()));
  u32(out, uint32_t(m.vertices.size() / 3));
  u32(out, uint32_t(m.uvs.size() / 2));
  u32(out, uint32_t(m.colours.size()));
  u32(out, uint32_t(m.normals.size() / 3));
  for (const Face3db& f : m.faces) {
    u32(out, f.surface);
    u32(out, f.mark);
    for (int32_t v : f.vertex) u32(out, uint32_t(v));
    for (int32_t v : f.uv) u32(out, uint32_t(v));
    for (int32_t v : f.colour) u32(out, uint32_t(v));
    u32(out, uint32_t(f.normal));
    f32(out, f.distance);
  }
  for (float v : m.vertices) f32(out, v);
  for (float v : m.uvs) f32(out, v);
  for (const Colour3db& c : m.colours) {
    u32(out, uint32_t(c.a));
    u32(out, uint32_t(c.r));
    u32(out, uint32_t(c.g));
    u32(out, uint32_t(c.b));
    // The fifth word packs r, g and b: r 255, g 128, b 0 gives 0x00FF8000.
    u32(out, uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
  }
  for (float v : m.normals) f32(out, v);
  return out;
}

// Eight corners and six quads, all on one material, then bounds fitted.
Mesh3db boxMesh(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t material,
                std::vector<std::string> names) {
  Mesh3db m;
  m.names = std::move(names);
  const int32_t v[8] = {m.addVertex(x0, y0, z0), m.addVertex(x1, y0, z0), m.addVertex(x1, y1, z0),
                        m.addVertex(x0, y1, z0), m.addVertex(x0, y0, z1), m.addVertex(x1, y0, z1),
                        m.addVertex(x1, y1, z1), m.addVertex(x0, y1, z1)};
  m.addFace(material, {v[0], v[3], v[2], v[1]});  // z min
  m.addFace(material, {v[4], v[5], v[6], v[7]});  // z max
  m.addFace(material, {v[0], v[1], v[5], v[4]});  // y min
  m.addFace(material, {v[3], v[7], v[6], v[2]});  // y max
  m.addFace(material, {v[0], v[4], v[7], v[3]});  // x min
  m.addFace(material, {v[1], v[2], v[6], v[5]});  // x max
  m.fitBounds();
  return m;
}

// A blocks by blocks grid of boxes spacing apart, each 0.6*spacing square; height is spacing times
// 0.3 plus 0.1 per step of (7i + 3j) % 5, so block (1,1) is 0.3*spacing tall and block (0,1)
// 0.6*spacing.
Mesh3db blockCity(int32_t blocks, float spacing, uint32_t number) {
  Mesh3db m;
  m.names = {"WALL"};
  const float w = spacing * 0.6f;
  for (int32_t i = 0; i < blocks; ++i) {
    for (int32_t j = 0; j < blocks; ++j) {
      const float x = float(i) * spacing, z = float(j) * spacing;
      const float h = spacing * (0.3f + 0.1f * float((i * 7 + j * 3) % 5));
      const int32_t v[8] = {m.addVertex(x, 0, z),         m.addVertex(x + w, 0, z),
                            m.addVertex(x + w, h, z),     m.addVertex(x, h, z),
                            m.addVertex(x, 0, z + w),     m.addVertex(x + w, 0, z + w),
                            m.addVertex(x + w, h, z + w), m.addVertex(x, h, z + w)};
      m.addFace(number, {v[0], v[3], v[2], v[1]});
      m.addFace(number, {v[4], v[5], v[6], v[7]});
      m.addFace(number, {v[0], v[1], v[5], v[4]});
      m.addFace(number, {v[3], v[7], v[6], v[2]});
      m.addFace(number, {v[0], v[4], v[7], v[3]});
      m.addFace(number, {v[1], v[2], v[6], v[5]});
    }
  }
  m.fitBounds();
  return m;
}

// A triangle with unit legs along x and y from the point, on surface number.
void addMarker(Mesh3db& m, int32_t number, float x, float y, float z) {
  const int32_t a = m.addVertex(x, y, z);
  const int32_t b = m.addVertex(x + 1, y, z);
  const int32_t c = m.addVertex(x, y + 1, z);
  m.addFace(uint32_t(number), {a, b, c});
}

// One CRLF line per member: the mesh, then a space and its scale when given.
std::string writeLst(const std::vector<LstMember>& members) {
  std::string out;
  for (const LstMember& m : members) {
    out += m.mesh;
    if (!m.scale.empty()) out += " " + m.scale;
    out += "\r\n";
  }
  return out;
}

// The header count is announced when 0 or more, else the frame count; each frame is six %g values.
std::string writeDat(const std::vector<DatFrame>& frames, int64_t announced) {
  std::string out = "Frames: " + std::to_string(announced >= 0 ? announced : int64_t(frames.size())) +
                    "\r\n";
  char line[256];
  for (const DatFrame& f : frames) {
    std::snprintf(line, sizeof line, "%g %g %g %g %g %g\r\n", double(f.t[0]), double(f.t[1]),
                  double(f.t[2]), double(f.t[3]), double(f.t[4]), double(f.t[5]));
    out += line;
  }
  return out;
}

namespace {
constexpr double kTurn = 2.0 * std::numbers::pi;

// A .dat angle: a 1024th of a turn (the loader scales by 4).
float datAngle(double radians) {
  return float(std::lround(radians * 1024.0 / kTurn));
}

// Slots of a part set.
enum : int32_t { kHead, kBody, kUpperR, kLowerR, kFootR, kUpperL, kLowerL, kFootL };

// The walk: upper legs swing half a cycle apart, knees bend on the forward
// swing, feet stay level with the ground; the body bobs twice a cycle and
// the head nods a little with it. The rotation each member holds is its own
// (a member turns about its joint, not with its parent), so a lower leg
// carries the upper leg's swing plus the knee.
DatFrame walkFrame(int32_t slot, int32_t f, int32_t frames) {
  // Slots from kUpperL on run half a turn behind. The knee bends only while cos(phase) > 0, since
  // sin(phase + pi/2) equals it; at frame 0 the right upper leg is at 0 and the right lower leg at
  // -0.22 rad, written as -36.
  const double phase = kTurn * f / frames + ((slot >= kUpperL) ? std::numbers::pi : 0.0);
  const double swing = 0.16 * std::sin(phase);
  const double knee = 0.22 * std::max(0.0, std::sin(phase + std::numbers::pi / 2));
  DatFrame out;
  switch (slot) {
    case kHead:
      // The head's element 5 swings twice per cycle by at most 0.02 rad, which rounds to within
      // ±3.
      out.t[5] = datAngle(0.02 * std::sin(2 * kTurn * f / frames));
      break;
    case kBody:
      // Frame 0 is the base; the bob is measured from it.
      out.t[2] = float(2.0 * std::fabs(std::sin(kTurn * f / frames)));
      break;
    case kUpperR:
    case kUpperL:
      out.t[5] = datAngle(swing);
      break;
    case kLowerR:
    case kLowerL:
      out.t[5] = datAngle(swing - knee);
      break;
    default:
      out.t[5] = 0.0f;
      break;
  }
  return out;
}

// The stance: the pod sinks into its knees over the frames and leans its
// head forward, ready to aim.
DatFrame stanceFrame(int32_t slot, int32_t f, int32_t frames) {
  // The bend rises linearly from 0 at frame 0 to 0.05 rad at the last: with 16 frames, frame 15
  // gives upper legs 8, lower legs -8, head 2 and body element 2 of -4.
  const double bend = 0.05 * f / (frames - 1);
  DatFrame out;
  switch (slot) {
    case kHead:
      out.t[5] = datAngle(0.3 * bend);
      break;
    case kBody:
      out.t[2] = float(-4.0 * f / (frames - 1));
      break;
    case kUpperR:
    case kUpperL:
      out.t[5] = datAngle(bend);
      break;
    case kLowerR:
    case kLowerL:
      out.t[5] = datAngle(-bend);
      break;
    default:
      break;
  }
  return out;
}

// Four sets of eight part names, each row in the slot enum's order.
const char* const kPodPartNames[4][8] = {
    {"pod", "body", "leg_upper_right", "leg_lower_right", "foot_right", "leg_upper_left",
     "leg_lower_left", "foot_left"},
    {"s_pod", "s_body", "s_leg_upper_right", "s_leg_lower_right", "s_foot_right",
     "s_leg_upper_left", "s_leg_lower_left", "s_foot_left"},
    {"hwhead", "hwbody", "hwuplegr", "hwlowlegr", "hwfootr", "hwuplegl", "hwlowlegl", "hwfootl"},
    {"hshead", "hsbody", "hsuplegr", "hslowlegr", "hsfootr", "hsuplegl", "hslowlegl", "hsfootl"}};
}  // namespace

// Sets 0 and 2 walk and sets 1 and 3 stand, with 31, 16, 46 and 24 frames; an out-of-range set or
// slot gives no frames.
std::vector<DatFrame> podPartFrames(int32_t set, int32_t slot) {
  static constexpr int32_t kFrames[4] = {31, 16, 46, 24};
  std::vector<DatFrame> out;
  if (set < 0 || set > 3 || slot < 0 || slot > 7) return out;
  const bool walk = set == 0 || set == 2;
  for (int32_t f = 0; f < kFrames[set]; ++f)
    out.push_back(walk ? walkFrame(slot, f, kFrames[set]) : stanceFrame(slot, f, kFrames[set]));
  return out;
}

// 32 files, one per set and slot, named after the part with ".dat".
std::vector<std::pair<std::string, std::string>> podPartFiles() {
  std::vector<std::pair<std::string, std::string>> out;
  for (int32_t set = 0; set < 4; ++set)
    for (int32_t slot = 0; slot < 8; ++slot)
      out.emplace_back(std::string(kPodPartNames[set][slot]) + ".dat",
                       writeDat(podPartFrames(set, slot)));
  return out;
}

PodPoses plainJumpPoses() {
  PodPoses p;
  // Crouch (0..11), push off (12..32), in the air (33), land (33..47) and
  // stand up again (48..59); leg angles in sixths of the pose's unit.
  constexpr int32_t kJumpFrames = 60;
  for (auto& l : p.leg) l.assign(kJumpFrames, 0.0f);
  p.height.assign(kJumpFrames, 0.0f);
  // At frame 6 crouch is 0.5, so upper leg -10, lower leg 10 and height -2; frame 33 starts from 0
  // again, frame 59 ends at 1/12, and the foot angle stays 0 throughout.
  for (int32_t f = 0; f < kJumpFrames; ++f) {
    double crouch = 0;
    if (f < 12)
      crouch = f / 12.0;
    else if (f < 33)
      crouch = 1.0 - (f - 12) / 21.0;
    else if (f < 48)
      crouch = (f - 33) / 15.0;
    else
      crouch = 1.0 - (f - 48) / 12.0;
    p.leg[0][size_t(f)] = float(-20.0 * crouch);
    p.leg[1][size_t(f)] = float(20.0 * crouch);
    p.leg[2][size_t(f)] = 0.0f;
    p.height[size_t(f)] = float(-4.0 * crouch);
  }
  return p;
}

// The frame count is the height list's size; a shorter leg list writes 0 for the frames it lacks,
// and %.9g keeps enough digits to read each float back exactly.
std::string writePodPoses(const PodPoses& poses) {
  std::string out = "# Pod jump: the upper leg, lower leg and foot angle and the body height\r\n"
                    "# of each frame.\r\n";
  out += "Jump: " + std::to_string(poses.height.size()) + "\r\n";
  char line[160];
  for (size_t f = 0; f < poses.height.size(); ++f) {
    // Adding 0 writes a negative zero as 0.
    auto at = [&](const std::vector<float>& v) { return f < v.size() ? double(v[f]) + 0.0 : 0.0; };
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g\r\n", at(poses.leg[0]), at(poses.leg[1]),
                  at(poses.leg[2]), at(poses.height));
    out += line;
  }
  return out;
}

}  // namespace asset_writers
