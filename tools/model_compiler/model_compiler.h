// The mesh compiler: .ASE scenes in, .3DB meshes, glow files and texture
// databases out. An offline path (tools/asecompile); the client itself only
// reads .3DB files, through Model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/render/obj3d/model.h"

// One geometry object of an imported scene, in the .3DB record layouts.
struct ModelImportObject {
  std::string name;
  std::vector<ModelFace> faces;
  std::vector<ModelVec> vertices;
  std::vector<float> uvs;
  std::vector<ModelColour> colours;
};

// A light of an imported scene whose name begins "GLOWBULB".
struct ModelGlow {
  std::string name;
  float x = 0, y = 0, z = 0;
  float red = 0, green = 0, blue = 0;
  float intensity = 0;
};

inline constexpr int32_t kModelMaxObjects = 5000;
inline constexpr int32_t kModelMaxNames = 1000;
inline constexpr int32_t kModelMaxNormals = 40000;

// A material name may end in "@N": its faces get polygon number N (200 or
// more) in place of 200 + the material's index, and the texture is the
// name before the "@". A city's buildings are numbered this way (1000 + the
// building). 0 when the name gives no number.
int32_t MaterialOwnNumber(std::string_view name);
std::string MaterialTexture(std::string_view name);

// A model record filled by compiling a scene, with what the compile met on
// the way.
class ModelCompiler : public Model {
 public:
  // importScale: the scale the client loads the compiled mesh at (1.5 for a
  // city); the glow file's positions are given at it, as the glows are
  // placed in the world without scaling.
  explicit ModelCompiler(float importScale = 1.0f) : Model(importScale) {}
  // Reads name + ".ASE" from the working directory and compiles it (the
  // glow file name + ".glo" is written when lights were found). size 0
  // keeps the scene's own scale; centreOnTop puts y = 0 at the top. With a
  // filter only the object of that name is taken. Returns the object count.
  int32_t ImportASE(const char* name, int32_t flag, float size, bool centreOnTop,
                    const char* objectFilter);
  // The same over text already in memory (no glow file is written).
  int32_t ImportASEText(std::string_view text, float size, bool centreOnTop,
                        const char* objectFilter, const char* glowName);
  // Writes name + ".3DB", whole or not at all; false when there is nothing
  // to write or the file cannot be written.
  bool Write3DB(const char* name) const;
  std::vector<uint8_t> Encode3DB() const;
  // The index of a material in the texture list (images name + ".GIF" in
  // the working directory); -1 when it has no image.
  int32_t AddMaterialTexture(const char* name);
  // Writes the material pictures as a texture database, whole or not at all.
  bool WriteTextureDb(const char* fileName);
  // When set, the next compile takes the centre and scale of the last one.
  static void SetReuseScale(bool on);

  std::vector<ModelImportObject> objects;
  std::vector<ModelGlow> glows;
  std::vector<std::string> materialTextures;
  int32_t rejectedFaces = 0;
  int32_t duplicateFaces = 0;
  int32_t consolidated = 0;
  // Lines of the .ASE text that were refused (bad counts or indices).
  int32_t badLines = 0;
};
