// Writes seed inputs for the core's text fuzz target: data-file lines,
// server and chat texts, and typed keys.
//   core_seeds text DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file.h"

namespace {

bool put(const std::filesystem::path& dir, const char* name, const std::string& bytes) {
  if (platform::writeFileAtomic((dir / name).string(), bytes)) return true;
  std::fprintf(stderr, "core_seeds: cannot write %s\n", name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "text") {
    std::fprintf(stderr, "usage: core_seeds text DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[2];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // The first byte picks the wrap width; the rest is the text.
  bool ok = put(dir, "lines.txt", std::string("\x3c") + "first line\r\n\tsecond\n\nlast");
  ok = ok && put(dir, "message.txt",
                 std::string("\x10") + "Request denied.  Outside drop area. $1red $4yellow");
  ok = ok && put(dir, "chat.txt", std::string("\x00", 1) + "'hello there\r`/pwd secret\x08\x08\r");
  ok = ok && put(dir, "long.txt",
                 std::string("\xff") + std::string(1200, 'w') + "\n" + std::string(600, '_'));
  return ok ? 0 : 1;
}
