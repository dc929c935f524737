/*
 * Reads a text .ASE scene line by line into per-object vertex, face, texture-coordinate and colour
 * lists plus glow lights, then merges all objects into one mesh whose vertices, UVs, colours and
 * normals are shared by exact bit value. The merged mesh is centred and scaled, optionally with
 * the centre and scale of an earlier import kept in process-wide state. It then gets face planes,
 * and pairs of triangles that share an edge, plane, material and corner attributes become convex
 * quads. Encode3DB lays the mesh out as little-endian 32-bit fields headed by a texture-name list
 * indexed by polygon number. WriteTextureDb packs the listed GIF files into a TX3 database. A
 * material name may end in "@number" to choose its own polygon number.
 */
#include "tools/model_compiler/model_compiler.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/tx3_file.h"
#include "client/render/vec3.h"
#include "client/util/token_file.h"
#include "platform/os/file.h"

namespace {

// Polygon numbers start here; MaterialOwnNumber treats anything lower as a marker.
constexpr int64_t kFirstFaceNumber = 200;

// The polygon number each material's faces get when its name gives none:
// 200 + its place in the list while that number is free, then the next
// numbers up that the client reads as a plain face (no translucent,
// skinned or otherwise flagged number) and that no material of the scene
// takes as its own. Every material keeps a number, so its name has an
// entry in the written list.
std::vector<int32_t> generatedFaceNumbers(const std::vector<std::string>& names) {
  // Own numbers are collected first so that no generated number lands on one.
  std::vector<int32_t> own;
  for (const std::string& n : names)
    if (const int32_t o = MaterialOwnNumber(n); o != 0) own.push_back(o);
  std::vector<int32_t> numbers;
  numbers.reserve(names.size());
  int32_t next = static_cast<int32_t>(kFirstFaceNumber);
  for (size_t i = 0; i < names.size(); ++i) {
    // Steps past any number whose surface flags are non-zero or that a material claims. With names
    // {"A", "B@200"}, 200 is claimed, so A gets 201 if its flags are zero, and B's generated
    // number is searched from 202.
    while (Mesh::SurfaceFlags(0, next) != 0 ||
           std::find(own.begin(), own.end(), next) != own.end())
      ++next;
    numbers.push_back(next++);
  }
  return numbers;
}
// Per-object counts beyond this are refused as a bad line.
constexpr int64_t kMaxDeclared = 1000000;
// Every vertex, face, texture coordinate and colour a scene declares is
// given by a line of its own, and no such line is shorter than this: the
// counts of all objects together may not declare more than the text holds.
constexpr int64_t kBytesPerDeclared = 8;

// Centre and scale of the first mesh compiled with them unset; once have is true and on is set,
// later imports reuse them instead of measuring their own bounds. Being a global, it carries over
// between ModelCompiler instances.
struct ReuseScale {
  bool on = false;
  bool have = false;
  float centre[3] = {};
  float scale = 1.0f;
  float factor = 1.0f;
};
ReuseScale gReuse;

// Strips surrounding quotes, or only a leading one when the token is not closed; a null token
// gives an empty string.
std::string unquote(const char* token) {
  std::string s = token != nullptr ? token : "";
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  if (!s.empty() && s.front() == '"') return s.substr(1);
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Accepts a leading number and ignores what follows, so "12:" reads as 12; strtoll saturates
// values out of range instead of failing, and errno is not checked.
bool parseInt(const char* token, int64_t& out) {
  if (token == nullptr || *token == '\0') return false;
  char* end = nullptr;
  const long long v = std::strtoll(token, &end, 10);
  if (end == token) return false;
  out = v;
  return true;
}

// Also refuses infinities and NaN, including values that overflow float.
bool parseFloat(const char* token, float& out) {
  if (token == nullptr || *token == '\0') return false;
  char* end = nullptr;
  const float v = std::strtof(token, &end);
  if (end == token || !std::isfinite(v)) return false;
  out = v;
  return true;
}

uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Keys on raw bit patterns, so equal positions merge only when their bits match exactly, with no
// tolerance.
struct VecKey {
  uint32_t x, y, z;
  bool operator==(const VecKey&) const = default;
};
struct VecHash {
  size_t operator()(const VecKey& k) const {
    return (size_t(k.x) * 0x9E3779B97F4A7C15ull) ^ (size_t(k.y) * 0xC2B2AE3D27D4EB4Full) ^
           (size_t(k.z) * 0x165667B19E3779F9ull);
  }
};
// Adding +0.0f turns -0.0 into +0.0 under the default rounding, so both keys match.
VecKey keyOf(const ModelVec& v) {
  // -0.0 and 0.0 are one position.
  return {bitsOf(v.x + 0.0f), bitsOf(v.y + 0.0f), bitsOf(v.z + 0.0f)};
}

// The .ASE reader's state over one scene.
class AseReader {
 public:
  // Each declared item must be backed by at least 8 bytes of text: an 80,000-byte scene may
  // declare at most 10,000 items across all objects.
  AseReader(ModelCompiler& model, const char* filter, size_t textBytes)
      : model_(model),
        filter_(filter ? filter : ""),
        budget_(static_cast<int64_t>(textBytes) / kBytesPerDeclared) {}

  // A scene whose counts ask for more than its text can hold is refused
  // whole, at the line that went past.
  bool refused() const { return refused_; }

  // Gives each face read the polygon number of its material, from the
  // final list of materials, as the written name list counts them: a
  // material named later may take as its own a number that the names
  // before it would have given to another.
  void numberFaces() {
    // Uses the final name list, the same one Encode3DB numbers, so faces and the written list
    // agree.
    const std::vector<int32_t> generated = generatedFaceNumbers(model_.names);
    for (const FaceMaterial& fm : faceMaterials_) {
      std::vector<ModelFace>& faces = model_.objects[static_cast<size_t>(fm.object)].faces;
      // A later NUMFACES line can shrink the list; records past its end are dropped.
      if (fm.face >= faces.size()) continue;  // its object declared fewer faces since
      ModelFace& f = faces[fm.face];
      // Reached only when the list of names is empty, since meshLine replaces any other
      // out-of-range material with 0.
      if (fm.material >= model_.names.size()) {
        f.surface = static_cast<uint32_t>(kFirstFaceNumber);
        continue;
      }
      const int32_t own = MaterialOwnNumber(model_.names[fm.material]);
      f.surface = static_cast<uint32_t>(own != 0 ? own : generated[fm.material]);
    }
    faceMaterials_.clear();
  }

  // Header keys switch state (a new object, a light block, a material list); any other key goes to
  // lightLine inside a light block, or to meshLine only while a kept object is current.
  void line(TokenFile& file, int n, int lineNumber) {
    lineNumber_ = lineNumber;
    const char* key = file.Token(0);
    auto bad = [&](const char* why) {
      std::printf("Line %d: %s; skipped.\n", lineNumber, why);
      ++model_.badLines;
    };
    auto tok = [&](int i) { return file.Token(i); };
    if (strcasecmp(key, "*GEOMOBJECT") == 0) {
      headerSeen_ = false;
      inLight_ = false;
      current_ = -1;
    } else if (strcasecmp(key, "*LIGHTOBJECT") == 0) {
      inLight_ = true;
      headerSeenLight_ = false;
      lightWanted_ = false;
      light_ = ModelGlow{};
      current_ = -1;
    } else if (strcasecmp(key, "*NUMSUBMTLS") == 0) {
      // Opens a run in which each MATERIAL_NAME adds a name; the next NODE_NAME closes it, so
      // material names outside such a run are ignored.
      inSubMaterials_ = true;
    } else if (strcasecmp(key, "*MATERIAL_NAME") == 0) {
      if (!inSubMaterials_) return;
      if (static_cast<int32_t>(model_.names.size()) >= kModelMaxNames) {
        bad("too many material names");
        return;
      }
      // A missing token gives "nil" and an empty quoted name gives "INVALID".
      std::string name = n > 1 ? unquote(tok(1)) : "nil";
      if (n > 1 && name.empty()) name = "INVALID";
      model_.names.push_back(name);
      std::printf("Assigned material '%s'\n", name.c_str());
    } else if (strcasecmp(key, "*NODE_NAME") == 0) {
      inSubMaterials_ = false;
      const std::string name = n > 1 ? unquote(tok(1)) : "";
      if (inLight_) {
        // Only the first NODE_NAME of a light block counts.
        if (headerSeenLight_) return;
        headerSeenLight_ = true;
        // Only lights whose names start with GLOWBULB, in any case, are kept.
        if (upper(name).rfind("GLOWBULB", 0) != 0) {
          std::printf("Skipping light %s\n", name.c_str());
          lightWanted_ = false;
        } else {
          lightWanted_ = true;
          light_.name = name;
        }
        return;
      }
      // Only the first NODE_NAME after GEOMOBJECT names the object; later ones are ignored.
      if (headerSeen_) return;
      headerSeen_ = true;
      std::printf("Processing new object %s\n", name.c_str());
      // With a filter, only the object of exactly that name (any case) is read; without one, names
      // starting with ZZ are skipped.
      if (!filter_.empty()) {
        if (strcasecmp(filter_.c_str(), name.c_str()) != 0) {
          current_ = -1;
          return;
        }
      } else if (upper(name).rfind("ZZ", 0) == 0) {
        std::printf("Skipping canopy object %s\n", name.c_str());
        current_ = -1;
        return;
      }
      // An object left with no faces and no vertices by the previous header is renamed and reused
      // rather than adding another entry.
      if (!model_.objects.empty() && model_.objects.back().faces.empty() &&
          model_.objects.back().vertices.empty()) {
        model_.objects.back().name = name;
      } else {
        if (static_cast<int32_t>(model_.objects.size()) >= kModelMaxObjects) {
          bad("too many objects");
          current_ = -1;
          return;
        }
        model_.objects.push_back(ModelImportObject{name, {}, {}, {}, {}});
      }
      current_ = static_cast<int32_t>(model_.objects.size()) - 1;
    } else if (inLight_) {
      lightLine(file, n, key, bad);
    } else if (current_ >= 0) {
      meshLine(file, n, key, bad);
    }
  }

 private:
  template <typename Bad>
  void lightLine(TokenFile& file, int n, const char* key, Bad& bad) {
    float a, b, c;
    auto three = [&]() {
      return n >= 4 && parseFloat(file.Token(1), a) && parseFloat(file.Token(2), b) &&
             parseFloat(file.Token(3), c);
    };
    // The scene's axes are remapped as (x, y, z) to (x, -z, y), the same as for vertices: (1, 2,
    // 3) becomes (1, -3, 2).
    if (strcasecmp(key, "*TM_POS") == 0) {
      if (!three()) return bad("light position needs three numbers");
      light_.x = a;
      light_.y = -c;
      light_.z = b;
    } else if (strcasecmp(key, "*LIGHT_COLOR") == 0) {
      if (!three()) return bad("light colour needs three numbers");
      light_.red = a;
      light_.green = b;
      light_.blue = c;
    } else if (strcasecmp(key, "*LIGHT_INTENS") == 0) {
      if (n < 2 || !parseFloat(file.Token(1), a)) return bad("light intensity needs a number");
      light_.intensity = a;
    } else if (strcasecmp(key, "*LIGHT_RAYBIAS") == 0) {
      // RAYBIAS closes the light block, and the light is stored only here, so a block without it
      // adds nothing.
      inLight_ = false;
      if (!lightWanted_) return;
      model_.glows.push_back(light_);
      std::printf("Found light!! %s pos(%f,%f,%f) color(%f,%f,%f) (%f) %f\n", light_.name.c_str(),
                  light_.x, light_.y, light_.z, light_.red, light_.green, light_.blue,
                  light_.intensity, 0.0);
    }
  }

  template <typename Bad>
  void meshLine(TokenFile& file, int n, const char* key, Bad& bad) {
    ModelImportObject& o = model_.objects[static_cast<size_t>(current_)];
    int64_t count = 0;
    // The new total removes this list's earlier count before adding the new one, so a repeated
    // count is not charged twice. With a budget of 100, 90 already declared and an empty list, a
    // count of 30 gives 120 and refuses the scene; refused_ then stops the read loop.
    auto declared = [&](auto& list, size_t per) {
      if (n < 2 || !parseInt(file.Token(1), count) || count < 0 || count > kMaxDeclared)
        return bad("count out of range");
      // per is 2 for texture coordinates, which are held as u, v pairs, so size / per is the item
      // count.
      const int64_t total = declared_ - static_cast<int64_t>(list.size() / per) + count;
      if (total > budget_) {
        std::printf(
            "Line %d: the counts declare %lld items, more than the scene's text holds; "
            "scene refused.\n",
            lineNumber_, static_cast<long long>(total));
        ++model_.badLines;
        refused_ = true;
        return;
      }
      declared_ = total;
      // assign clears the list, so items read before this count are lost.
      list.assign(static_cast<size_t>(count) * per, {});
    };
    auto index = [&](size_t size, int64_t& i) {
      return n >= 2 && parseInt(file.Token(1), i) && i >= 0 && static_cast<uint64_t>(i) < size;
    };
    int64_t i = 0;
    if (strcasecmp(key, "*MESH_NUMVERTEX") == 0) {
      declared(o.vertices, 1);
    } else if (strcasecmp(key, "*MESH_NUMFACES") == 0) {
      declared(o.faces, 1);
      // -1 marks every slot unset; vertex[3] = -1 marks the face as a triangle.
      for (ModelFace& f : o.faces) {
        f.vertex[3] = -1;
        f.uv[3] = f.colour[3] = -1;
        std::fill(f.uv, f.uv + 3, -1);
        std::fill(f.colour, f.colour + 3, -1);
      }
    } else if (strcasecmp(key, "*MESH_NUMTVERTEX") == 0) {
      declared(o.uvs, 2);
    } else if (strcasecmp(key, "*MESH_NUMCVERTEX") == 0) {
      declared(o.colours, 1);
    } else if (strcasecmp(key, "*MESH_NUMTVFACES") == 0) {
      // The texture faces are the faces: nothing of their own to hold.
    } else if (strcasecmp(key, "*MESH_VERTEX") == 0) {
      float x, y, z;
      if (!index(o.vertices.size(), i)) return bad("vertex index out of range");
      if (n < 5 || !parseFloat(file.Token(2), x) || !parseFloat(file.Token(3), y) ||
          !parseFloat(file.Token(4), z))
        return bad("vertex needs three numbers");
      o.vertices[static_cast<size_t>(i)] = {x, -z, y};
    } else if (strcasecmp(key, "*MESH_FACE") == 0) {
      int64_t a, b, c;
      // Takes tokens 3, 5 and 7 as the corners, skipping the label token before each.
      if (n < 2) return bad("face without its number");
      // "12:" reads as 12.
      if (!parseInt(file.Token(1), i) || i < 0 || static_cast<uint64_t>(i) >= o.faces.size())
        return bad("face index out of range");
      if (n < 8 || !parseInt(file.Token(3), a) || !parseInt(file.Token(5), b) ||
          !parseInt(file.Token(7), c))
        return bad("face needs three corners");
      const int64_t vc = static_cast<int64_t>(o.vertices.size());
      if (a < 0 || b < 0 || c < 0 || a >= vc || b >= vc || c >= vc)
        return bad("face corner out of range");
      int64_t material = 0;
      // MESH_MTLID is searched after the corners; when absent the face takes material 0.
      for (int t = 8; t + 1 < n; ++t) {
        if (strcasecmp(file.Token(t), "*MESH_MTLID") == 0) {
          parseInt(file.Token(t + 1), material);
          break;
        }
      }
      const int64_t names = static_cast<int64_t>(model_.names.size());
      // Any out-of-range id becomes 0, including every id when no names were read.
      if (material < 0 || material >= names) {
        std::printf("Encountered bogus material number: %lld\n", static_cast<long long>(material));
        std::printf("Replacing with zero.\n");
        material = 0;
      }
      // With no names, material 0 is not below the count, so the texture check is skipped.
      if (material < names) {
        const std::string texture = MaterialTexture(model_.names[static_cast<size_t>(material)]);
        if (texture == "INVALID") std::printf("Referenced bogus texture.\n");
        if (strcasecmp(texture.c_str(), "NIL") == 0) std::printf("Referenced null texture.\n");
      }
      ModelFace& f = o.faces[static_cast<size_t>(i)];
      // Corners are stored as c, b, a, reversing the winding; TFACE and CFACE reverse theirs the
      // same way, so each slot keeps its matching corner.
      f.vertex[0] = static_cast<int32_t>(c);
      f.vertex[1] = static_cast<int32_t>(b);
      f.vertex[2] = static_cast<int32_t>(a);
      f.vertex[3] = -1;
      // Recorded for numberFaces; a face line repeated for the same index adds a second record,
      // which applies later and so wins.
      faceMaterials_.push_back({current_, static_cast<size_t>(i), static_cast<size_t>(material)});
    } else if (strcasecmp(key, "*MESH_TVERT") == 0) {
      float u, v;
      if (!index(o.uvs.size() / 2, i)) return bad("texture vertex index out of range");
      if (n < 4 || !parseFloat(file.Token(2), u) || !parseFloat(file.Token(3), v))
        return bad("texture vertex needs two numbers");
      o.uvs[static_cast<size_t>(i) * 2] = u;
      o.uvs[static_cast<size_t>(i) * 2 + 1] = v;
    } else if (strcasecmp(key, "*MESH_TFACE") == 0 || strcasecmp(key, "*MESH_CFACE") == 0) {
      const bool uv = strcasecmp(key, "*MESH_TFACE") == 0;
      int64_t a, b, c;
      if (!index(o.faces.size(), i)) return bad("face index out of range");
      if (n < 5 || !parseInt(file.Token(2), a) || !parseInt(file.Token(3), b) ||
          !parseInt(file.Token(4), c))
        return bad("face needs three corners");
      const int64_t size = static_cast<int64_t>(uv ? o.uvs.size() / 2 : o.colours.size());
      if (a < 0 || b < 0 || c < 0 || a >= size || b >= size || c >= size)
        return bad("face corner out of range");
      int32_t* slots =
          uv ? o.faces[static_cast<size_t>(i)].uv : o.faces[static_cast<size_t>(i)].colour;
      slots[0] = static_cast<int32_t>(c);
      slots[1] = static_cast<int32_t>(b);
      slots[2] = static_cast<int32_t>(a);
    } else if (strcasecmp(key, "*MESH_VERTCOL") == 0) {
      float r, g, b;
      if (!index(o.colours.size(), i)) return bad("colour index out of range");
      if (n < 5 || !parseFloat(file.Token(2), r) || !parseFloat(file.Token(3), g) ||
          !parseFloat(file.Token(4), b))
        return bad("colour needs three numbers");
      ModelColour& col = o.colours[static_cast<size_t>(i)];
      // Scales 0..1 to 0..256, clamped to ±1e6 so the int conversion stays defined; packed clamps
      // each channel again to 0..255, so 1.0 stores 256 but packs as 255.
      auto channel = [](float f) {
        return static_cast<int32_t>(std::clamp(f * 256.0f, -1e6f, 1e6f));
      };
      col.a = 0;
      col.r = channel(r);
      col.g = channel(g);
      col.b = channel(b);
      col.packed = (static_cast<uint32_t>(std::clamp(col.r, 0, 255)) << 16) |
                   (static_cast<uint32_t>(std::clamp(col.g, 0, 255)) << 8) |
                   static_cast<uint32_t>(std::clamp(col.b, 0, 255));
    }
  }

  ModelCompiler& model_;
  std::string filter_;
  // Index into model_.objects of the object taking mesh lines; -1 while skipped or refused.
  int32_t current_ = -1;
  bool headerSeen_ = false;
  int64_t budget_ = 0;
  // Running item total over all objects, checked against budget_.
  int64_t declared_ = 0;
  bool refused_ = false;
  int lineNumber_ = 0;
  bool headerSeenLight_ = false;
  bool inSubMaterials_ = false;
  bool inLight_ = false;
  bool lightWanted_ = false;
  ModelGlow light_;
  // The material of every face read, numbered once the scene's whole list
  // of materials is known.
  struct FaceMaterial {
    int32_t object;
    size_t face, material;
  };
  std::vector<FaceMaterial> faceMaterials_;
};

struct Compiled {
  float centre[3];
  float scale;
  float factor;
};

// Returns the index of an equal-bit entry, or appends v and returns its new index.
int32_t findOrAdd(std::unordered_map<VecKey, int32_t, VecHash>& map, std::vector<ModelVec>& list,
                  const ModelVec& v) {
  const auto [it, added] = map.try_emplace(keyOf(v), static_cast<int32_t>(list.size()));
  if (added) list.push_back(v);
  return it->second;
}

// Little-endian, low byte first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 24));
}
void putF(std::vector<uint8_t>& out, float f) {
  put32(out, bitsOf(f));
}

const float* asArray(const ModelVec& v) {
  return &v.x;
}

// Whether the quad a, b, c, d turns the same way at every corner about the
// normal (no corner straight or reflex).
bool convexQuad(const ModelVec* q[4], const ModelVec& normal) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const ModelVec& p = *q[i];
    const ModelVec& r = *q[(i + 1) % 4];
    const ModelVec& s = *q[(i + 2) % 4];
    const float e1[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
    const float e2[3] = {s.x - r.x, s.y - r.y, s.z - r.z};
    const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    const float dot = cross[0] * normal.x + cross[1] * normal.y + cross[2] * normal.z;
    // Turns within 1e-6 of zero count as straight, so nearly flat corners also fail the test.
    const int s2 = dot > 1e-6f ? 1 : (dot < -1e-6f ? -1 : 0);
    if (s2 == 0) return false;
    if (sign == 0) sign = s2;
    if (s2 != sign) return false;
  }
  return true;
}

}  // namespace

void ModelCompiler::SetReuseScale(bool on) {
  gReuse.on = on;
}

int32_t ModelCompiler::ImportASE(const char* name, int32_t, float size, bool centreOnTop,
                                 const char* objectFilter) {
  // Reads NAME.ASE whole; the int argument is unused and the base name is passed on as the glow
  // file name.
  const std::string base = name != nullptr ? name : "";
  platform::File file = platform::File::open(base + ".ASE", "rb");
  std::string text;
  if (file) {
    char chunk[65536];
    for (size_t got; (got = file.read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  } else {
    std::printf("Unable to find file '%s.ASE'\n", base.c_str());
    return 0;
  }
  return ImportASEText(text, size, centreOnTop, objectFilter, base.c_str());
}

int32_t ModelCompiler::ImportASEText(std::string_view text, float size, bool centreOnTop,
                                     const char* objectFilter, const char* glowName) {
  TokenFile file;
  file.OpenMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  AseReader reader(*this, objectFilter, text.size());
  int32_t lineNumber = 0;
  // One line at a time, so that a refused line can name its number.
  for (const char* raw; !reader.refused() && (raw = file.ReadLine()) != nullptr;) {
    ++lineNumber;
    const int n = file.SplitLine(raw);
    if (n <= 0) continue;
    reader.line(file, n, lineNumber);
  }
  file.Close();
  reader.numberFaces();
  // A refused scene drops every object and glow, so the merge below yields an empty mesh; names
  // already read stay.
  if (reader.refused()) {
    objects.clear();
    glows.clear();
  }

  // --- Merge the objects into one mesh ---
  faces.clear();
  vertices.clear();
  uvs.clear();
  colours.clear();
  normals.clear();
  // Counters restart on each import.
  rejectedFaces = duplicateFaces = consolidated = 0;
  std::unordered_map<VecKey, int32_t, VecHash> vertexMap;
  std::unordered_map<VecKey, int32_t, VecHash> uvMap;
  // Colours merge on all four fields, a, r, g and b, not only on packed.
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, int32_t> colourMap;
  std::map<std::array<int32_t, 3>, int32_t> seenFaces;
  std::vector<ModelVec> uvList;
  size_t sourceVertices = 0, sourceUvs = 0, sourceColours = 0, sourceFaces = 0;
  for (const ModelImportObject& o : objects) {
    sourceVertices += o.vertices.size();
    sourceUvs += o.uvs.size() / 2;
    sourceColours += o.colours.size();
    for (const ModelFace& in : o.faces) {
      ++sourceFaces;
      ModelFace f = in;
      bool valid = true;
      for (int k = 0; k < 3; ++k) {
        if (in.vertex[k] < 0 || static_cast<size_t>(in.vertex[k]) >= o.vertices.size())
          valid = false;
      }
      if (!valid) {
        ++rejectedFaces;
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        f.vertex[k] = findOrAdd(vertexMap, vertices, o.vertices[static_cast<size_t>(in.vertex[k])]);
        ModelVec uv{0, 0, 0};
        // A missing or out-of-range texture corner uses (0, 0).
        if (in.uv[k] >= 0 && static_cast<size_t>(in.uv[k]) * 2 + 1 < o.uvs.size())
          uv = {o.uvs[static_cast<size_t>(in.uv[k]) * 2],
                o.uvs[static_cast<size_t>(in.uv[k]) * 2 + 1], 0};
        f.uv[k] = findOrAdd(uvMap, uvList, uv);
        ModelColour c;  // white when the face names none
        if (in.colour[k] >= 0 && static_cast<size_t>(in.colour[k]) < o.colours.size())
          c = o.colours[static_cast<size_t>(in.colour[k])];
        const auto ckey = std::make_tuple(c.a, c.r, c.g, c.b);
        const auto [it, added] = colourMap.try_emplace(ckey, static_cast<int32_t>(colours.size()));
        if (added) colours.push_back(c);
        f.colour[k] = it->second;
      }
      f.vertex[3] = f.uv[3] = f.colour[3] = -1;
      // Distinct source vertices at one position have merged above, so a triangle can collapse
      // here even when its source indices differ.
      if (f.vertex[0] == f.vertex[1] || f.vertex[1] == f.vertex[2] || f.vertex[0] == f.vertex[2]) {
        std::printf("Invalid polygon, contains duplicate vertices. (%zu)\n", faces.size());
        ++rejectedFaces;
        continue;
      }
      // The same corners in the same turn, from any corner.
      std::array<int32_t, 3> key = {f.vertex[0], f.vertex[1], f.vertex[2]};
      // Rotating to the smallest index makes (3, 1, 2) and (1, 2, 3) one key, while the reversed
      // (1, 3, 2) stays distinct.
      std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
      if (!seenFaces.emplace(key, static_cast<int32_t>(faces.size())).second) {
        std::printf("duplicate polygon %zu.\n", faces.size());
        ++duplicateFaces;
        continue;
      }
      faces.push_back(f);
    }
  }
  for (const ModelVec& uv : uvList) {
    uvs.push_back(uv.x);
    uvs.push_back(uv.y);
  }
  // With no vertices, no bounds, scale or glow file are produced.
  if (vertices.empty()) return static_cast<int32_t>(objects.size());

  // --- Centre and scale ---
  float lo[3] = {vertices[0].x, vertices[0].y, vertices[0].z};
  float hi[3] = {lo[0], lo[1], lo[2]};
  for (const ModelVec& v : vertices) {
    const float* p = asArray(v);
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  Compiled c{};
  // Only after an earlier import has filled gReuse; the first import with reuse on still measures
  // and stores its own values.
  if (gReuse.on && gReuse.have) {
    std::printf("Using scale factors and adjustments from previously compiled mesh!\n");
    std::copy(gReuse.centre, gReuse.centre + 3, c.centre);
    c.scale = gReuse.scale;
    c.factor = gReuse.factor;
  } else {
    c.centre[0] = (lo[0] + hi[0]) * 0.5f;
    // centreOnTop puts the highest y at the origin instead of the middle.
    c.centre[1] = centreOnTop ? hi[1] : (lo[1] + hi[1]) * 0.5f;
    c.centre[2] = (lo[2] + hi[2]) * 0.5f;
    const float half = (hi[0] - lo[0]) * 0.5f;
    // Scales half the x extent to size: x from -50 to 150 gives half 100, and size 2 gives scale
    // 0.02 with factor 1. Otherwise k is 0.01 × 3400 = 34.
    if (size != 0.0f && half > 0.0f) {
      c.scale = size / half;
      c.factor = 1.0f;
    } else {
      c.scale = 0.01f;
      c.factor = 3400.0f;
    }
    std::copy(c.centre, c.centre + 3, gReuse.centre);
    gReuse.scale = c.scale;
    gReuse.factor = c.factor;
    gReuse.have = true;
  }
  std::printf("Compiled mesh bounding region is:\n");
  std::printf("<%f,%f,%f> to <%f,%f,%f>\n", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  std::printf("Scale factor is to be %f, osize is %f\n", c.scale, (hi[0] - lo[0]) * 0.5f);
  const float k = c.scale * c.factor;

  // --- Glow file ---
  if (!glows.empty() && glowName != nullptr) {
    std::printf("Feeling the glow...\n");
    std::string text;
    char line[256];
    for (const ModelGlow& g : glows) {
      text += g.name + "\r\n";
      // Glow offsets take the extra factor Scale(), which the vertices below do not.
      const float placed = k * Scale();
      std::snprintf(line, sizeof line, "(%f,%f,%f)\r\n", (g.x - c.centre[0]) * placed,
                    (g.y - c.centre[1]) * placed, (g.z - c.centre[2]) * placed);
      text += line;
      // Colour channels print scaled from 0..1 to 0..256, as the vertex colours are.
      std::snprintf(line, sizeof line, "[%f,%f,%f]\r\n", g.red * 256.0f, g.green * 256.0f,
                    g.blue * 256.0f);
      text += line;
      std::snprintf(line, sizeof line, "%f\r\n", g.intensity);
      text += line;
    }
    const std::string glo = std::string(glowName) + ".glo";
    // A failed glow write is only printed; the import still goes on.
    if (platform::writeFileAtomic(glo, std::string_view(text))) {
      std::printf("Produced glow file %s with %zu glows in it.\n", glo.c_str(), glows.size());
    } else {
      std::printf("Unable to write glow file %s\n", glo.c_str());
    }
  }

  // --- Move, scale, planes and normals ---
  for (ModelVec& v : vertices) {
    v.x = (v.x - c.centre[0]) * k;
    v.y = (v.y - c.centre[1]) * k;
    v.z = (v.z - c.centre[2]) * k;
  }
  std::unordered_map<VecKey, int32_t, VecHash> normalMap;
  for (ModelFace& f : faces) {
    float n[3];
    PlaneFromTriangle(n, asArray(vertices[static_cast<size_t>(f.vertex[0])]),
                      asArray(vertices[static_cast<size_t>(f.vertex[1])]),
                      asArray(vertices[static_cast<size_t>(f.vertex[2])]));
    // A zero plane normal comes from collinear corners; -2 marks the face to be dropped.
    if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) {
      std::printf("Encountered concave face in the source data set.\n");
      f.vertex[3] = -2;
      ++rejectedFaces;
      continue;
    }
    // Once the normal table is full, a face that needs a new normal is dropped; faces matching a
    // stored normal still pass.
    if (static_cast<int32_t>(normals.size()) >= kModelMaxNormals &&
        normalMap.find(keyOf({n[0], n[1], n[2]})) == normalMap.end()) {
      f.vertex[3] = -2;
      ++rejectedFaces;
      continue;
    }
    f.normal = findOrAdd(normalMap, normals, {n[0], n[1], n[2]});
    const ModelVec& p = vertices[static_cast<size_t>(f.vertex[0])];
    // Chosen so that n · p + distance = 0 for every point p on the face's plane.
    f.distance = -(n[0] * p.x + n[1] * p.y + n[2] * p.z);
  }

  // --- Consolidation: triangles that share an edge, a plane and a material
  // and make a convex quad become that quad ---
  std::map<std::pair<int32_t, int32_t>, int32_t> edges;  // directed edge -> face
  auto liveTriangle = [&](const ModelFace& f) { return f.vertex[3] == -1; };
  // A greedy single pass: each live triangle looks for an earlier unjoined triangle holding the
  // reverse of one of its edges, and joins at most one.
  for (size_t i = 0; i < faces.size(); ++i) {
    if (i % 100 == 0)
      std::printf("Performing consolidation pass on %zu of %zu faces.\n", i, faces.size());
    ModelFace& a = faces[i];
    if (!liveTriangle(a)) continue;
    bool joined = false;
    for (int e = 0; e < 3 && !joined; ++e) {
      const int32_t p = a.vertex[e], q = a.vertex[(e + 1) % 3];
      // A neighbour with the same winding holds the shared edge the other way round.
      const auto found = edges.find({q, p});
      if (found == edges.end()) continue;
      ModelFace& b = faces[static_cast<size_t>(found->second)];
      if (!liveTriangle(b) || b.surface != a.surface || b.normal != a.normal) continue;
      // b runs q -> p -> d.
      int bq = 0;
      while (bq < 3 && b.vertex[bq] != q) ++bq;
      if (bq == 3 || b.vertex[(bq + 1) % 3] != p) {
        std::printf("Invalid combination!?\n");
        continue;
      }
      const int bd = (bq + 2) % 3;
      const int ap = e, aq = (e + 1) % 3, ar = (e + 2) % 3;
      // The shared corners must carry the same texture coordinates and
      // colours in both.
      if (b.uv[bq] != a.uv[aq] || b.uv[(bq + 1) % 3] != a.uv[ap] || b.colour[bq] != a.colour[aq] ||
          b.colour[(bq + 1) % 3] != a.colour[ap])
        continue;
      // Walks a from q around to p, then adds b's far corner. For a = (0, 1, 2) sharing edge 0-1
      // with b = (1, 0, 3), the quad is (1, 2, 0, 3).
      const int order[4][2] = {{0, aq}, {0, ar}, {0, ap}, {1, bd}};
      const ModelVec* corners[4];
      for (int m = 0; m < 4; ++m) {
        const ModelFace& src = order[m][0] == 0 ? a : b;
        corners[m] = &vertices[static_cast<size_t>(src.vertex[order[m][1]])];
      }
      if (!convexQuad(corners, normals[static_cast<size_t>(a.normal)])) continue;
      // The quad keeps b's surface, normal and distance.
      ModelFace quad = b;
      for (int m = 0; m < 4; ++m) {
        const ModelFace& src = order[m][0] == 0 ? a : b;
        quad.vertex[m] = src.vertex[order[m][1]];
        quad.uv[m] = src.uv[order[m][1]];
        quad.colour[m] = src.colour[order[m][1]];
      }
      // The quad takes the earlier face's place; the later one is left out.
      for (int m = 0; m < 3; ++m) {
        // b's edges leave the map, and the quad's are never added, so no later triangle can join
        // it.
        edges.erase({b.vertex[m], b.vertex[(m + 1) % 3]});
      }
      // b, the earlier face, becomes the quad; a is marked -2 and dropped.
      b = quad;
      a.vertex[3] = -2;
      ++consolidated;
      joined = true;
    }
    if (!joined) {
      // Only triangles left unjoined offer their edges to later faces.
      for (int m = 0; m < 3; ++m)
        edges[{a.vertex[m], a.vertex[(m + 1) % 3]}] = static_cast<int32_t>(i);
    }
  }
  std::printf("%d polygons consolidated.\n", consolidated);
  // Consolidated faces leave the list; rejected ones stay marked for the
  // writer.
  std::vector<ModelFace> kept;
  kept.reserve(faces.size());
  int32_t rejected = 0;
  // Every face marked -2 leaves the list here, whether it was rejected or merged into a quad.
  for (ModelFace& f : faces) {
    if (f.vertex[3] == -2) {
      ++rejected;
      continue;
    }
    kept.push_back(f);
  }
  faces = std::move(kept);
  (void)rejected;

  cornerTotal = 0;
  // The sum of Corners() over the faces kept.
  for (const ModelFace& f : faces) cornerTotal += static_cast<uint32_t>(f.Corners());
  // Bounds of the moved and scaled vertices, in the order x min, x max, y min, y max, z min, z
  // max.
  for (int m = 0; m < 6; ++m) bounds[m] = 0;
  if (!vertices.empty()) {
    bounds[0] = bounds[1] = vertices[0].x;
    bounds[2] = bounds[3] = vertices[0].y;
    bounds[4] = bounds[5] = vertices[0].z;
    for (const ModelVec& v : vertices) {
      bounds[0] = std::min(bounds[0], v.x);
      bounds[1] = std::max(bounds[1], v.x);
      bounds[2] = std::min(bounds[2], v.y);
      bounds[3] = std::max(bounds[3], v.y);
      bounds[4] = std::min(bounds[4], v.z);
      bounds[5] = std::max(bounds[5], v.z);
    }
  }
  std::printf("xmin: %f xmax: %f\n", bounds[0], bounds[1]);
  std::printf("ymin: %f ymax: %f\n", bounds[2], bounds[3]);
  std::printf("zmin: %f zmax: %f\n", bounds[4], bounds[5]);
  std::printf("Started with %zu vertices, ended up with %zu\n", sourceVertices, vertices.size());
  std::printf("Started with %zu tverts, ended up with %zu\n", sourceUvs, uvs.size() / 2);
  std::printf("Started with %zu rgb entries, ended up with %zu\n", sourceColours, colours.size());
  std::printf("Encounted %zu faces, saved %zu (%d duplicates ignored.).\n", sourceFaces,
              faces.size(), duplicateFaces);
  std::printf("%zu uniqe normals.\n", normals.size());
  // Returns the number of objects read, not the number of faces.
  return static_cast<int32_t>(objects.size());
}

// "BRICK@250" gives 250; "BRICK@50", "BRICK@", "BRICK@2x0" and a suffix of more than five
// characters all give 0.
int32_t MaterialOwnNumber(std::string_view name) {
  const size_t at = name.rfind('@');
  if (at == std::string_view::npos || at + 1 >= name.size() || name.size() - at > 6) return 0;
  int32_t n = 0;
  for (const char c : name.substr(at + 1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // Numbers below 200 are markers; a number's name entry is kept below
  // 65536 so the name list stays small.
  return n >= kFirstFaceNumber && n <= 0xFFFF ? n : 0;
}

std::string MaterialTexture(std::string_view name) {
  if (MaterialOwnNumber(name) == 0) return std::string(name);
  // Strips the suffix only when it is a valid number; "BRICK@x" keeps its whole name.
  return std::string(name.substr(0, name.rfind('@')));
}

// Lays out the version, six bound floats, the name list as count, total bytes and NUL-ended
// upper-case names, then six counts, the face records, vertices, texture coordinates, colours and
// normals.
std::vector<uint8_t> ModelCompiler::Encode3DB() const {
  std::vector<uint8_t> out;
  put32(out, k3dbVersion);
  for (float b : bounds) putF(out, b);
  // Entry N of the list names the texture of polygon number N: every
  // material names the entry of its generated number and, with a number of
  // its own, that entry too. Entries 1..199 (the marker numbers) and those
  // no material names stay empty.
  std::vector<std::string> listed;
  auto name = [&listed](size_t number, const std::string& n) {
    // Entry N sits at index N - 1 and the list grows to the highest number named: one material at
    // 200 gives 200 entries, 199 of them empty, each costing one byte in length.
    if (listed.size() < number) listed.resize(number);
    listed[number - 1] = MaterialTexture(n);
  };
  const std::vector<int32_t> generated = generatedFaceNumbers(names);
  for (size_t i = 0; i < names.size(); ++i) name(static_cast<size_t>(generated[i]), names[i]);
  // Own numbers are written after the generated ones, so an own number wins any entry both claim.
  for (const std::string& n : names)
    if (const int32_t own = MaterialOwnNumber(n); own != 0) name(static_cast<size_t>(own), n);
  uint32_t length = 0;
  for (const std::string& n : listed) length += static_cast<uint32_t>(n.size() + 1);
  put32(out, static_cast<uint32_t>(listed.size()));
  put32(out, length);
  for (const std::string& n : listed) {
    const std::string u = upper(n);
    out.insert(out.end(), u.begin(), u.end());
    out.push_back(0);
  }
  uint32_t written = 0, corners = 0;
  for (const ModelFace& f : faces) {
    // Faces marked -2 are neither counted nor written, so the counts match the records that
    // follow.
    if (f.vertex[3] == -2) continue;
    ++written;
    corners += static_cast<uint32_t>(f.Corners());
  }
  put32(out, corners);
  put32(out, written);
  put32(out, static_cast<uint32_t>(vertices.size()));
  put32(out, static_cast<uint32_t>(uvs.size() / 2));
  put32(out, static_cast<uint32_t>(colours.size()));
  put32(out, static_cast<uint32_t>(normals.size()));
  for (const ModelFace& f : faces) {
    if (f.vertex[3] == -2) continue;
    put32(out, f.surface);
    put32(out, f.mark);
    // Four slots each; the unused fourth slot of a triangle, -1, is written as 0xFFFFFFFF.
    for (int32_t v : f.vertex) put32(out, static_cast<uint32_t>(v));
    for (int32_t v : f.uv) put32(out, static_cast<uint32_t>(v));
    for (int32_t v : f.colour) put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(f.normal));
    putF(out, f.distance);
  }
  for (const ModelVec& v : vertices) {
    putF(out, v.x);
    putF(out, v.y);
    putF(out, v.z);
  }
  for (float f : uvs) putF(out, f);
  for (const ModelColour& c : colours) {
    put32(out, static_cast<uint32_t>(c.a));
    put32(out, static_cast<uint32_t>(c.r));
    put32(out, static_cast<uint32_t>(c.g));
    put32(out, static_cast<uint32_t>(c.b));
    put32(out, c.packed);
  }
  for (const ModelVec& v : normals) {
    putF(out, v.x);
    putF(out, v.y);
    putF(out, v.z);
  }
  return out;
}

bool ModelCompiler::Write3DB(const char* name) const {
  // A mesh with no faces or no vertices writes nothing and returns false.
  if (faces.empty() || vertices.empty()) return false;
  for (size_t i = 0; i < names.size(); ++i)
    std::printf("Material: %zu = %s\n", i, upper(names[i]).c_str());
  const std::vector<uint8_t> bytes = Encode3DB();
  return platform::writeFileAtomic(std::string(name != nullptr ? name : "") + ".3DB", bytes);
}

int32_t ModelCompiler::AddMaterialTexture(const char* name) {
  const std::string material = name != nullptr ? name : "";
  for (size_t i = 0; i < materialTextures.size(); ++i) {
    if (strcasecmp(materialTextures[i].c_str(), material.c_str()) == 0)
      return static_cast<int32_t>(i);
  }
  if (!platform::File::open(material + ".GIF", "rb")) {
    std::printf("Unable to find material name '%s'\n", material.c_str());
    return -1;
  }
  materialTextures.push_back(material);
  return static_cast<int32_t>(materialTextures.size()) - 1;
}

bool ModelCompiler::WriteTextureDb(const char* fileName) {
  std::vector<uint8_t> out;
  put32(out, kTx3Version);
  put32(out, static_cast<uint32_t>(materialTextures.size()));
  std::vector<Tx3Record> records(materialTextures.size());
  // The header and record table are reserved first and the images appended after them; the records
  // are written last, once every offset is known.
  out.resize(kTx3HeaderSize + kTx3RecordSize * records.size());
  for (size_t i = 0; i < materialTextures.size(); ++i) {
    Tx3Record& r = records[i];
    std::snprintf(r.name, sizeof r.name, "%s", upper(materialTextures[i]).c_str());
    std::printf("%zu) %s\n", i, r.name);
    const std::string image = materialTextures[i] + ".GIF";
    platform::File file = platform::File::open(image, "rb");
    if (!file) {
      std::printf("Unable to find file '%s'\n", image.c_str());
      continue;
    }
    std::vector<uint8_t> gif;
    uint8_t chunk[65536];
    for (size_t got; (got = file.read(chunk, sizeof chunk)) > 0;)
      gif.insert(gif.end(), chunk, chunk + got);
    // A file under 10 bytes cannot hold the size at offsets 6 to 9; its record keeps only its
    // name, with zero offset and size.
    if (gif.size() < 10 || gif.size() > 0x7FFFFFFFu || out.size() > 0x7FFFFFFFu) {
      std::printf("Unable to find file '%s'\n", image.c_str());
      continue;
    }
    // The GIF screen width and height, little-endian at offsets 6 to 9.
    const uint16_t w = static_cast<uint16_t>(gif[6] | gif[7] << 8);
    const uint16_t h = static_cast<uint16_t>(gif[8] | gif[9] << 8);
    // A size other than 16 to 256 in powers of two is only warned about; the image is still
    // stored.
    auto valid = [](uint16_t s) { return s == 16 || s == 32 || s == 64 || s == 128 || s == 256; };
    if (!valid(w)) std::printf("Texture %s has invalid width %d!!!\n", r.name, w);
    if (!valid(h)) std::printf("Texture %s has invalid height %d!!!\n", r.name, h);
    // The offset points at a type word (1), then the byte length, then the GIF bytes.
    r.imageOffset = static_cast<uint32_t>(out.size());
    r.width = w;
    r.height = h;
    put32(out, 1);  // GIF
    put32(out, static_cast<uint32_t>(gif.size()));
    out.insert(out.end(), gif.begin(), gif.end());
  }
  for (size_t i = 0; i < records.size(); ++i) {
    // Fills each record into the slot reserved for it after the header.
    WriteTx3Record(records[i], out.data() + kTx3HeaderSize + kTx3RecordSize * i);
  }
  return platform::writeFileAtomic(fileName != nullptr ? fileName : "", out);
}
