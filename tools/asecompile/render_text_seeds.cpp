// render_text_seeds DIR: seeds of the renderer's text-format fuzz targets:
// a small .ASE scene, a scene dump and PPM pictures.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file.h"

namespace {

// Writes four seed files into DIR: scene.ase, a small scene with one two-part material, a 100 by
// 100 square in two textured, coloured triangles and a glow light; bomb.ase, whose objects
// announce far more than they hold; scene0.txt, a scene dump; and picture.ppm, a two by two
// picture. The texts come from the constants and builder here, and main writes them in that order.
constexpr const char* kScene = R"(*3DSMAX_ASCIIEXPORT 200
*MATERIAL_LIST {
  *MATERIAL_COUNT 1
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
  *NODE_NAME "block"
  *MESH {
    *MESH_NUMVERTEX 4
    *MESH_NUMFACES 2
    *MESH_VERTEX_LIST {
      *MESH_VERTEX 0 0.0 0.0 0.0
      *MESH_VERTEX 1 100.0 0.0 0.0
      *MESH_VERTEX 2 100.0 100.0 0.0
      *MESH_VERTEX 3 0.0 100.0 0.0
    }
    *MESH_FACE_LIST {
      *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 1
      *MESH_FACE 1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 1
    }
    *MESH_NUMTVERTEX 4
    *MESH_TVERTLIST {
      *MESH_TVERT 0 0.0 0.0 0.0
      *MESH_TVERT 1 1.0 0.0 0.0
      *MESH_TVERT 2 1.0 1.0 0.0
      *MESH_TVERT 3 0.0 1.0 0.0
    }
    *MESH_NUMTVFACES 2
    *MESH_TFACELIST {
      *MESH_TFACE 0 0 1 2
      *MESH_TFACE 1 0 2 3
    }
    *MESH_NUMCVERTEX 1
    *MESH_CVERTLIST {
      *MESH_VERTCOL 0 0.5 0.5 0.5
    }
    *MESH_CFACELIST {
      *MESH_CFACE 0 0 0 0
    }
  }
}
*LIGHTOBJECT {
  *NODE_NAME "GLOWBULB01"
  *NODE_TM {
    *NODE_NAME "GLOWBULB01"
    *TM_POS 50.0 50.0 20.0
  }
  *LIGHT_SETTINGS {
    *LIGHT_COLOR 1.0 0.8 0.2
    *LIGHT_INTENS 1.5
  }
  *LIGHT_RAYBIAS 0.0
}
)";

// Sets state, draws one three-point polygon between POLYGON and POLYOUT, then changes state again
// with nothing drawn after.
constexpr const char* kDump =
    "SetTexture 3\nAlphaState 0\nZmode 1\nCullMode 0\nPOLYGON 3\n"
    "POINT 0 10.000000 10.000000 0.500000 1.000000 -1 -16777216 0.000000 0.000000\n"
    "POINT 1 60.000000 10.000000 0.500000 1.000000 -1 -16777216 1.000000 0.000000\n"
    "POINT 2 10.000000 60.000000 0.500000 1.000000 -1 -16777216 0.000000 1.000000\n"
    "POLYOUT\nAlphaState 1\nSetTexture 7\nFilter 1\nColorKey 1\nSetSpecular 0\n";

// Objects whose counts together ask for far more than the text holds.
std::string countBomb() {
  std::string s;
  // Forty objects each announce 1000000 vertices and 1000000 faces, forty million of each in all,
  // with no vertex or face lines given.
  for (int i = 0; i < 40; ++i)
    s += "*GEOMOBJECT {\n*NODE_NAME \"b" + std::to_string(i) +
         "\"\n*MESH {\n*MESH_NUMVERTEX 1000000\n*MESH_NUMFACES 1000000\n}\n}\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_text_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // A binary PPM header for 2 by 2 pixels with maximum 255, followed by 12 bytes, three per pixel,
  // running 0, 20, ..., 220.
  std::string ppm = "P6\n# two by two\n2 2\n255\n";
  for (int i = 0; i < 12; ++i) ppm.push_back(static_cast<char>(i * 20));
  const std::string bomb = countBomb();
  // The writes chain with &&, so the first failure skips the rest and main returns 1.
  const bool ok =
      platform::writeFileAtomic((dir / "scene.ase").string(), std::string_view(kScene)) &&
      platform::writeFileAtomic((dir / "bomb.ase").string(), std::string_view(bomb)) &&
      platform::writeFileAtomic((dir / "scene0.txt").string(), std::string_view(kDump)) &&
      platform::writeFileAtomic((dir / "picture.ppm").string(), std::string_view(ppm));
  if (!ok) {
    std::fprintf(stderr, "render_text_seeds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
