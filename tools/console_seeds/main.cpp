// Writes seed inputs for the console fuzz target: a gate byte, then lines.
//   console_seeds DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file.h"

namespace {

// Writes one seed atomically. If that fails, it names the file on stderr and returns false.
bool put(const std::filesystem::path& dir, const char* name, const std::string& bytes) {
  if (platform::writeFileAtomic((dir / name).string(), bytes)) return true;
  std::fprintf(stderr, "console_seeds: cannot write %s\n", name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  // A failure here is ignored. The first put then fails, reports the file and makes the exit 1.
  std::filesystem::create_directories(dir, error);
  // Each seed starts with its gate byte as a one-character string, followed by newline-ended
  // console lines.
  bool ok = put(dir, "privileged.txt", std::string("\x01") + "difficulty 2\ngravity 20\nwire\n");
  ok = ok && put(dir, "cheats.txt",
                 std::string("\x06") +
                     "wobbin\npelorix\ninventory\nmarker E_MINE\nteam 3\ngopos 1 -2 3\n"
                     "ambient 0xFFCC00\nsetsky 2\nvoranpod1\nnuke\n");
  ok = ok && put(dir, "words.txt",
                 std::string("\x08") +
                     "easter dorvex\nremember plinket\nvanity sky\nrolt\n"
                     "   \n[;,]\nloss\nactivateproton\n");
  // A gopos line with a 300-digit number and 200 dashes, then 2000 x characters with no final line
  // feed.
  ok = ok && put(dir, "long.txt",
                 std::string("\x07") + "gopos " + std::string(300, '9') + " " +
                     std::string(200, '-') + "\n" + std::string(2000, 'x'));
  return ok ? 0 : 1;
}
