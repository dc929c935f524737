// vrxasm: assembles mission script source into the ".vrx" file the client
// loads. One statement a line; ";" starts a comment.
//
//   label:                 a name for the next word (starts a new code word)
//   OPNAME operand...      an opcode; its operands are its immediates
//   .word v, v ...         data words (numbers or labels)
//   .text "chars"          a terminated text padded to whole words
//   .stack n  .memory n  .team n  .city n  .spare n
//   .string1 "t"  .string2 "t"  .string3 "t"
//   .player l  .tick l  .pods l  .tanks l     the four special addresses
//
// Opcodes are packed four to a code word, their immediates after it. A new
// code word starts at every label and after every opcode that may jump
// (JMP, JZ, FORSTEP, ANDTHEN, ORELSE, HANDLER, whose condition starts at
// the next word) or end the run (HALT), and before a PUSH that would take
// a word's last slot (kept beside the opcode that uses its constant). HANDLER takes the label after
// the handler, the label of its action and the mask, and stores the two
// offsets the machine expects. PUSHSTR takes a quoted text. Numbers are
// decimal or 0x hex, optionally negative; label+n and label-n add offsets.
// Without .memory, memory is the image plus 64 words; special variables
// not placed sit in the last four words of memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrxasm {

// The fields of a script file, written as given (tests use it for broken
// headers).
struct FileImage {
  char magic[4] = {'X', '2', 'R', 'V'};
  uint32_t version = 288;
  uint32_t stackWords = 64;
  uint32_t memoryWords = 0;
  uint32_t imageWords = 0;
  std::string string1, string2, string3;
  uint32_t team = 0, city = 0, spare = 0;
  uint32_t specials[4] = {};
  std::vector<uint32_t> image;
};

std::vector<uint8_t> writeFile(const FileImage& file);

// True with the image filled; false with a message "line N: ..." in error.
bool assemble(const std::string& source, FileImage& out, std::string& error);
// assemble + writeFile; throws std::runtime_error on a source error (tests).
std::vector<uint8_t> assembleOrThrow(const std::string& source);

}  // namespace vrxasm
