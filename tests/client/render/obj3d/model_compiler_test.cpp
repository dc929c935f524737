/*
 * Tests ModelCompiler, which reads ASE scene text into a Model of vertices, faces and material
 * names and writes 3DB meshes, glow files and texture databases. The fixture runs each test inside
 * a temporary directory, because files are read and written by bare name, and it turns off reuse
 * of a previous scale, a setting shared by all compilers. Most tests compile a scene, check the
 * log captured from stdout and the compiler's fields, then parse the result back through Model and
 * Mesh to check what the client loads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "client/render/obj3d/tx3_file.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/image_writers/image_writers.h"
#include "tools/model_compiler/model_compiler.h"

namespace {

// Two objects and a light: a unit square of two triangles in the scene's
// x-y plane, a canopy the compiler skips, a face with a material past the
// list, a face repeated, and a glow bulb.
constexpr const char* kScene = R"(*MATERIAL_LIST {
  *MATERIAL 0 {
    *MATERIAL_NAME "Multi"
    *NUMSUBMTLS 2
    *SUBMATERIAL 0 {
      *MATERIAL_NAME "brick"
    }
    *SUBMATERIAL 1 {
      *MATERIAL_NAME "road"
    }
  }
}
*GEOMOBJECT {
  *NODE_NAME "square"
  *NODE_TM {
    *NODE_NAME "square"
  }
  *MESH {
    *MESH_NUMVERTEX 4
    *MESH_NUMFACES 4
    *MESH_VERTEX_LIST {
      *MESH_VERTEX 0 0.0 0.0 0.0
      *MESH_VERTEX 1 200.0 0.0 0.0
      *MESH_VERTEX 2 200.0 100.0 0.0
      *MESH_VERTEX 3 0.0 100.0 0.0
      *MESH_VERTEX 9 0.0 0.0 0.0
    }
    *MESH_FACE_LIST {
      *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 1
      *MESH_FACE 1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 1
      *MESH_FACE 2: A: 2 B: 0 C: 1 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 1
      *MESH_FACE 3: A: 0 B: 1 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 7
      *MESH_FACE 4: A: 0 B: 1 C: 3
      *MESH_FACE 1: A: 0 B: 2 C: 99
    }
    *MESH_NUMTVERTEX 4
    *MESH_TVERTLIST {
      *MESH_TVERT 0 0.0 0.0 0.0
      *MESH_TVERT 1 1.0 0.0 0.0
      *MESH_TVERT 2 1.0 1.0 0.0
      *MESH_TVERT 3 0.0 1.0 0.0
    }
    *MESH_TFACELIST {
      *MESH_TFACE 0 0 1 2
      *MESH_TFACE 1 0 2 3
      *MESH_TFACE 7 0 2 3
    }
  }
}
*GEOMOBJECT {
  *NODE_NAME "ZZcanopy"
  *MESH {
    *MESH_NUMVERTEX 3
    *MESH_NUMFACES 1
    *MESH_VERTEX_LIST {
      *MESH_VERTEX 0 0.0 0.0 500.0
      *MESH_VERTEX 1 10.0 0.0 500.0
      *MESH_VERTEX 2 0.0 10.0 500.0
    }
    *MESH_FACE_LIST {
      *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0
    }
  }
}
*LIGHTOBJECT {
  *NODE_NAME "Omni01"
  *LIGHT_RAYBIAS 0.0
}
*LIGHTOBJECT {
  *NODE_NAME "GLOWBULB01"
  *NODE_TM {
    *NODE_NAME "GLOWBULB01"
    *TM_POS 100.0 50.0 20.0
  }
  *LIGHT_COLOR 1.0 0.5 0.25
  *LIGHT_INTENS 2.0
  *LIGHT_RAYBIAS 0.0
}
)";

class ModelCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // Imports and writes use bare names, so the working directory must be the temporary one until
    // TearDown restores the old one.
    std::filesystem::current_path(dir_.path());
    // The reuse setting is shared by every compiler, so each test starts with it off.
    ModelCompiler::SetReuseScale(false);
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  test_support::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(ModelCompilerTest, AccessorEdges) {
  Model m;
  ModelFace tri;
  tri.vertex[0] = 0;
  tri.vertex[1] = 1;
  tri.vertex[2] = 2;
  // A fourth corner of −1 makes the face a triangle.
  tri.vertex[3] = -1;
  tri.colour[0] = 0;
  tri.colour[1] = 1;
  m.faces.push_back(tri);
  m.colours.push_back({0, 230, 10, -50, 0});
  m.colours.push_back({0x12, 215, 216, 300, 0});
  // Corner 3 of a triangle reports vertex and uv −1, while a corner past 3 or a face past the list
  // gives an all-zero corner.
  EXPECT_EQ(m.Corner(0, 3).vertex, -1);
  EXPECT_EQ(m.Corner(0, 3).uv, -1);
  EXPECT_EQ(m.Corner(0, 4).vertex, 0);
  EXPECT_EQ(m.Corner(0, 4).colour, 0);
  EXPECT_EQ(m.Corner(5, 0).vertex, 0);
  // The record's first field becomes the alpha byte, and each channel is raised by 40 and clamped
  // to 0..255. So (230, 10, −50) becomes FF, 32, 00, and (215, 216, 300) becomes all FF under
  // alpha 0x12.
  EXPECT_EQ(m.Corner(0, 0).argb, 0x00FF3200u);
  EXPECT_EQ(m.Corner(0, 1).argb, 0x12FFFFFFu);
}

TEST_F(ModelCompilerTest, MiniSceneCompilesToExactMeshAndGlowFile) {
  dir_.write("mini.ASE", kScene);
  ModelCompiler m;
  testing::internal::CaptureStdout();
  // The test expects 1, with only the square compiled; the canopy and the plain light are skipped.
  EXPECT_EQ(m.ImportASE("mini", 0, 100.0f, false, nullptr), 1);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Assigned material 'brick'\n"), std::string::npos);
  // Only submaterials are assigned, never the multi-material wrapper.
  EXPECT_EQ(log.find("Assigned material 'Multi'"), std::string::npos);
  EXPECT_NE(log.find("Processing new object square\n"), std::string::npos);
  EXPECT_NE(log.find("Skipping canopy object ZZcanopy\n"), std::string::npos);
  EXPECT_NE(log.find("Skipping light Omni01\n"), std::string::npos);
  EXPECT_NE(log.find("Encountered bogus material number: 7\nReplacing with zero.\n"),
            std::string::npos);
  // Face 2 (2, 0, 1) is face 0 (0, 1, 2) turned round, so it is dropped as a duplicate. Faces 0
  // and 1 share the edge from 0 to 2 and merge into one quad.
  EXPECT_NE(log.find("duplicate polygon"), std::string::npos);
  EXPECT_NE(log.find("1 polygons consolidated.\n"), std::string::npos);
  EXPECT_NE(log.find("Found light!! GLOWBULB01"), std::string::npos);
  // The bad lines: vertex 9 of 4, face 4 of 4, a corner 99, a texture face 7.
  EXPECT_EQ(m.badLines, 4);
  EXPECT_NE(log.find("Line 26: vertex index out of range; skipped.\n"), std::string::npos);

  // Both submaterial names are kept, in order.
  ASSERT_EQ(m.names.size(), 2u);
  EXPECT_EQ(m.duplicateFaces, 1);
  EXPECT_EQ(m.consolidated, 1);
  // The square (200 x 100 in x-y) lies in x-z after the axis swap, centred
  // and scaled to 100 units of half width.
  ASSERT_EQ(m.faces.size(), 2u);
  // The quad comes from faces 0 and 1 in material 1, and the triangle is face 3, whose material 7
  // is past the list.
  const ModelFace& quad = m.faces[0];
  EXPECT_EQ(quad.Corners(), 4);
  EXPECT_EQ(quad.surface, 201u);  // 200 + material 1
  EXPECT_EQ(m.faces[1].Corners(), 3);
  EXPECT_EQ(m.faces[1].surface, 200u);  // the bogus material became 0
  EXPECT_EQ(m.cornerTotal, 7u);
  // The square is 200 wide, so a half width of 100 leaves the scale at 1. Its 100 of height then
  // runs −50..50 in z.
  EXPECT_FLOAT_EQ(m.bounds[0], -100.0f);
  EXPECT_FLOAT_EQ(m.bounds[1], 100.0f);
  EXPECT_FLOAT_EQ(m.bounds[2], 0.0f);
  EXPECT_FLOAT_EQ(m.bounds[3], 0.0f);
  EXPECT_FLOAT_EQ(m.bounds[4], -50.0f);
  EXPECT_FLOAT_EQ(m.bounds[5], 50.0f);
  for (const ModelVec& v : m.vertices) EXPECT_EQ(v.y, 0.0f);
  // Scene y became z: scene (200, 100) is (100, 0, 50).
  bool found = false;
  for (const ModelVec& v : m.vertices) found |= v.x == 100.0f && v.z == 50.0f;
  EXPECT_TRUE(found);
  // The single flat square needs only one normal.
  ASSERT_EQ(m.normals.size(), 1u);
  EXPECT_FLOAT_EQ(std::abs(m.normals[0].y), 1.0f);

  // The bulb sits at the square's scene centre (100, 50) and 20 up in scene z, which is written as
  // (0, −20, 0). The colour 1.0, 0.5, 0.25 is written times 256, followed by the intensity, and
  // each line ends in CR LF.
  EXPECT_EQ(test_support::readText(dir_ / "mini.glo"),
            "GLOWBULB01\r\n(0.000000,-20.000000,0.000000)\r\n"
            "[256.000000,128.000000,64.000000]\r\n2.000000\r\n");

  ASSERT_TRUE(m.Write3DB("mini"));
  Model back;
  const std::string bytes = test_support::readText(dir_ / "mini.3DB");
  ASSERT_TRUE(back.Parse3DB(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())))
      << back.fault();
  // Polygon number n takes name n - 1: the materials follow 199 empty
  // entries that stand for the marker numbers.
  ASSERT_EQ(back.names.size(), 201u);
  EXPECT_EQ(back.names[0], "");
  EXPECT_EQ(back.names[199], "BRICK");
  EXPECT_EQ(back.names[200], "ROAD");
  EXPECT_EQ(back.faces.size(), 2u);
  EXPECT_EQ(back.cornerTotal, 7u);
  EXPECT_EQ(back.vertices.size(), m.vertices.size());
  EXPECT_EQ(back.faces[0].vertex[3], m.faces[0].vertex[3]);
  // The parsed file must convert, and number 201 is above the marker range, so the polygon carries
  // no marker flag.
  const auto mesh = Mesh::FromModel(back);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->polygons.size(), 2u);
  EXPECT_EQ(mesh->polygons[0].number, 201);
  EXPECT_EQ(mesh->polygons[0].flags & kPolyMarker, 0u);
}

// A material named "NAME@N" numbers its faces N (a city's building is
// 1000 + its index) and names entry N with its texture; names that only
// look numbered keep the usual 200 + material.
TEST_F(ModelCompilerTest, NumberedMaterialsNumberTheirFaces) {
  // Only the names change; the faces and materials are those of the mini scene.
  std::string scene = kScene;
  scene.replace(scene.find("\"brick\""), 7, "\"brick@1003\"");
  scene.replace(scene.find("\"road\""), 6, "\"road@12\"");
  dir_.write("numbered.ASE", scene);
  ModelCompiler m;
  testing::internal::CaptureStdout();
  ASSERT_EQ(m.ImportASE("numbered", 0, 100.0f, false, nullptr), 1);
  ASSERT_TRUE(m.Write3DB("numbered"));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(m.faces.size(), 2u);
  EXPECT_EQ(m.faces[0].surface, 201u);   // "road@12": below 200, no number of its own
  EXPECT_EQ(m.faces[1].surface, 1003u);  // the bogus material became "brick@1003"
  Model back;
  const std::string bytes = test_support::readText(dir_ / "numbered.3DB");
  ASSERT_TRUE(back.Parse3DB(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  // Name entries run up to the highest number, 1003, so entry 1002 holds BRICK and the entries
  // between are empty. "ROAD@12" keeps its suffix because 12 is not a number of its own.
  ASSERT_EQ(back.names.size(), 1003u);
  EXPECT_EQ(back.names[199], "BRICK");
  EXPECT_EQ(back.names[200], "ROAD@12");
  EXPECT_EQ(back.names[201], "");
  EXPECT_EQ(back.names[1002], "BRICK");
  const auto mesh = Mesh::FromModel(back);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->polygons[1].number, 1003);

  // The number is read after the last @ and must be all digits. Suffixes of 199, empty, "12x" and
  // 123456 give 0, as does a name with no @.
  for (const auto& [name, number] :
       std::vector<std::pair<std::string, int32_t>>{{"GLASS@1511", 1511},
                                                    {"GLASS@199", 0},
                                                    {"GLASS@", 0},
                                                    {"GLASS@12x", 0},
                                                    {"GLASS@123456", 0},
                                                    {"GLASS", 0},
                                                    {"A@B@2001", 2001}}) {
    EXPECT_EQ(MaterialOwnNumber(name), number) << name;
  }
  // The texture drops the suffix only when that suffix is a valid number of its own.
  EXPECT_EQ(MaterialTexture("A@B@2001"), "A@B");
  EXPECT_EQ(MaterialTexture("GLASS@199"), "GLASS@199");
}

// A material list after the faces: a later material that takes as its own
// a number the earlier materials would have had moves them on, and the
// faces read before it follow, so each face still names its own texture.
TEST_F(ModelCompilerTest, MaterialsNamedAfterTheFacesNumberThemToo) {
  // The first list names brick and road without SUBMATERIAL blocks, and a second list after the
  // geometry brings in glass@201.
  const std::string scene = R"(*MATERIAL_LIST {
*MATERIAL 0 {
*NUMSUBMTLS 2
*MATERIAL_NAME "brick"
*MATERIAL_NAME "road"
}
}
*GEOMOBJECT {
*NODE_NAME "pair"
*MESH {
*MESH_NUMVERTEX 6
*MESH_NUMFACES 2
*MESH_VERTEX 0 0.0 0.0 0.0
*MESH_VERTEX 1 50.0 0.0 0.0
*MESH_VERTEX 2 0.0 50.0 0.0
*MESH_VERTEX 3 100.0 0.0 0.0
*MESH_VERTEX 4 150.0 0.0 0.0
*MESH_VERTEX 5 100.0 50.0 0.0
*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0
*MESH_FACE 1: A: 3 B: 4 C: 5 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 1
}
}
*MATERIAL_LIST {
*MATERIAL 1 {
*NUMSUBMTLS 1
*MATERIAL_NAME "glass@201"
}
}
)";
  ModelCompiler m;
  testing::internal::CaptureStdout();
  // ImportASEText reads the scene from memory instead of from a file.
  ASSERT_EQ(m.ImportASEText(scene, 0.0f, false, nullptr, nullptr), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(m.names.size(), 3u);
  Model back;
  // Encode3DB gives the 3DB bytes without writing a file.
  ASSERT_TRUE(back.Parse3DB(m.Encode3DB()));
  const auto mesh = Mesh::FromModel(back);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->polygonCount, 2);
  const char* textures[2] = {"BRICK", "ROAD"};
  // Road would have been 201, which glass takes; each polygon's number must still name its own
  // texture.
  for (int32_t p = 0; p < 2; ++p) {
    const int32_t number = mesh->polygons[p].number;
    ASSERT_GE(number, 1);
    ASSERT_LE(number, int32_t(back.names.size()));
    EXPECT_EQ(back.names[size_t(number - 1)], textures[p]) << "polygon number " << number;
  }
  // Glass is entry 200, that is number 201, named by its texture without the suffix.
  EXPECT_EQ(back.names[200], "GLASS");
}

// A scene of many materials: no face's generated number is one the client
// reads as a flag, so every face loads as a plain opaque polygon with its
// own material's texture. The first forty keep 200 + their place.
TEST_F(ModelCompilerTest, ManyMaterialsNumberFacesTheClientDrawsOpaque) {
  // Material 1 claims 250 as its own, and the rest are numbered by their place.
  constexpr int kMaterials = 56;
  auto materialName = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%02d", i);
    return std::string(name) + (i == 1 ? "@250" : "");  // one takes a free number as its own
  };
  // One material holds 56 submaterials, given as plain MATERIAL_NAME lines.
  std::string scene = "*MATERIAL_LIST {\n*MATERIAL 0 {\n*NUMSUBMTLS " + std::to_string(kMaterials) + "\n";
  for (int i = 0; i < kMaterials; ++i) scene += "*MATERIAL_NAME \"" + materialName(i) + "\"\n";
  scene += "}\n}\n*GEOMOBJECT {\n*NODE_NAME \"strip\"\n*MESH {\n*MESH_NUMVERTEX " +
           std::to_string(3 * kMaterials) + "\n*MESH_NUMFACES " + std::to_string(kMaterials) + "\n";
  // Face i: a triangle of its own, apart from the others, in material i.
  for (int i = 0; i < kMaterials; ++i) {
    const int x = i * 100;
    for (int k = 0; k < 3; ++k) {
      scene += "*MESH_VERTEX " + std::to_string(3 * i + k) + " " + std::to_string(x + (k == 1) * 50) +
               " " + std::to_string((k == 2) * 50) + " 0.0\n";
    }
    scene += "*MESH_FACE " + std::to_string(i) + ": A: " + std::to_string(3 * i) + " B: " +
             std::to_string(3 * i + 1) + " C: " + std::to_string(3 * i + 2) +
             " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID " + std::to_string(i) + "\n";
  }
  scene += "}\n}\n";
  ModelCompiler m;
  testing::internal::CaptureStdout();
  ASSERT_EQ(m.ImportASEText(scene, 0.0f, false, nullptr, nullptr), 1);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_EQ(m.faces.size(), size_t(kMaterials)) << log;
  const std::vector<uint8_t> bytes = m.Encode3DB();
  Model back;
  ASSERT_TRUE(back.Parse3DB(bytes));
  const auto mesh = Mesh::FromModel(back);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->polygonCount, kMaterials);
  std::vector<int32_t> numbers;
  for (int32_t p = 0; p < mesh->polygonCount; ++p) {
    const MeshPoly& poly = mesh->polygons[p];
    numbers.push_back(poly.number);
    // No face may carry the marker, translucent, skin-colour or any of the other flag bits.
    EXPECT_EQ(poly.flags & (kPolyMarker | kPolyTranslucent | kPolySkinColour | kPolyFlag240 |
                            kPolyFlag400 | kPolyFlag40),
              0u)
        << "polygon number " << poly.number;
    // The polygon's number names its material's texture.
    ASSERT_GE(poly.number, 1);
    ASSERT_LE(poly.number, int32_t(back.names.size()));
    // The faces keep the scene's order: polygon p is material p's.
    EXPECT_EQ(back.names[size_t(poly.number - 1)], materialName(p).substr(0, 3))
        << "polygon number " << poly.number;
  }
  // The sorted numbers must all differ. Because material 1 leaves the run of 200 plus place, from
  // index 1 on the numbers are 202, 203 and so on, and index 38 holds material 39 at 239.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(numbers.front(), 200);
  EXPECT_EQ(numbers[38], 239);  // material 39 (material 1 is numbered 250)
}

TEST_F(ModelCompilerTest, NothingToWriteAndMissingScene) {
  ModelCompiler m;
  testing::internal::CaptureStdout();
  // With no scene file the import gives 0 and leaves nothing to write, so Write3DB fails and
  // creates no file.
  EXPECT_EQ(m.ImportASE("absent", 0, 0.0f, false, nullptr), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(m.Write3DB("absent"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent.3DB"));
}

TEST_F(ModelCompilerTest, CountsBeyondWhatTheTextHoldsRefuseTheScene) {
  // Every object alone stays under the per-object limit (a million of
  // each); thousands of them would ask for gigabytes, and even a few
  // thousand items each ask for more than the text could give.
  for (const char* count : {"1000000", "2000"}) {
    SCOPED_TRACE(count);
    std::string bomb;
    // 3000 objects each declare the same vertex and face count but list none of them.
    for (int i = 0; i < 3000; ++i)
      bomb += std::string("*GEOMOBJECT {\n*NODE_NAME \"b") + std::to_string(i) +
              "\"\n*MESH {\n*MESH_NUMVERTEX " + count + "\n*MESH_NUMFACES " + count + "\n}\n}\n";
    ModelCompiler m;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.ImportASEText(bomb, 100.0f, false, nullptr, nullptr), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(m.objects.empty());
    EXPECT_TRUE(m.faces.empty());
    // The scene is refused once, counted as one bad line, and no object or face is kept.
    EXPECT_EQ(m.badLines, 1);
    const std::string line = "more than the scene's text holds; scene refused.\n";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 300 ? log.size() - 300 : 0);
    // No second refusal follows the first, so reading stops there.
    EXPECT_EQ(log.find("refused", at + line.size()), std::string::npos);
  }
  // A scene that declares what it gives is read as before.
  ModelCompiler small;
  testing::internal::CaptureStdout();
  EXPECT_EQ(small.ImportASEText(kScene, 100.0f, false, nullptr, nullptr), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(small.faces.size(), 2u);
}

TEST_F(ModelCompilerTest, ReuseTakesThePreviousCentreAndScale) {
  dir_.write("mini.ASE", kScene);
  ModelCompiler first;
  testing::internal::CaptureStdout();
  // The first import, at scale 100, sets the centre and scale that the second one reuses.
  first.ImportASE("mini", 0, 100.0f, false, nullptr);
  ModelCompiler::SetReuseScale(true);
  ModelCompiler second;
  second.ImportASE("mini", 0, 50.0f, true, "square");
  const std::string log = testing::internal::GetCapturedStdout();
  ModelCompiler::SetReuseScale(false);
  EXPECT_NE(log.find("Using scale factors and adjustments from previously compiled mesh!\n"),
            std::string::npos);
  // Although it is asked for 50, the second compile keeps the first's half width of 100.
  EXPECT_FLOAT_EQ(second.bounds[1], 100.0f);
}

TEST_F(ModelCompilerTest, TextureDatabaseFromMaterialPictures) {
  // Pictures of 64 by 32 and 40 by 32 are written as GIFs under material names.
  image_writers::Picture brick = asset_writers::patternPicture(64, 32, 3);
  image_writers::Picture odd = asset_writers::patternPicture(40, 32, 4);
  const auto gif = image_writers::writeGif(brick);
  const auto oddGif = image_writers::writeGif(odd);
  dir_.write("brick.GIF", std::string(gif.begin(), gif.end()));
  dir_.write("odd.GIF", std::string(oddGif.begin(), oddGif.end()));
  ModelCompiler m;
  testing::internal::CaptureStdout();
  // AddMaterialTexture returns the texture's index. The same name in any case gives the same
  // index, and a name with no picture gives −1.
  EXPECT_EQ(m.AddMaterialTexture("brick"), 0);
  EXPECT_EQ(m.AddMaterialTexture("BRICK"), 0);
  EXPECT_EQ(m.AddMaterialTexture("none"), -1);
  // The width of 40 is logged as invalid, but the texture still gets index 1.
  EXPECT_EQ(m.AddMaterialTexture("odd"), 1);
  ASSERT_TRUE(m.WriteTextureDb("OUT.TX3"));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Unable to find material name 'none'\n"), std::string::npos);
  EXPECT_NE(log.find("Texture ODD has invalid width 40!!!\n"), std::string::npos);
  const std::string bytes = test_support::readText(dir_ / "OUT.TX3");
  const Tx3Contents db = ParseTx3(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(db.fault.empty()) << db.fault;
  ASSERT_EQ(db.records.size(), 2u);
  EXPECT_STREQ(db.records[0].name, "BRICK");
  EXPECT_EQ(db.records[0].width, 64);
  EXPECT_EQ(db.records[0].height, 32);
  // The first image follows the header and both records, and the second follows the first image's
  // bytes plus 8.
  EXPECT_EQ(db.records[0].imageOffset, kTx3HeaderSize + 2 * kTx3RecordSize);
  EXPECT_EQ(db.records[1].imageOffset, db.records[0].imageOffset + 8 + gif.size());
}

}  // namespace
