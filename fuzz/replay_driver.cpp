// Runs a fuzz target without libFuzzer: every file under the given paths is
// fed to it once, then a bounded number of seeded mutations of those files.
// Used by the ordinary and sanitizer builds so each target runs in CTest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The target comes from the fuzz target's own file, linked with this driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so it is null when the target defines none and the call below is skipped.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// A 64-bit linear congruential step from a fixed seed; the top 31 bits are returned, so every run
// makes the same choices.
uint32_t nextRandom(uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<uint32_t>(state >> 33);
}

// Makes 1 to 8 edits, each a bit flip, a byte replaced, a byte inserted, a byte erased or a cut at
// pos; on empty input only insertion acts, at position 0.
void mutate(std::vector<uint8_t>& bytes, uint64_t& state) {
  const uint32_t edits = 1 + nextRandom(state) % 8;
  for (uint32_t i = 0; i < edits; ++i) {
    const uint32_t kind = nextRandom(state) % 5;
    const size_t pos = bytes.empty() ? 0 : nextRandom(state) % bytes.size();
    switch (kind) {
      case 0:
        if (!bytes.empty()) bytes[pos] ^= static_cast<uint8_t>(1u << (nextRandom(state) % 8));
        break;
      case 1:
        if (!bytes.empty()) bytes[pos] = static_cast<uint8_t>(nextRandom(state));
        break;
      case 2:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                     static_cast<uint8_t>(nextRandom(state)));
        break;
      case 3:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(pos));
        break;
      default:
        // Keeps the bytes before pos: 10 bytes with pos 3 leave 3.
        if (!bytes.empty()) bytes.resize(pos);
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path root(argv[i]);
    std::vector<std::filesystem::path> files;
    // A directory is searched recursively for regular files; any other path is read as one file.
    if (std::filesystem::is_directory(root)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(root);
    }
    // Sorting fixes the input order, so the seeded picks choose the same files on every run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      // A file that cannot be opened gives an empty input.
      std::ifstream in(f, std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // Also keeps the list from being empty, so the pick below never divides by zero.
  inputs.emplace_back();  // the empty input
  for (const auto& in : inputs) LLVMFuzzerTestOneInput(in.data(), in.size());

  long mutations = 2000;
  // The count can be set from the environment; a value atol cannot read gives 0, and 0 or less
  // runs no mutations.
  if (const char* env = std::getenv("FUZZ_REPLAY_MUTATIONS")) mutations = std::atol(env);
  uint64_t state = 0x5eed;
  for (long i = 0; i < mutations; ++i) {
    // Each mutation copies an input, so the originals stay as read.
    std::vector<uint8_t> bytes = inputs[nextRandom(state) % inputs.size()];
    mutate(bytes, state);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("replayed %zu inputs and %ld mutations\n", inputs.size(), mutations);
  return 0;
}
