// Scripted input that types one line on the client's chat console: the
// console key at `pass`, the line's characters on the next pass, Return on
// the one after.
#pragma once

#include <string>

namespace e2e {

inline std::string console(int pass, const char* line) {
  return std::to_string(pass) + " text '\n" + std::to_string(pass + 1) + " text " + line + "\n" +
         std::to_string(pass + 2) + " key RETURN\n";
}

}  // namespace e2e
