/*
 * Parses an Events script line by line into the EventScript's public lists: briefing pages, sound
 * and map file names, labelled paths, timed map events and debriefing blocks. Read feeds each line
 * to ParseLine, which skips blank and comment lines and dispatches on state_ to one Parser method.
 * At top level, section words switch state_, and each section's end word moves it back out. The
 * current path, event, block and page pointers carry the section being filled from one line to the
 * next. After reading, events are stably sorted by start time and walked with FirstEvent and
 * NextEvent.
 */
#include "frontend/screens/campaign/event_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frontend/screens/campaign/text_utils.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/mem_text_file.h"

namespace {

// Delimiter sets: S1 splits on blanks only, S2 also on commas, S3 also on double quotes, S4 only
// on quotes and line ends so blanks stay inside text, and S5 also on the percent sign so a scale
// such as 150% reads as 150.
const char* const S1 = " \n\r\t";
const char* const S2 = " ,\n\r\t";
const char* const S3 = " ,\"\n\r\t";
const char* const S4 = "\"\n\r";
const char* const S5 = " %,\n\r\t";

// Case-insensitive match; a null on either side is no match, so a missing optional token can be
// tested directly without a separate null check.
bool same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// atoi, kept within 32 bits.
int32_t number(const char* text) {
  if (!text) return 0;
  // Text with no leading digits yields 0, and 99999999999 clamps to INT32_MAX.
  const long long value = std::strtoll(text, nullptr, 10);
  return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Negates through unsigned arithmetic, so INT32_MIN wraps to itself instead of overflowing; 10
// gives -10.
int32_t negate(int32_t v) { return int32_t(0u - uint32_t(v)); }

// strtok over one line, the delimiter set chosen per token. Tokens are cut
// in place, so every token handed out stays valid with the line.
class Tokens {
 public:
  explicit Tokens(const char* line) : text_(line) {}
  // Skips leading delimiters from at_, then ends the token at the next delimiter by writing a
  // terminator there and resuming one past it; returns null once the line is used up, and every
  // later call stays null.
  const char* Next(const char* delimiters) {
    const size_t start = at_ < text_.size() ? text_.find_first_not_of(delimiters, at_)
                                            : std::string::npos;
    if (start == std::string::npos) {
      at_ = text_.size();
      return nullptr;
    }
    const size_t end = text_.find_first_of(delimiters, start);
    if (end == std::string::npos) {
      at_ = text_.size();
    } else {
      text_[end] = '\0';
      at_ = end + 1;
    }
    return text_.c_str() + start;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// Turns each two-character backslash-n escape into a line feed; the scan resumes just after the
// inserted character, so the four characters a, backslash, n, b become three.
std::string withLineFeeds(std::string text) {
  size_t at = 0;
  while ((at = text.find("\\n", at)) != std::string::npos) {
    text.replace(at, 2, "\n");
    at++;
  }
  return text;
}

}  // namespace

// Parses one line of the current section; built anew for each line, it holds the script it writes
// into and the line number used by every error message.
class EventScript::Parser {
 public:
  Parser(EventScript& script, int32_t line) : s_(script), line_(line) {}

  [[noreturn]] void Fail(const char* message) const {
    FatalError("%s at line: '%d'", message, line_);
  }
  [[noreturn]] void FailPlain(const char* format) const {
    // Messages whose own text carries the line number.
    char text[256];
    std::snprintf(text, sizeof text, format, line_);
    FatalError("%s", text);
  }
  // Used for every required token: the next token, or a fatal error carrying the message.
  const char* Need(Tokens& t, const char* delimiters, const char* message) const {
    const char* token = t.Next(delimiters);
    if (!token) Fail(message);
    return token;
  }
  // A colour channel keeps only the low 8 bits of the number, so 300 becomes 44 and -1 becomes
  // 255.
  uint8_t Colour(Tokens& t, const char* message) const {
    return uint8_t(number(Need(t, S2, message)));
  }

  void TopLevel(const char* line);
  void PathPoint(const char* line);
  void Command(const char* line);
  void BriefingText(const char* line);
  void DebriefingHeader(const char* line);
  void DebriefingPage(const char* line);

 private:
  EventCommand Zoom(Tokens& t);
  EventCommand Add(Tokens& t);
  EventCommand Highlight(Tokens& t);
  uint32_t EventTime(const char* token) const {
    // Time tokens of EVENT lines are kept to 31 characters.
    return s_.ParseTime(std::string(token).substr(0, 31).c_str());
  }

  EventScript& s_;
  int32_t line_;
};

// Splits on colons: 1:30.5 gives 1 minute plus trunc(30.5 x 1000) = 30500 ms, 90500 in all. A
// token starting with a colon, such as :45, has no minutes, and its first piece is the seconds.
uint32_t EventScript::ParseTime(const char* token) const {
  if (!token || !*token) return 0;
  Tokens t(token);
  const char* first = t.Next(":");
  if (!first) return 0;
  int64_t minutes = 0;
  const char* seconds = first;
  if (token[0] != ':') {
    minutes = number(first);
    seconds = t.Next(":");
    if (!seconds) FatalError("Colon(:) missing in time string on line: '%d'", lineNumber_);
  }
  // Seconds may be fractional; infinities and NaN count as 0, and the clamp keeps the later
  // integer conversion defined.
  double ms = std::trunc(std::atof(seconds) * 1000.0);
  if (!std::isfinite(ms)) ms = 0;
  ms = std::clamp(ms, -4294967296.0, 4294967296.0);
  // A negative total wraps modulo 2^32 through the unsigned conversions.
  return uint32_t(uint64_t(minutes * 60000 + int64_t(ms)));
}

// Outside any section, the first word either opens a section or sets a file name; any other word
// is fatal.
void EventScript::Parser::TopLevel(const char* line) {
  Tokens t(line);
  const char* word = t.Next(S1);
  if (!word) return;
  if (same(word, "BRIEFINGTEXT")) {
    // Makes sure a slot exists for the page being started and empties it, so a second BRIEFINGTEXT
    // before ENDTEXT starts that page over.
    s_.briefingPages.resize(size_t(s_.completedPages) + 1);
    s_.briefingPages[size_t(s_.completedPages)].clear();
    s_.state_ = 3;
  } else if (same(word, "DEBRIEFING")) {
    s_.state_ = 4;
  } else if (same(word, "SOUNDFILE")) {
    const char* name = t.Next(S1);
    if (!name) FailPlain("SoundFile missing at line: %d");
    s_.soundFile = name;
    // The name is stored before the check, and the check ends the program when DataFileExists
    // reports the file absent.
    if (!DataFileExists(name)) FailPlain("Acutal SoundFile missing at line: %d");
  } else if (same(word, "MAPFILE")) {
    const char* name = t.Next(S1);
    if (!name) FailPlain("MapFile missing at line: %d");
    s_.mapFile = name;
    if (!DataFileExists(name)) FailPlain("Acutal MapFile missing at line: %d");
  } else if (same(word, "NEWPATH")) {
    const char* label = t.Next(S1);
    if (!label) FailPlain("Path name missing at line: %d");
    // The list owns the path; currentPath_ only points at the newest one until ENDPATH.
    s_.paths.push_back(std::make_unique<EventPath>());
    s_.paths.back()->label = label;
    s_.currentPath_ = s_.paths.back().get();
    s_.state_ = 1;
  } else if (same(word, "EVENT")) {
    const char* start = t.Next(S1);
    if (!start) FailPlain("Start time missing at line: %d");
    auto event = std::make_unique<MapEvent>();
    event->start = EventTime(start);
    // An optional 'for <duration>' may follow the start time; any other word there is ignored, and
    // the duration stays 0.
    const char* more = t.Next(S1);
    if (same(more, "for")) {
      const char* duration = t.Next(S1);
      if (!duration) FailPlain("Duration time missing at line: %d");
      event->duration = EventTime(duration);
    }
    s_.events.push_back(std::move(event));
    s_.currentEvent_ = s_.events.back().get();
    s_.state_ = 2;
  } else {
    FailPlain("Unrecognized section name on line: %d");
  }
}

// Each line inside NEWPATH is one x, y point split on blanks or commas; a lone word without a y is
// fatal unless it is ENDPATH, and a non-numeric coordinate reads as 0.
void EventScript::Parser::PathPoint(const char* line) {
  Tokens t(line);
  const char* x = t.Next(S2);
  if (!x) return;
  if (same(x, "ENDPATH")) {
    s_.state_ = 0;
    s_.currentPath_ = nullptr;
    return;
  }
  const char* y = t.Next(S2);
  if (!y) Fail("Path point without y coord");
  const int32_t px = number(x);
  if (s_.currentPath_) s_.currentPath_->points.emplace_back(px, number(y));
}

// Reads TO, then either a named destination (first character a letter, with coordinates set to -1,
// -1) or an x and y, then an optional AT scale.
EventCommand EventScript::Parser::Zoom(Tokens& t) {
  EventCommand c;
  c.kind = EVENT_ZOOM;
  const char* to = Need(t, S2, "Error in Zoom command");
  if (!same(to, "TO")) Fail("Error in Zoom command (Missing 'to')");
  const char* destination = Need(t, S2, "Error in Zoom command (No destination)");
  if (std::isalpha(static_cast<unsigned char>(destination[0]))) {
    c.name = destination;
    c.a = c.b = -1;
  } else {
    c.a = number(destination);
    c.b = number(Need(t, S2, "Error in Zoom command (No y coord)"));
  }
  if (const char* at = t.Next(S2)) {
    if (!same(at, "AT")) Fail("Error in Zoom command");
    // S5 lets the scale carry a percent sign.
    c.parameter = number(Need(t, S5, "Error in Zoom command (No scale value)"));
  }
  return c;
}

// Reads icon and name, then one placement: AT x y, TRACK path with an optional pan word, or LEADER
// leader dx dy. Then comes the required ANGLE, an optional COLOR r g b and an optional quoted
// text.
EventCommand EventScript::Parser::Add(Tokens& t) {
  EventCommand c;
  c.kind = EVENT_ADD;
  c.icon = Need(t, S2, "Error in Add command (No icon)");
  c.name = Need(t, S2, "Error in Add command (No name)");
  const char* placement = Need(t, S2, "Error in Add command (no AT, TRACK or LEADER)");
  if (same(placement, "AT")) {
    c.a = number(Need(t, S2, "Error in Add command (No x coord)"));
    c.b = number(Need(t, S2, "Error in Add command (No y coord)"));
  } else if (same(placement, "TRACK")) {
    c.target = Need(t, S3, "Error in Add command (no path)");
    // The pan word is always taken, so it must stand before ANGLE.
    const char* pan = t.Next(S3);
    c.flag = pan && !same(pan, "NOPAN") ? 1 : 0;
  } else if (same(placement, "LEADER")) {
    c.target = Need(t, S3, "Error in Add command (no leader specified)");
    // LEADER offsets are stored negated: 10, -4 become -10, 4.
    c.a = negate(number(Need(t, S2, "Error in Add command (No x coord)")));
    c.b = negate(number(Need(t, S2, "Error in Add command (No y coord)")));
  } else {
    Fail("Error in Add command (no AT, TRACK or LEADER)");
  }
  const char* angle = t.Next(S2);
  if (!same(angle, "ANGLE")) Fail("Error in Add command (no ANGLE)");
  c.d = number(Need(t, S2, "Error in Add command (No stated angle)"));
  if (same(t.Next(S2), "COLOR")) {
    c.red = Colour(t, "Error in Add command (No red value in color)");
    c.green = Colour(t, "Error in Add command (No green value in color)");
    c.blue = Colour(t, "Error in Add command (No blue value in color)");
  }
  // S4 splits only on quotes and line ends, so the text keeps its blanks and stops at the closing
  // quote.
  const char* text = t.Next(S4);
  if (text) {
    c.text = text;
  } else if (same(c.icon.c_str(), "TEXT") || same(c.icon.c_str(), "WAYPOINT")) {
    FailPlain("Error, no text for text symbol at line: '%d'");
  }
  return c;
}

// Reads a name, then either ON target or an x, y position, then RADIUS with start and end values
// (c, d), and a required COLOR r g b.
EventCommand EventScript::Parser::Highlight(Tokens& t) {
  EventCommand c;
  c.kind = EVENT_HIGHLIGHT;
  c.name = Need(t, S2, "Error in Highlight command (No name)");
  const char* where = Need(t, S2, "Error in Highlight command (No x coord)");
  if (same(where, "ON")) {
    c.target = Need(t, S2, "Error in Highlight command (No dest object name)");
  } else {
    c.a = number(where);
    c.b = number(Need(t, S2, "Error in Highlight command (No y coord)"));
  }
  if (!same(t.Next(S2), "RADIUS")) Fail("Error in Highlight command (No radius specified)");
  c.c = number(Need(t, S2, "Error in Highlight command (No starting radius)"));
  c.d = number(Need(t, S2, "Error in Highlight command (No final radius)"));
  if (!same(t.Next(S2), "COLOR")) Fail("Error in Highlight command (No color specified)");
  c.red = Colour(t, "Error in Add command (No red value in color)");
  c.green = Colour(t, "Error in Add command (No green value in color)");
  c.blue = Colour(t, "Error in Add command (No blue value in color)");
  return c;
}

// Inside EVENT, each line is one map command appended to the current event; ENDEVENT returns to
// top level.
void EventScript::Parser::Command(const char* line) {
  Tokens t(line);
  const char* word = t.Next(S2);
  if (!word) return;
  if (same(word, "ENDEVENT")) {
    s_.state_ = 0;
    s_.currentEvent_ = nullptr;
    return;
  }
  EventCommand c;
  if (same(word, "ZOOM")) {
    c = Zoom(t);
  } else if (same(word, "ADD")) {
    c = Add(t);
  } else if (same(word, "TRACK")) {
    c.kind = EVENT_TRACK;
    c.name = Need(t, S1, "Error in Track command (No symbol referenced)");
    const char* with = Need(t, S1, "Error in Track command");
    if (!same(with, "WITH")) Fail("Error in Track command (No WITH)");
    c.target = Need(t, S1, "Error in Track command (No path referenced)");
    const char* pan = t.Next(S3);
    c.flag = pan && !same(pan, "NOPAN") ? 1 : 0;
  } else if (same(word, "FOLLOW")) {
    c.kind = EVENT_FOLLOW;
    c.target = Need(t, S1, "Error in Follow command (No symbol referenced)");
    const char* with = t.Next(S1);
    if (!same(with, "WITH")) Fail("Error in Follow command (No WITH)");
    c.name = Need(t, S1, "Error in (No WITH)  command (No path referenced)");
  } else if (same(word, "BREAKOFF")) {
    c.kind = EVENT_BREAKOFF;
    c.name = Need(t, S1, "Error in Follow command (No symbol referenced)");
  } else if (same(word, "NEXTPAGE")) {
    c.kind = EVENT_NEXTPAGE;
  } else if (same(word, "PLAY")) {
    c.kind = EVENT_PLAY;
    c.icon = Need(t, S3, "Error in Play command");
  } else if (same(word, "DELETE")) {
    c.kind = EVENT_DELETE;
    c.name = Need(t, S2, "Error in Delete command (No name)");
    c.flag = same(t.Next(S3), "EXPLODE") ? 1 : 0;
  } else if (same(word, "SETFONT")) {
    c.kind = EVENT_SETFONT;
    c.target = Need(t, S2, "Error in Blink command (No name)");
  } else if (same(word, "BLINKON")) {
    c.kind = EVENT_BLINKON;
    c.name = Need(t, S2, "Error in Blink command (No name)");
    const char* on = t.Next(S2);
    // Blink timings default to 666 and 333 when omitted; the second is read only when the first is
    // present.
    c.a = on ? number(on) : 666;
    const char* off = on ? t.Next(S2) : nullptr;
    c.b = off ? number(off) : 333;
  } else if (same(word, "BLINKOFF")) {
    c.kind = EVENT_BLINKOFF;
    c.name = Need(t, S1, "Error in Follow command (No symbol referenced)");
  } else if (same(word, "HIGHLIGHT")) {
    c = Highlight(t);
  } else {
    // Returns before the append, so an unrecognised command adds nothing and raises no error.
    return;
  }
  if (s_.currentEvent_) s_.currentEvent_->commands.push_back(std::move(c));
}

// Only the text up to the first quote after any leading quotes is kept, so a quoted line adds just
// what lies between its quotes.
void EventScript::Parser::BriefingText(const char* line) {
  Tokens t(line);
  const char* text = t.Next(S4);
  if (!text) return;
  // Blanks are text here, so only a bare ENDTEXT ends the page.
  if (same(text, "ENDTEXT")) {
    // completedPages moves on, so the next BRIEFINGTEXT fills a new slot.
    s_.completedPages++;
    s_.state_ = 0;
    return;
  }
  s_.briefingPages.resize(std::max(s_.briefingPages.size(), size_t(s_.completedPages) + 1));
  // Lines are appended with no separator; line breaks come only from backslash-n escapes.
  s_.briefingPages[size_t(s_.completedPages)] += withLineFeeds(text);
}

// Any first word other than ENDDEBRIEFING opens a block, and the second word is its sound file;
// the first word itself is not stored.
void EventScript::Parser::DebriefingHeader(const char* line) {
  Tokens t(line);
  const char* word = t.Next(S1);
  if (!word) return;
  if (same(word, "ENDDEBRIEFING")) {
    s_.state_ = 0;
    return;
  }
  const char* sound = t.Next(S1);
  if (!sound) FailPlain("No sound file for Debriefing Text on line: '%d'");
  s_.blocks.push_back(std::make_unique<DebriefingBlock>());
  s_.currentBlock_ = s_.blocks.back().get();
  s_.currentBlock_->soundFile = sound;
  // Clearing the page pointer makes text or END before the block's first PAGE fatal.
  s_.currentPage_ = nullptr;
  if (!DataFileExists(sound)) FailPlain("Acutal Debriefing SoundFile missing at line: %d");
  s_.state_ = 5;
}

// Inside a block, PAGE start [FOR duration] opens a page, a quoted line adds its text to that
// page, and END closes the block, returning to state 4 for the next block header.
void EventScript::Parser::DebriefingPage(const char* line) {
  Tokens t(line);
  const char* word = t.Next(S1);
  if (!word) return;
  if (same(word, "END")) {
    if (!s_.currentPage_) FailPlain("END before any PAGE of debriefing text on line: '%d'");
    // Only the last page is checked; earlier pages may keep a duration of 0.
    if (s_.currentPage_->duration == 0) {
      FailPlain("No Duration on last page of debriefing text on line: '%d'");
    }
    s_.state_ = 4;
    return;
  }
  if (word[0] == '"') {
    // The text runs from the first quote to the last on the whole line, so quotes inside it stay;
    // with a single quote, both positions match and the line is fatal.
    const std::string whole(line);
    const size_t open = whole.find('"');
    const size_t close = whole.rfind('"');
    if (close == open) FailPlain("No closing quote in text on line: '%d'");
    if (!s_.currentPage_) FailPlain("Debriefing text before any PAGE on line: '%d'");
    s_.currentPage_->text += withLineFeeds(whole.substr(open + 1, close - open - 1));
    return;
  }
  if (!same(word, "PAGE")) FailPlain("No PAGE command in debriefing text on line: '%d'");
  const char* start = t.Next(S1);
  if (!start) FailPlain("No Start time in debriefing text on line: '%d'");
  TimedPage page;
  page.start = s_.ParseTime(start);
  if (const char* forWord = t.Next(S1)) {
    if (!same(forWord, "FOR")) FailPlain("No FOR in debriefing text on line: '%d'");
    const char* duration = t.Next(S1);
    if (!duration) FailPlain("No Duration in debriefing text on line: '%d'");
    page.duration = s_.ParseTime(duration);
  }
  s_.currentBlock_->pages.push_back(std::move(page));
  // The pointer refers into the block's vector, so it is taken again after each push_back because
  // growth may move the pages.
  s_.currentPage_ = &s_.currentBlock_->pages.back();
}

void EventScript::ParseLine(char* line) {
  // Cuts the line at its first CR or LF, then skips empty lines and lines whose first non-blank is
  // ';' or '/'.
  line[std::strcspn(line, "\r\n")] = 0;
  if (!*line) return;
  const char* first = line;
  while (*first && std::isspace(static_cast<unsigned char>(*first))) first++;
  if (*first == ';' || *first == '/') return;
  Parser parser(*this, lineNumber_);
  switch (state_) {
    case 0: parser.TopLevel(line); break;
    case 1: parser.PathPoint(line); break;
    case 2: parser.Command(line); break;
    case 3: parser.BriefingText(line); break;
    case 4: parser.DebriefingHeader(line); break;
    case 5: parser.DebriefingPage(line); break;
    // An unknown state falls back to top level without parsing the line.
    default: state_ = 0; break;
  }
}

// Always reports success; a parse error ends the program through FatalError instead of returning.
bool EventScript::Open(const char* fileName) {
  MemTextFile file(fileName);
  Read(file);
  return true;
}

bool EventScript::OpenBytes(const uint8_t* data, size_t size) {
  MemTextFile file(data, size);
  Read(file);
  return true;
}

void EventScript::Read(MemTextFile& file) {
  lineNumber_ = 0;
  // Longer lines come in pieces of 255 characters, each read as a line.
  char line[256];
  while (file.GetLine(line, sizeof line)) {
    lineNumber_++;
    ParseLine(line);
  }
  // The stable sort keeps events with equal start times in file order, and the cursor reset makes
  // FirstEvent and NextEvent start over.
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a->start < b->start; });
  eventCursor_ = 0;
}

// Scans every path even after a match so that a duplicate label is caught; null when none matches.
EventPath* EventScript::FindPath(const char* label) {
  EventPath* found = nullptr;
  for (const auto& path : paths) {
    if (!same(path->label.c_str(), label)) continue;
    if (found) FatalError("Found more than one path with the same label: '%s'", label);
    found = path.get();
  }
  return found;
}

MapEvent* EventScript::FirstEvent() {
  eventCursor_ = 0;
  return NextEvent();
}

// Shares eventCursor_ with FirstEvent; past the end, it keeps returning null.
MapEvent* EventScript::NextEvent() {
  return eventCursor_ < events.size() ? events[eventCursor_++].get() : nullptr;
}

// Null for a negative or too large index.
const DebriefingBlock* EventScript::GetDebriefingBlock(int32_t index) const {
  return index >= 0 && size_t(index) < blocks.size() ? blocks[size_t(index)].get() : nullptr;
}
