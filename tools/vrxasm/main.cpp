// vrxasm SOURCE OUTPUT: assembles a mission script into a .vrx file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/vrxasm/vrxasm.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vrxasm SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vrxasm: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  vrxasm::FileImage image;
  std::string error;
  if (!vrxasm::assemble(source.str(), image, error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes = vrxasm::writeFile(image);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // This check also catches an output file that could not be opened, since that leaves the stream
  // failed; each failure returns 1.
  if (!out) {
    std::fprintf(stderr, "vrxasm: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
