// Writers of the client's 3D asset files, written from the format
// descriptions: texture databases (.TX3), meshes (.3DB), hierarchy lists
// (.LST), keyframe part files (.dat) and the pods' pose file. Fixtures for tests, fuzz seeds and
// the sample world's models and textures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/image_writers/image_writers.h"

namespace asset_writers {

using Bytes = std::vector<uint8_t>;

// ---- .TX3 ----
enum class ImageFormat : uint32_t { Gif = 1, Pcx = 2, Lbm = 3, Jpg = 4 };

struct Tx3Texture {
  std::string name;    // up to 16 characters (16 fill the field unterminated)
  std::string linked;  // detail texture, or empty
  uint8_t flags = 0;
  float value = 0.0f;
  image_writers::Picture picture;
  ImageFormat format = ImageFormat::Pcx;
  // The record's width and height; the picture's when negative.
  int32_t recordWidth = -1, recordHeight = -1;
  // Bytes stored as the image instead of an encoded picture (broken files).
  bool rawImage = false;
  Bytes raw;
};

// version 103 unless told; count, when not negative, overrides the header's.
Bytes writeTx3(const std::vector<Tx3Texture>& textures, uint32_t version = 103,
               int64_t count = -1);

// A picture of a size filled by a pattern of the seed (a few colours on a
// ramp palette), for fixtures.
image_writers::Picture patternPicture(int32_t width, int32_t height, uint32_t seed);

// ---- .3DB ----
struct Face3db {
  uint32_t surface = 0;  // polygon number | flag bits << 24
  uint32_t mark = 0;
  int32_t vertex[4] = {0, 0, 0, -1};
  int32_t uv[4] = {};
  int32_t colour[4] = {};
  int32_t normal = 0;
  float distance = 0;
};
struct Colour3db {
  int32_t a = 0, r = 255, g = 255, b = 255;
};
struct Mesh3db {
  uint32_t version = 102;
  float bounds[6] = {};  // min x, max x, min y, max y, min z, max z
  std::vector<std::string> names;
  std::vector<Face3db> faces;
  std::vector<float> vertices;  // x, y, z
  std::vector<float> uvs;       // u, v
  std::vector<Colour3db> colours;
  std::vector<float> normals;   // x, y, z
  // When not negative, written instead of the true corner total.
  int64_t cornerTotalOverride = -1;

  int32_t addVertex(float x, float y, float z);
  int32_t addNormal(float x, float y, float z);
  // A face over 3 or 4 vertices (texture coordinates (0,0), (1,0), (1,1),
  // (0,1) and colour 0 are added when the mesh has none yet), its normal
  // from the corners.
  void addFace(uint32_t surface, std::initializer_list<int32_t> corners);
  // The bounds from the vertices.
  void fitBounds();
};
Bytes write3db(const Mesh3db& mesh);

// An axis-aligned box of six quads, every face carrying polygon number
// material (1-based into names).
Mesh3db boxMesh(float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                uint32_t material, std::vector<std::string> names);
// A city of blocks x blocks buildings (boxes of six quads numbered number
// and of a few heights) on a grid of the spacing.
Mesh3db blockCity(int32_t blocks, float spacing, uint32_t number);
// Adds a small triangle numbered number (a marker) with its first corner at
// (x, y, z).
void addMarker(Mesh3db& mesh, int32_t number, float x, float y, float z);

// ---- .LST and .dat ----
struct LstMember {
  std::string mesh;
  std::string scale;  // empty: none
};
std::string writeLst(const std::vector<LstMember>& members);

struct DatFrame {
  float t[6] = {};
};
// "Frames: N" (N = frames.size() unless announced is given) and the lines.
std::string writeDat(const std::vector<DatFrame>& frames, int64_t announced = -1);

// ---- the pods' part sets and jump table ----
// The frames of part slot 0..7 of part set 0..3: the light walk (31 frames),
// the light stance (16), the heavy walk (46) and the heavy stance (24).
std::vector<DatFrame> podPartFrames(int32_t set, int32_t slot);
// The 32 part files of the four sets: file name and text.
std::vector<std::pair<std::string, std::string>> podPartFiles();

struct PodPoses {
  // Upper leg, lower leg and foot angle and the body height by jump frame.
  std::vector<float> leg[3];
  std::vector<float> height;
};
// A 60-frame jump: crouch, push off, in the air, land, stand up.
PodPoses plainJumpPoses();
std::string writePodPoses(const PodPoses& poses);

}  // namespace asset_writers
