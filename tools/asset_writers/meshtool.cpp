// meshtool info FILE.3DB: the counts and a histogram of polygon flags of a
// mesh as the client loads it (a refused file: one line, exit status 1).
// meshtool oct NAME: NAME.3DB of the current directory through the octree
// loader, which reads NAME.OCT or builds and writes it.
// meshtool seeds KIND DIR: fuzz seeds (3db, oct, tx3, dat, pose).
#include <cstdio>
#include <cstring>
#include <string>

#include "client/render/obj3d/articulated_body.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "client/render/obj3d/octree.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "tools/asset_writers/asset_writers.h"

namespace aw = asset_writers;

namespace {
// Reads the whole file and parses it with Model::Parse3DB; a refusal prints the model's fault
// after the path and returns 1. On success it builds a Mesh from the model and prints the model's
// face and vertex counts with the mesh's polygon count.
int info(const char* path) {
  const auto bytes = platform::readWholeFile(path);
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return 1;
  }
  Model model;
  if (!model.Parse3DB(*bytes)) {
    std::fprintf(stderr, "%s: %s\n", path, model.fault().c_str());
    return 1;
  }
  const auto mesh = Mesh::FromModel(model);
  std::printf("faces %zu vertices %zu polygons %d\n", model.faces.size(), model.vertices.size(),
              mesh->polygonCount);
  // For each of the 32 bits, counts the mesh polygons that have that bit set and prints only the
  // nonzero counts. A polygon with several bits is counted once under each, so flags 0x3 add one
  // to "flag 0x1" and one to "flag 0x2".
  for (int bit = 0; bit < 32; ++bit) {
    int32_t n = 0;
    for (const MeshPoly& p : mesh->polygons)
      if (p.flags & (1u << bit)) ++n;
    if (n) std::printf("flag 0x%x %d\n", 1u << bit, n);
  }
  return 0;
}

// SLAPI is initialised before Read3DB and shut down after Octree::Load. The error line adds ".3DB"
// to NAME as it was given.
int oct(const char* name) {
  SLAPI::Init(4, 4);
  SLAPI::LogCurrentDirectory();
  Model model;
  if (!model.Read3DB(name)) {
    std::fprintf(stderr, "%s.3DB: %s\n", name, model.fault().c_str());
    return 1;
  }
  auto mesh = Mesh::FromModel(model);
  Octree octree;
  Octree::Load(octree, *mesh, name);
  SLAPI::Shutdown();
  return 0;
}

// Both helpers join dir and name with '/' and return writeFileAtomic's result, which seeds folds
// into ok.
bool put(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  return platform::writeFileAtomic(dir + "/" + name, bytes);
}
bool putText(const std::string& dir, const std::string& name, const std::string& text) {
  return platform::writeFileAtomic(dir + "/" + name, text);
}

// Returns 0 only when every write of the chosen kind succeeded, 1 when any failed, and 2 for an
// unknown kind. The result of createDirectory is ignored, so a missing directory shows up as
// failed writes. Because of ok &=, later files are still attempted after an earlier write fails.
int seeds(const std::string& kind, const std::string& dir) {
  platform::createDirectory(dir);
  bool ok = true;
  if (kind == "3db") {
    // A 20-unit cube with polygon number 1 and the name BOX, plus marker triangles numbered 105
    // and 150. The same mesh is then rewritten as version 101.
    aw::Mesh3db box = aw::boxMesh(-10, -10, -10, 10, 10, 10, 1, {"BOX"});
    aw::addMarker(box, 105, 0, 10, 0);
    aw::addMarker(box, 150, 1, 2, 3);
    ok &= put(dir, "box.3db", aw::write3db(box));
    box.version = 101;
    ok &= put(dir, "box101.3db", aw::write3db(box));
    ok &= put(dir, "city.3db", aw::write3db(aw::blockCity(4, 3000, 200)));
  } else if (kind == "oct") {
    // Each seed: u32 length of a mesh, the mesh, then the tree built over it.
    for (int32_t blocks : {2, 6}) {
      // Each oct seed is laid out as a length prefix, then the mesh bytes, then the tree that
      // Octree::Build made from those same bytes after they went through Parse3DB and
      // Mesh::FromModel.
      const std::vector<uint8_t> meshBytes = aw::write3db(aw::blockCity(blocks, 8000, 200));
      Model model;
      model.Parse3DB(meshBytes);
      auto mesh = Mesh::FromModel(model);
      Octree tree;
      tree.Build(*mesh);
      std::vector<uint8_t> seed;
      // The four-byte length is written low byte first, so a 1000-byte mesh gives E8 03 00 00.
      for (int i = 0; i < 4; ++i) seed.push_back(uint8_t(meshBytes.size() >> (8 * i)));
      seed.insert(seed.end(), meshBytes.begin(), meshBytes.end());
      const std::vector<uint8_t> treeBytes = tree.Write();
      seed.insert(seed.end(), treeBytes.begin(), treeBytes.end());
      ok &= put(dir, "city" + std::to_string(blocks) + ".seed", seed);
    }
  } else if (kind == "tx3") {
    // Three records that cover the PCX default, GIF and LBM, with sizes 16x16, 8x8 and 8x4. The
    // second links to "DETAIL", which is itself the third record.
    std::vector<aw::Tx3Texture> t(3);
    t[0].name = "SMOKE001";
    t[0].picture = aw::patternPicture(16, 16, 1);
    t[1].name = "SMOKE002";
    t[1].linked = "DETAIL";
    t[1].format = aw::ImageFormat::Gif;
    t[1].picture = aw::patternPicture(8, 8, 2);
    t[2].name = "DETAIL";
    t[2].format = aw::ImageFormat::Lbm;
    t[2].picture = aw::patternPicture(8, 4, 3);
    ok &= put(dir, "three.tx3", aw::writeTx3(t));
  } else if (kind == "dat") {
    std::vector<aw::DatFrame> frames(4);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 6; ++k) frames[size_t(i)].t[k] = float(i * 6 + k) * 0.5f;
    ok &= putText(dir, "walk.dat", aw::writeDat(frames));
    // The header announces 2 frames while 4 follow. After them come a five-number line and a
    // second, lower-case "frames" line.
    ok &= putText(dir, "over.dat", aw::writeDat(frames, 2) + "1 2 3 4 5\r\nframes: 9\r\n");
    // The sample world's parts: a walk and a stance.
    ok &= putText(dir, "hwuplegr.dat", aw::writeDat(aw::podPartFrames(2, 2)));
    ok &= putText(dir, "s_body.dat", aw::writeDat(aw::podPartFrames(1, 1)));
  } else if (kind == "pose") {
    const aw::PodPoses plain = aw::plainJumpPoses();
    ok &= putText(dir, "plain.dat", aw::writePodPoses(plain));
    // Only the height table is cut to 2 entries; the three leg tables keep all 60. An extra "Jump:
    // 2" block follows.
    aw::PodPoses short_ = plain;
    short_.height.resize(2);
    ok &= putText(dir, "short.dat", aw::writePodPoses(short_) + "Jump: 2\r\n1 2 3\r\n");
  } else {
    std::fprintf(stderr, "meshtool: unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) return info(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "oct") == 0) return oct(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "seeds") == 0) return seeds(argv[2], argv[3]);
  std::fprintf(stderr, "usage: meshtool info FILE.3DB | oct NAME | seeds KIND DIR\n");
  return 2;
}
