// asecompile NAME [size] [centre] [--tx3 OUT] [--scale S]
// Reads NAME.ASE from the working directory, compiles it and writes
// NAME.3DB and, when the scene holds glow lights, NAME.glo. With --tx3 the
// material pictures (MATERIAL.GIF beside the scene) go into the texture
// database OUT as well. "centre" puts y = 0 at the top of the mesh. --scale
// names the scale the game loads the mesh at (1.5 for a city), at which the
// glows are placed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/model_compiler/model_compiler.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: asecompile NAME [size] [centre] [--tx3 OUT] [--scale S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string tx3;
  float importScale = 1.0f;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tx3") == 0) {
      if (i + 1 >= argc) return usage();
      tx3 = argv[++i];
    } else if (std::strcmp(argv[i], "--scale") == 0) {
      if (i + 1 >= argc) return usage();
      char* end = nullptr;
      importScale = std::strtof(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(importScale > 0.0f) || importScale > 1000.0f) {
        std::fprintf(stderr, "asecompile: scale '%s' is not a number above 0\n", argv[i]);
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.empty() || args.size() > 3) return usage();
  float size = 0.0f;
  if (args.size() >= 2) {
    char* end = nullptr;
    size = std::strtof(args[1].c_str(), &end);
    if (end == args[1].c_str() || *end != '\0' || !(size >= 0.0f) || size > 1e9f) {
      std::fprintf(stderr, "asecompile: size '%s' is not a number of 0 or more\n",
                   args[1].c_str());
      return 2;
    }
  }
  bool centre = false;
  if (args.size() == 3) {
    if (args[2] != "centre" && args[2] != "1") return usage();
    centre = true;
  }
  ModelCompiler model(importScale);
  model.ImportASE(args[0].c_str(), 0, size, centre, nullptr);
  if (!model.Write3DB(args[0].c_str())) {
    std::fprintf(stderr, "asecompile: %s.ASE gave no mesh to write\n", args[0].c_str());
    return 1;
  }
  if (!tx3.empty()) {
    for (const std::string& name : model.names)
      model.AddMaterialTexture(MaterialTexture(name).c_str());
    if (!model.WriteTextureDb(tx3.c_str())) {
      std::fprintf(stderr, "asecompile: cannot write %s\n", tx3.c_str());
      return 1;
    }
  }
  return 0;
}
