// The import model record: what a .3DB file holds, as read. The mesh
// loader builds its runtime mesh from it; the offline mesh compiler
// (tools/model_compiler) fills one from a scene and writes it out.
//
// .3DB layout (little-endian, no padding): u32 version; 6 f32 bounds (min
// x, max x, min y, max y, min z, max z); from version 102 on, u32 name
// count N, u32 name-block length L and L bytes of N NUL-terminated names;
// u32 corner total, face count F, vertex count V, texture-coordinate count
// T, colour count C, normal count P; F faces of 16 words; V vertices of 3
// f32; T pairs of f32; C colours of 5 words; P normals of 3 f32.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t k3dbVersion = 102;
inline constexpr uint32_t k3dbNamesVersion = 102;
inline constexpr size_t k3dbFaceSize = 64;

struct ModelFace {
  uint32_t surface = 0;  // low 24 bits the polygon number, bits 24-28 flags
  uint32_t mark = 0;
  int32_t vertex[4] = {};  // vertex[3] < 0: a triangle
  int32_t uv[4] = {};
  int32_t colour[4] = {};
  int32_t normal = 0;
  float distance = 0;

  int32_t Corners() const { return vertex[3] < 0 ? 3 : 4; }
};

struct ModelColour {
  int32_t a = 0, r = 255, g = 255, b = 255;
  uint32_t packed = 0xFFFFFF;
};

struct ModelVec {
  float x = 0, y = 0, z = 0;
};

// What Model::Corner answers for one corner of a face.
struct ModelCorner {
  int32_t vertex = 0, uv = 0, colour = 0;
  float u = 0, v = 0;
  uint32_t argb = 0;
};

class Model {
 public:
  explicit Model(float scale = 1.0f) : scale_(scale) {}
  float Scale() const { return scale_; }

  // Reads name + ".3DB" through the resource libraries. False when the model
  // already holds faces or vertices, the file is absent or it is refused
  // (fault() says why).
  bool Read3DB(const char* name);
  // The same over a file's bytes.
  bool Parse3DB(std::span<const uint8_t> bytes);

  const std::string& fault() const { return fault_; }

  // Corner j of face i: indices of a triangle's corner 3 are -1, of a
  // corner above 3 (or a face that does not exist) 0. The colour is red,
  // green and blue + 40, each clamped to 0..255, under the alpha.
  ModelCorner Corner(int32_t face, int32_t corner) const;

  uint32_t version = k3dbVersion;
  float bounds[6] = {};  // min x, max x, min y, max y, min z, max z
  std::vector<std::string> names;
  uint32_t cornerTotal = 0;
  std::vector<ModelFace> faces;
  std::vector<ModelVec> vertices;
  std::vector<float> uvs;  // u, v pairs
  std::vector<ModelColour> colours;
  std::vector<ModelVec> normals;

 private:
  float scale_;
  std::string fault_;
};
