// gloseeds DIR: writes the glow reader's fuzz seeds into DIR.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/glo_writer/glo_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gloseeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // One bulb with every field at its default.
  std::vector<glo_writer::Bulb> one(1);
  // The city text cut in half, so it ends inside a record.
  std::string cut = glo_writer::Text(glo_writer::SampleCity());
  cut.resize(cut.size() / 2);
  // The long seed puts a 150-character line of G's ahead of a valid record.
  const struct {
    const char* name;
    std::string text;
  } seeds[] = {{"city.glo", glo_writer::Text(glo_writer::SampleCity())},
               {"one.glo", glo_writer::Text(one)},
               {"cut.glo", cut},
               {"long.glo", std::string(150, 'G') + "\r\n" + glo_writer::Text(one)}};
  for (const auto& s : seeds) {
    std::ofstream out(dir + "/" + s.name, std::ios::binary);
    out << s.text;
    // A file that failed to open also leaves the stream failed, so both cases are reported here.
    if (!out) {
      std::fprintf(stderr, "gloseeds: cannot write %s\n", s.name);
      return 1;
    }
  }
  return 0;
}
