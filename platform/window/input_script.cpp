/*
 * Turns script text into a list of ScriptedInput records, one for each non-blank line, or into
 * nothing at all when any line is malformed, with "line N: reason" put in error. Each line loses a
 * trailing carriage return and everything from "#" on. It is then read word by word: an optional
 * "name:" program prefix, the time word, the verb, the verb's arguments, and nothing else.
 */
#include "platform/window/input_script.h"

#include <charconv>

#include "platform/os/path.h"
#include "platform/window/keys.h"

namespace platform {
namespace {

// Skips leading blanks and tabs, returns the word that follows and leaves rest at the blank after
// it: "  key ESCAPE" gives "key" and leaves " ESCAPE". At the end of the text it returns an empty
// word.
std::string_view nextWord(std::string_view& rest) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  size_t j = i;
  while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
  std::string_view word = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return word;
}

// Succeeds only when the whole word is a number that fits T, so "12x", "" and, for the unsigned
// time, "-1" all fail.
template <typename T>
bool toNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<std::vector<ScriptedInput>> parseInputScript(std::string_view text,
                                                           std::string* error) {
  std::vector<ScriptedInput> events;
  size_t lineNo = 0;
  auto fail = [&](const char* why) -> std::optional<std::vector<ScriptedInput>> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNo;
    // Dropping the carriage return lets files with CR LF endings parse the same as LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t hash = line.find('#');
    // "#" ends the line even inside a text event, so typed text cannot contain it.
    if (hash != std::string_view::npos) line = line.substr(0, hash);

    std::string_view rest = line;
    std::string_view when = nextWord(rest);
    if (when.empty()) continue;
    ScriptedInput ev;
    if (when.back() == ':') {
      if (when.size() == 1) return fail("empty program name");
      ev.program = std::string(when.substr(0, when.size() - 1));
      when = nextWord(rest);
      if (when.empty()) return fail("nothing after the program name");
    }
    // "@0" is accepted and is due at once, while a pass number must be at least 1 because passes
    // count from 1.
    if (when[0] == '@') {
      ev.atMillis = true;
      if (!toNumber(when.substr(1), ev.at)) return fail("bad time");
    } else if (!toNumber(when, ev.at) || ev.at == 0) {
      return fail("bad pass number");
    }
    const std::string_view verb = nextWord(rest);
    auto button = [&]() -> bool {
      const std::string_view b = nextWord(rest);
      if (equalsIgnoreCase(b, "left"))
        ev.button = 0;
      else if (equalsIgnoreCase(b, "right"))
        ev.button = 1;
      else if (equalsIgnoreCase(b, "middle"))
        ev.button = 2;
      else
        return false;
      return true;
    };
    auto point = [&]() -> bool {
      // Coordinates must fit a signed 16-bit word, since makeLParam packs them into an lParam.
      return toNumber(nextWord(rest), ev.x) && toNumber(nextWord(rest), ev.y) && ev.x >= -32768 &&
             ev.x < 32768 && ev.y >= -32768 && ev.y < 32768;
    };
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
      ev.kind = verb == "key"       ? ScriptedInput::Kind::Key
                : verb == "keydown" ? ScriptedInput::Kind::KeyDown
                                    : ScriptedInput::Kind::KeyUp;
      const auto vk = virtualKeyFromName(nextWord(rest));
      if (!vk) return fail("unknown key");
      ev.vk = *vk;
    } else if (verb == "text") {
      ev.kind = ScriptedInput::Kind::Text;
      // Only the one blank after the verb is removed, so any further leading blanks are typed.
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
      // Blanks before a trailing comment are not typed.
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      ev.text = std::string(rest);
      rest = {};
    } else if (verb == "move") {
      ev.kind = ScriptedInput::Kind::Move;
      if (!point()) return fail("bad point");
    } else if (verb == "click" || verb == "down" || verb == "up") {
      ev.kind = verb == "click"  ? ScriptedInput::Kind::Click
                : verb == "down" ? ScriptedInput::Kind::ButtonDown
                                 : ScriptedInput::Kind::ButtonUp;
      if (!button()) return fail("bad button");
      if (!point()) return fail("bad point");
    } else if (verb == "close") {
      ev.kind = ScriptedInput::Kind::Close;
    } else {
      return fail("unknown event");
    }
    // A word left over after the verb's arguments rejects the line, as in "close now".
    if (!nextWord(rest).empty()) return fail("trailing words");
    events.push_back(std::move(ev));
  }
  return events;
}

}  // namespace platform
