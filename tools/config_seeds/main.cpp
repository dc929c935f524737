// Writes seed inputs for the configuration fuzz targets:
//   config_seeds tokens DIR   text files as the tokenizer reads them
//   config_seeds lines DIR    value, setting and command lines
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/core/settings.h"
#include "client/util/game_values.h"
#include "client/util/value_table.h"
#include "platform/os/file.h"

namespace {

// Writes one seed file under dir with platform::writeFileAtomic. On failure it names the file on
// stderr and returns false, which stops the callers' `ok &&` chains.
bool put(const std::filesystem::path& dir, const char* name, const std::string& text) {
  if (platform::writeFileAtomic((dir / name).string(), text)) return true;
  std::fprintf(stderr, "config_seeds: cannot write %s\n", name);
  return false;
}

bool writeTokenSeeds(const std::filesystem::path& dir) {
  // Whole tables as the client saves them.
  ValueTable values;
  // Both tables are set up from their row lists and saved with ValueTable::Save, not put, so
  // values.cfg and vr.cfg come out in the client's own save format.
  values.Setup(GameValueRows(), nullptr, true, false);
  ValueTable settings;
  settings.Setup(SettingRows(), nullptr, true, false);
  bool ok = values.Save((dir / "values.cfg").string().c_str()) &&
            settings.Save((dir / "vr.cfg").string().c_str());
  // Each seed is chained with `ok &&`, so after the first failed write no further files are
  // attempted and the function returns false.
  ok = ok && put(dir, "brackets.txt", "[alpha], beta;gamma\r\n\"quoted text\" # note\n\n\n");
  // This seed holds a 300-character word, then a 1200-character line with no final line feed.
  ok = ok && put(dir, "long_word.txt", std::string(300, 'w') + " tail\n" + std::string(1200, 'l'));
  std::string many;
  // This builds "t0,t1,...,t99," with 100 comma-ended tokens on one line.
  for (int i = 0; i < 100; ++i) many += "t" + std::to_string(i) + ",";
  ok = ok && put(dir, "many_tokens.txt", many + "\n");
  // The first line ends in CR LF and the last line has no line feed at all.
  ok = ok && put(dir, "no_last_feed.txt", "gravity 12\r\nmaxspeed 100");
  // The explicit length 9 keeps the NUL after "a 1\n". Built from the bare literal, the string
  // would stop there and lose "b 2\n".
  ok = ok && put(dir, "nul_inside.txt", std::string("a 1\n\0b 2\n", 9));
  // This mixes lone signs, a value past 32 bits, one below the smallest 32-bit int and digits
  // running into a letter.
  ok = ok && put(dir, "numbers.txt", "-12 + - +7 99999999999 -2147483649 12a\n");
  return ok;
}

bool writeLineSeeds(const std::filesystem::path& dir) {
  // Each row is a file name and the one line written to it, with no trailing line feed.
  const char* const lines[][2] = {
      {"value.txt", "POD_HEALTH 250"},
      {"value_text.txt", "gravity abc"},
      {"three.txt", "maxspeed 50 60"},
      {"setting.txt", "FullScreen 0"},
      {"setting_text.txt", "modfkey F5"},
      {"bay.txt", "bay0f 103"},
      {"command.txt", "script m1.vrx city 3 team 2 host srv port 3000 window glide notimer"},
      {"command_slash.txt", "/host=srv /port=2000 /key=abc /foo=bar /window multiplayer 1"},
      {"command_tail.txt", "skirmish beta cdrom D:\\game mode 2 device"},
      {"type_names.txt", "E_RAVEN\nTri-shot\n54\n233\n-1\n"},
  };
  bool ok = true;
  for (const auto& line : lines) ok = ok && put(dir, line[0], line[1]);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count or an unknown mode exits 2, apart from exit 1, which means a write
  // failed.
  if (argc != 3 || (std::strcmp(argv[1], "tokens") != 0 && std::strcmp(argv[1], "lines") != 0)) {
    std::fprintf(stderr, "usage: config_seeds tokens|lines DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::error_code ec;
  // The error_code overload does not throw. A directory that cannot be made shows up later as a
  // failed write.
  std::filesystem::create_directories(dir, ec);
  const bool ok = std::strcmp(argv[1], "tokens") == 0 ? writeTokenSeeds(dir) : writeLineSeeds(dir);
  return ok ? 0 : 1;
}
