// Scripted player input (VORANTIS_INPUT): one event a line, "#" starts a
// comment. The first word is the pass of the program's message pump at which
// the event is delivered (1 is the first pass), or "@" and milliseconds since
// start ("@1500"). Events:
//   key NAME | keydown NAME | keyup NAME   a virtual key by name or number
//   text CHARACTERS...                     typed characters (rest of line)
//   move X Y                               mouse to client coordinates
//   click BUTTON X Y | down BUTTON X Y | up BUTTON X Y   (left, right, middle)
//   close                                  the window's close button
// A line may begin with a program's name and a colon ("frontend: 5 key
// ESCAPE"): it then goes to that program only ("frontend.fun" answers to
// "frontend"); lines without one go to every program. Passes and
// milliseconds count from the start of each run of a program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptedInput {
  enum class Kind { Key, KeyDown, KeyUp, Text, Move, Click, ButtonDown, ButtonUp, Close };
  bool atMillis = false;  // when: pump pass, or milliseconds since start
  uint32_t at = 0;
  Kind kind = Kind::Key;
  int vk = 0;
  std::string text;
  int button = 0;  // 0 left, 1 right, 2 middle
  int x = 0, y = 0;
  std::string program;  // empty: every program
};

std::optional<std::vector<ScriptedInput>> parseInputScript(std::string_view text,
                                                           std::string* error = nullptr);

}  // namespace platform
