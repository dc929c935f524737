// imagetool decode IN OUT.png
//
// Loads IN through the client's ImageFile (the type from its extension, or
// probed for .LBM, .PCX, .GIF and .JPG when it has none) and writes its
// pixels through its palette as a PNG. A picture that cannot be decoded, or
// decodes only in part, prints one line naming the fault and exits 1.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/render/kit/image_file.h"
#include "platform/display/display.h"
#include "tools/slb/slb_writer.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "decode") {
    std::fprintf(stderr, "usage: imagetool decode IN OUT.png\n");
    return 2;
  }
  const std::filesystem::path in(argv[2]);
  const std::string dir = in.has_parent_path() ? in.parent_path().string() : ".";
  const std::string name = in.filename().string();
  slb_writer::ScopedResources resources(dir);
  ImageFile image;
  const bool probe = !in.has_extension();
  image.Load(name.c_str(), probe);
  if (!image.pixels || !image.fault().empty()) {
    std::string fault = image.fault();
    if (fault.empty()) fault = image.type == kImageJpg ? "JPG pictures are not decoded" : "no pixels";
    std::fprintf(stderr, "imagetool: %s: %s\n", argv[2], fault.c_str());
    return 1;
  }
  std::vector<uint32_t> rgb(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < rgb.size(); ++i) {
    const uint8_t* p = image.palette + 3 * size_t(image.pixels[i]);
    rgb[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  if (!platform::writePng(argv[3], image.width, image.height, rgb)) {
    std::fprintf(stderr, "imagetool: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
