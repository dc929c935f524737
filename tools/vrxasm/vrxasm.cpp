/*
 * Assembles mission script text into a FileImage and serialises it. Assembler reads the source
 * line by line; statement strips comments and leading labels, then hands the rest to directive or
 * instruction. Instructions pack opcode bytes up to four to a code word, with their operands in
 * the words that follow. Operands naming labels become fixups that run patches once every line is
 * read, before filling the image size, the default memory size and the special addresses.
 * writeFile then writes the header fields, texts and image as little-endian words.
 */
#include "tools/vrxasm/vrxasm.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "client/script/script_opcodes.h"

namespace vrxasm {

namespace {

// Lowest byte first.
void putWord(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A text is its byte length as a word followed by its bytes, with no padding.
void putText(std::vector<uint8_t>& out, const std::string& s) {
  putWord(out, uint32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// A patch made at the end: image word at receives the label's address plus offset, and line is
// kept for the error message.
struct Fixup {
  size_t at;
  std::string label;
  int64_t offset;
  bool relative;  // stored as target - at
  int line;
};

class Assembler {
 public:
  // Stops at the first bad line with its 1-based number; unknown labels are reported only after
  // all lines, with the line that used them.
  bool run(const std::string& source, FileImage& out, std::string& error) {
    std::istringstream in(source);
    std::string text;
    while (std::getline(in, text)) {
      ++line_;
      if (!statement(text, out)) {
        error = "line " + std::to_string(line_) + ": " + error_;
        return false;
      }
    }
    for (const Fixup& f : fixups_) {
      auto it = labels_.find(f.label);
      if (it == labels_.end()) {
        error = "line " + std::to_string(f.line) + ": unknown label " + f.label;
        return false;
      }
      const int64_t target = int64_t(it->second) + f.offset;
      // Relative operands store the target minus the operand's own index: a label at word 10 used
      // from word 4 stores 6.
      image_[f.at] = uint32_t(f.relative ? target - int64_t(f.at) : target);
    }
    out.image = image_;
    out.imageWords = uint32_t(image_.size());
    // Without .memory, memory is the image plus 64 words.
    if (!memorySet_) out.memoryWords = out.imageWords + 64;
    for (int i = 0; i < 4; ++i) {
      // Specials not given default to the last four memory words: with 256 words, 252, 253, 254
      // and 255.
      if (!specialSet_[i] && out.memoryWords >= 4) out.specials[i] = out.memoryWords - 4 + uint32_t(i);
      if (specialLabels_[i].empty()) continue;
      auto it = labels_.find(specialLabels_[i]);
      if (it == labels_.end()) {
        // This error carries no line number, since the directive's line is not kept.
        error = "unknown label " + specialLabels_[i];
        return false;
      }
      out.specials[i] = it->second;
    }
    return true;
  }

 private:
  bool fail(const std::string& message) {
    error_ = message;
    return false;
  }

  static std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return s.substr(a, b - a);
  }

  // Splits operands at commas and blanks, keeping quoted texts whole.
  bool operands(const std::string& rest, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < rest.size()) {
      if (std::isspace(uint8_t(rest[i])) || rest[i] == ',') {
        ++i;
        continue;
      }
      if (rest[i] == '"') {
        std::string t = "\"";
        ++i;
        while (i < rest.size() && rest[i] != '"') {
          // A backslash keeps the next character, turning n into a newline; the kept text starts
          // with a quote as a marker and drops the closing one.
          if (rest[i] == '\\' && i + 1 < rest.size()) {
            ++i;
            t += rest[i] == 'n' ? '\n' : rest[i];
          } else {
            t += rest[i];
          }
          ++i;
        }
        if (i >= rest.size()) return fail("unterminated text");
        ++i;
        out.push_back(t);
        continue;
      }
      size_t j = i;
      while (j < rest.size() && !std::isspace(uint8_t(rest[j])) && rest[j] != ',') ++j;
      out.push_back(rest.substr(i, j - i));
      i = j;
    }
    return true;
  }

  static bool number(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 0);
    // Base 0 accepts 0x hex and leading-0 octal, and the whole string must be consumed. The first
    // character must be a digit or sign, so label names never count as numbers. Values are later
    // cut to 32 bits, -1 becoming 0xFFFFFFFF.
    return *end == 0 && (std::isdigit(uint8_t(s[0])) || s[0] == '-' || s[0] == '+');
  }

  // A number now, or a label resolved at the end.
  bool value(const std::string& s, size_t at, bool relative = false) {
    int64_t v;
    // Relative operands always take the label path, so a plain number there is rejected as a bad
    // operand.
    if (!relative && number(s, v)) {
      image_[at] = uint32_t(v);
      return true;
    }
    std::string label = s;
    int64_t offset = 0;
    // Searching from index 1 leaves a leading sign alone; n+1 splits into label n and offset +1.
    const size_t sign = s.find_first_of("+-", 1);
    if (sign != std::string::npos) {
      if (!number(s.substr(sign), offset)) return fail("bad offset in " + s);
      label = s.substr(0, sign);
    }
    if (label.empty() || !(std::isalpha(uint8_t(label[0])) || label[0] == '_'))
      return fail("bad operand " + s);
    fixups_.push_back({at, label, offset, relative, line_});
    return true;
  }

  // Marks that no code word is open, so the next instruction starts a new one.
  void endWord() { codeWord_ = SIZE_MAX; }

  size_t emit(uint32_t v) {
    image_.push_back(v);
    return image_.size() - 1;
  }

  // Drops the leading quote marker that operands keeps.
  static std::string unquote(const std::string& s) { return s.substr(1); }

  bool directive(const std::string& name, const std::vector<std::string>& ops, FileImage& out) {
    auto one = [&](uint32_t& field) {
      int64_t v;
      if (ops.size() != 1 || !number(ops[0], v)) return fail(name + " needs a number");
      field = uint32_t(v);
      return true;
    };
    auto text = [&](std::string& field) {
      if (ops.size() != 1 || ops[0].empty() || ops[0][0] != '"') return fail(name + " needs a text");
      field = unquote(ops[0]);
      return true;
    };
    // Header directives only set fields and emit nothing, so they leave an open code word alone.
    if (name == ".stack") return one(out.stackWords);
    if (name == ".memory") {
      memorySet_ = true;
      return one(out.memoryWords);
    }
    if (name == ".team") return one(out.team);
    if (name == ".city") return one(out.city);
    if (name == ".spare") return one(out.spare);
    if (name == ".string1") return text(out.string1);
    if (name == ".string2") return text(out.string2);
    if (name == ".string3") return text(out.string3);
    static const char* const kSpecials[] = {".player", ".tick", ".pods", ".tanks"};
    for (int i = 0; i < 4; ++i) {
      if (name != kSpecials[i]) continue;
      if (ops.size() != 1) return fail(name + " needs a label");
      specialSet_[i] = true;
      int64_t v;
      if (number(ops[0], v))
        out.specials[i] = uint32_t(v);
      else
        specialLabels_[i] = ops[0];
      return true;
    }
    // Data words must not share a code word, so the open one is closed and the next instruction
    // starts after the data.
    endWord();
    if (name == ".word") {
      for (const std::string& op : ops)
        if (!value(op, emit(0))) return false;
      return true;
    }
    if (name == ".text") {
      if (ops.size() != 1 || ops[0].empty() || ops[0][0] != '"') return fail(".text needs a text");
      emitText(unquote(ops[0]), false);
      return true;
    }
    return fail("unknown directive " + name);
  }

  void emitText(const std::string& t, bool withLength) {
    if (withLength) emit(uint32_t(t.size()));
    // Rounds up with room for at least one zero byte: "k" takes one word, "abcd" takes two.
    const size_t words = (t.size() + 4) / 4;
    const size_t first = image_.size();
    image_.resize(first + words, 0);
    // Bytes fill each word from its low end.
    for (size_t i = 0; i < t.size(); ++i)
      image_[first + i / 4] |= uint32_t(uint8_t(t[i])) << (8 * (i % 4));
  }

  bool instruction(int op, const std::vector<std::string>& ops) {
    const ScriptOpInfo& info = kScriptOps[op];
    // PUSHSTR takes one text operand whatever its table entry says about immediates.
    const size_t wanted = op == OP_PUSHSTR ? 1 : info.immediates;
    if (ops.size() != wanted)
      return fail(std::string(info.name) + " takes " + std::to_string(wanted) + " operand(s)");
    // PUSH never takes a word's last slot: beside the opcode that uses its
    // constant, the machine runs both in one step.
    if (codeWord_ == SIZE_MAX || slot_ == 4 || (op == OP_PUSH && slot_ == 3)) {
      codeWord_ = emit(0);
      slot_ = 0;
    }
    // The opcode goes in byte slot_ of the open code word, lowest byte first.
    image_[codeWord_] |= uint32_t(op) << (8 * slot_++);
    if (op == OP_PUSHSTR) {
      if (ops[0].empty() || ops[0][0] != '"') return fail("PUSHSTR needs a text");
      emitText(unquote(ops[0]), true);
    } else if (op == OP_HANDLER) {
      // HANDLER's first two operand words are relative to their own index; the mask is absolute.
      const size_t skip = emit(0), action = emit(0), mask = emit(0);
      if (!value(ops[0], skip, true) || !value(ops[1], action, true) || !value(ops[2], mask))
        return false;
    } else {
      for (const std::string& s : ops)
        if (!value(s, emit(0))) return false;
    }
    // Control may leave here: what follows must start a word of its own.
    if (op == OP_JMP || op == OP_HALT || op == OP_HANDLER || op == OP_JZ || op == OP_FORSTEP ||
        op == OP_ANDTHEN || op == OP_ORELSE)
      endWord();
    return true;
  }

  // A semicolon outside quotes starts a comment. Colon-ended words before any blank or quote are
  // labels, so act: l: NEWGROUP gives both labels the address of the same new word.
  bool statement(const std::string& raw, FileImage& out) {
    std::string s;
    bool quoted = false;
    for (char c : raw) {
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) break;
      s += c;
    }
    s = trim(s);
    while (!s.empty()) {
      const size_t colon = s.find(':');
      const size_t space = s.find_first_of(" \t\"");
      if (colon == std::string::npos || (space != std::string::npos && space < colon)) break;
      const std::string label = s.substr(0, colon);
      if (labels_.count(label)) return fail("label " + label + " defined twice");
      // Labels close the open code word so they always name the start of a word.
      endWord();
      labels_[label] = uint32_t(image_.size());
      s = trim(s.substr(colon + 1));
    }
    if (s.empty()) return true;
    const size_t space = s.find_first_of(" \t");
    const std::string name = s.substr(0, space);
    std::vector<std::string> ops;
    if (space != std::string::npos && !operands(s.substr(space), ops)) return false;
    // name is never empty here because s was trimmed and is not empty.
    if (name[0] == '.') return directive(name, ops, out);
    const int op = scriptOpByName(name.c_str());
    if (op < 0) return fail("unknown opcode " + name);
    return instruction(op, ops);
  }

  int line_ = 0;
  std::string error_;
  std::vector<uint32_t> image_;
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
  std::string specialLabels_[4];
  bool specialSet_[4] = {};
  // SIZE_MAX means no code word is open; slot_ is the next free byte in the open one.
  size_t codeWord_ = SIZE_MAX;
  int slot_ = 0;
  bool memorySet_ = false;
};

}  // namespace

// Field order: magic, version, stack, memory and image sizes, three texts, team, city, spare, four
// specials, then the image.
std::vector<uint8_t> writeFile(const FileImage& f) {
  std::vector<uint8_t> out(f.magic, f.magic + 4);
  putWord(out, f.version);
  putWord(out, f.stackWords);
  putWord(out, f.memoryWords);
  putWord(out, f.imageWords);
  putText(out, f.string1);
  putText(out, f.string2);
  putText(out, f.string3);
  putWord(out, f.team);
  putWord(out, f.city);
  putWord(out, f.spare);
  for (uint32_t s : f.specials) putWord(out, s);
  for (uint32_t w : f.image) putWord(out, w);
  return out;
}

bool assemble(const std::string& source, FileImage& out, std::string& error) {
  return Assembler().run(source, out, error);
}

std::vector<uint8_t> assembleOrThrow(const std::string& source) {
  FileImage image;
  std::string error;
  // The assembler's message becomes the exception text.
  if (!assemble(source, image, error)) throw std::runtime_error(error);
  return writeFile(image);
}

}  // namespace vrxasm
