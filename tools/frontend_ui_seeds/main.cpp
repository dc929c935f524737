// Writes seed inputs for the front end's command-line, text-file and
// natural-order fuzz targets.
//   frontend_ui_seeds command|text|natural DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/file.h"

namespace {

// Writes one seed atomically. If that fails, it names the file on stderr and returns false.
bool put(const std::filesystem::path& dir, const char* name, const std::string& bytes) {
  if (platform::writeFileAtomic((dir / name).string(), bytes)) return true;
  std::fprintf(stderr, "frontend_ui_seeds: cannot write %s\n", name);
  return false;
}

bool commandSeeds(const std::filesystem::path& dir) {
  // Switches with and without =value, one of them taking a path.
  bool ok = put(dir, "options.txt", "/W /Q /NI /GP=/opt/vorantis/data");
  // Switches written together with no spaces, and a quoted path that contains spaces.
  ok = ok && put(dir, "joined.txt", "/F/Q=/opt/vorantis/data /W/Q \"C:\\Program Files\\x.exe\"");
  // An empty quoted string, quoted leading spaces, a quote inside a word, an unclosed quote and a
  // switch glued to a value.
  ok = ok && put(dir, "quotes.txt", "\"\" \"  a b\" mid\"quote \"open /GE=direct.fun/W");
  std::string many;
  // This builds "/O0=v /O1=v ... /O29=v ", 30 options, then a run of 600 slashes.
  for (int i = 0; i < 30; i++) many += "/O" + std::to_string(i) + "=v ";
  ok = ok && put(dir, "many.txt", many + std::string(600, '/'));
  return ok;
}

bool textSeeds(const std::filesystem::path& dir) {
  // The first byte picks the line size.
  bool ok = put(dir, "lines.txt", std::string("\x50") + "Device 0\r\nFullScreen 1\r\n\nlast");
  ok = ok && put(dir, "pieces.txt", std::string("\x08") + std::string(20, 'x') + "\n\n");
  ok = ok && put(dir, "zero.txt", std::string("\x10") + std::string("ab\0cd\nef\n", 9));
  ok = ok && put(dir, "tiny.txt", std::string("\x01") + "abc\n");
  return ok;
}

// Three keys separated by NUL bytes.
bool naturalSeeds(const std::filesystem::path& dir) {
  // Splitting the literal after each \0 keeps the next key's digits from joining the escape. "\0"
  // "007" would otherwise read as \000 then 7.
  bool ok = put(dir, "numbers.txt",
                std::string("10 x\0"
                            "9 x\0"
                            "007",
                            13));
  ok = ok && put(dir, "signs.txt",
                 std::string("-12\0"
                             "-1\0"
                             "-3",
                             9));
  ok = ok && put(dir, "blanks.txt",
                 std::string("a  1\0"
                             "a\t3\0"
                             "a 3",
                             13));
  ok = ok && put(dir, "zeros.txt",
                 std::string("0a\0"
                             "00\0"
                             "-00x",
                             10));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frontend_ui_seeds command|text|natural DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // The kind is checked only after DIR has been created, so an unknown kind still leaves the
  // directory behind and exits 2.
  if (std::strcmp(argv[1], "command") == 0) return commandSeeds(dir) ? 0 : 1;
  if (std::strcmp(argv[1], "text") == 0) return textSeeds(dir) ? 0 : 1;
  if (std::strcmp(argv[1], "natural") == 0) return naturalSeeds(dir) ? 0 : 1;
  std::fprintf(stderr, "frontend_ui_seeds: unknown kind %s\n", argv[1]);
  return 2;
}
