/*
 * Parses a compiled script file through Reader, a cursor over the byte span. Its word and text
 * reads check the remaining length before reading or advancing. parseScriptFile reads and checks
 * the header, then the three strings, the team, city and spare words, the four special addresses
 * and the image. It fails at the first short read or out-of-range value. Memory is allocated only
 * after every size has been checked, and the image is copied in whole words.
 */
#include "client/script/script_file.h"

#include <cstring>

namespace {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool word(uint32_t& value) {
    // at_ never passes the span's size, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < 4) return false;
    const uint8_t* p = bytes_.data() + at_;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    at_ += 4;
    return true;
  }
  bool text(std::string* value) {
    uint32_t length = 0;
    if (!word(length)) return false;
    // Compared against what remains rather than at_ + length, which could overflow.
    if (length > bytes_.size() - at_) return false;
    if (value) value->assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return true;
  }
  size_t remaining() const { return bytes_.size() - at_; }
  const uint8_t* here() const { return bytes_.data() + at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace

bool parseScriptFile(std::span<const uint8_t> bytes, ScriptFile& out) {
  Reader in(bytes);
  uint32_t magic = 0, version = 0;
  if (!in.word(magic) || !in.word(version) || !in.word(out.stackWords) ||
      !in.word(out.memoryWords) || !in.word(out.imageWords))
    return false;
  constexpr uint32_t kMagic = 'X' | '2' << 8 | 'R' << 16 | uint32_t('V') << 24;
  // imageWords <= memoryWords guarantees the image fits in memory, with the rest zeroed.
  if (out.imageWords > out.memoryWords || magic != kMagic || version != kScriptFileVersion)
    return false;
  // The machine needs a word of stack for every condition, and the loader
  // writes through the special addresses: refuse what cannot run before
  // allocating anything for it.
  if (out.stackWords == 0 || out.stackWords >= kScriptMaxWords ||
      out.memoryWords >= kScriptMaxWords)
    return false;
  // Passing null reads past the third string without keeping it.
  if (!in.text(&out.string1) || !in.text(&out.string2) || !in.text(nullptr)) return false;
  if (!in.word(out.team) || !in.word(out.city) || !in.word(out.spare)) return false;
  for (uint32_t& special : out.specials) {
    if (!in.word(special)) return false;
    // Each special address must index memory, so later reads through it need no check.
    if (special >= out.memoryWords) return false;
  }
  // Divided rather than multiplied, so imageWords * 4 cannot overflow.
  if (in.remaining() / 4 < out.imageWords) return false;
  out.memory.assign(out.memoryWords, 0);
  // Little-endian words, copied whole.
  const uint8_t* p = in.here();
  for (uint32_t i = 0; i < out.imageWords; ++i, p += 4)
    out.memory[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                    uint32_t(p[3]) << 24;
  return true;
}
