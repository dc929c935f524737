// Writes the options' data files: the sample video card list, a default
// "game.cfg", and seed inputs for the readers' fuzz targets.
//   options_data vidcards FILE
//   options_data config FILE
//   options_data seeds config|cards DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/options/game_config.h"
#include "platform/os/file.h"
#include "tools/options_data/sample_cards.h"

namespace {

// Writes the whole string atomically and names the file on failure.
bool put(const std::filesystem::path& file, const std::string& bytes) {
  if (platform::writeFileAtomic(file.string(), bytes)) return true;
  std::fprintf(stderr, "options_data: cannot write %s\n", file.string().c_str());
  return false;
}

// Creates the directory, ignoring its error, then writes the config seeds or the card-list seeds;
// any other kind fails.
bool seeds(const char* kind, const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (std::strcmp(kind, "config") == 0) {
    GameConfig c;
    c.VideoCard = "3Dfx Reference Card";
    // written.cfg is GameConfig's own Text() output, forms.cfg mixes key case, missing values,
    // stray spaces and numbers too large for 32 bits, and long.cfg has a 300-character line and a
    // CRLF ending.
    bool ok = put(dir / "written.cfg", c.Text());
    ok = ok && put(dir / "forms.cfg",
                   "fog=0\nFOG = 1\nFog\nFog \nMode 99999999999\nDevice -1x\n\nVideoCard \n");
    return ok && put(dir / "long.cfg", std::string(300, 'V') + "\nMouse_ENABLE 1\r\n");
  }
  if (std::strcmp(kind, "cards") == 0) {
    bool ok = put(dir / "sample.dat", options_data::sampleVideoCards());
    // odd.dat has a NAME before any card, a card named END, an ENUM far below the 32-bit range and
    // a last card with no END_CARD.
    return ok && put(dir / "odd.dat",
                     "NAME before\nEND_CARD\nNEW_CARD\nNAME END\nEND_CARD\nENUM -99999999999\n"
                     "END_CARD\nNEW_CARD\nNAME open");
  }
  std::fprintf(stderr, "options_data: unknown seed kind %s\n", kind);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Each mode needs its exact argument count; anything else falls through to the usage text and
  // returns 2.
  if (argc == 3 && std::strcmp(argv[1], "vidcards") == 0) return put(argv[2], options_data::sampleVideoCards()) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "config") == 0)
    return put(argv[2], GameConfig().Text()) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "seeds") == 0) return seeds(argv[2], argv[3]) ? 0 : 1;
  std::fprintf(stderr,
               "usage: options_data vidcards FILE | config FILE | seeds config|cards DIR\n");
  return 2;
}
