// The compiled mission script file (".vrx"): a little-endian header, three
// length-prefixed strings, the mission's team and city, four special
// variable addresses and the memory image. Read from untrusted bytes: every
// size is checked before anything is allocated for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t kScriptFileVersion = 288;
// Stack and memory sizes are refused at or above this many words.
inline constexpr uint32_t kScriptMaxWords = 16u * 1024u * 1024u;
inline constexpr int kScriptSpecialCount = 4;

enum ScriptSpecial : int {
  kSpecialPlayer = 0,
  kSpecialTick = 1,
  kSpecialPods = 2,
  kSpecialTanks = 3,
};

struct ScriptFile {
  uint32_t stackWords = 0;
  uint32_t memoryWords = 0;
  uint32_t imageWords = 0;
  std::string string1;
  std::string string2;
  uint32_t team = 0;
  uint32_t city = 0;
  uint32_t spare = 0;
  uint32_t specials[kScriptSpecialCount] = {};
  // memoryWords words: the image, then zeros.
  std::vector<uint32_t> memory;
};

// False for anything that is not a well-formed script file; `out` is then
// unspecified.
bool parseScriptFile(std::span<const uint8_t> bytes, ScriptFile& out);
