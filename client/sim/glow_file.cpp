// The ".glo" file: a map's static glows as text, four lines a glow, read
// when a map loads and written back by the glow editor.
#include "client/sim/glows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/sim/glows_internal.h"
#include "client/util/debug_log.h"
#include "client/util/load_file.h"
#include "platform/os/file.h"

using namespace glow_detail;

namespace {

constexpr size_t kMaxLine = 100;

// Reads "%f"-style numbers with sscanf-like leniency; a field that cannot be
// read keeps its default.
bool readFloat(const char*& p, float* out) {
  // strtod skips leading whitespace itself. A NaN is consumed but leaves the default. Huge values
  // are clamped so they stay within float range.
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  if (std::isnan(v)) return true;
  *out = static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
  return true;
}

bool readInt(const char*& p, int32_t* out) {
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p) return false;
  p = end;
  *out = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  return true;
}

bool expect(const char*& p, char c) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != c) return false;
  ++p;
  return true;
}

// "(%d,%d,%d) %d %d %d" after the record's name.
void parseFirst(const char* line, GloRecord& r) {
  const char* p = line;
  while (*p && *p != ' ' && *p != '\t') ++p;  // the name
  // Reading stops at the first field that fails, so the earlier fields keep what was read and the
  // later ones keep their defaults. Of the three bracketed numbers, only the middle one is stored,
  // as heightOffset.
  int32_t a = 0, offset = 0, c = 0;
  if (!expect(p, '(') || !readInt(p, &a) || !expect(p, ',') || !readInt(p, &offset) ||
      !expect(p, ',') || !readInt(p, &c) || !expect(p, ')')) {
    return;
  }
  r.heightOffset = offset;
  if (!readInt(p, &r.type)) return;
  if (!readInt(p, &r.flare)) return;
  readInt(p, &r.period);
}

void parseTriple(const char* line, char open, float out[3]) {
  const char* p = line;
  if (!expect(p, open)) return;
  // A field that fails ends the parse, so it and the remaining fields keep the caller's zeros.
  for (int i = 0; i < 3; ++i) {
    while (*p == ' ') ++p;
    if (!readFloat(p, &out[i])) return;
    if (i < 2 && !expect(p, ',')) return;
  }
}

// A record's name starts with a letter (or '_').
bool nameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::vector<GloRecord> ParseGloText(std::span<const uint8_t> text) {
  // Lines of at most 100 characters: a longer one is read in pieces of 100,
  // each piece a line of its own.
  std::vector<std::string> lines;
  std::string line;
  // The loop runs one step past the end to flush a last line that has no newline. That extra step
  // adds nothing when the line is empty, so a trailing newline gives no empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char c = end ? '\n' : static_cast<char>(text[i]);
    if (c == '\n') {
      if (!(end && line.empty())) lines.push_back(line);
      line.clear();
      continue;
    }
    // Carriage returns and NULs are dropped, so CRLF text reads like LF text.
    if (c == '\r' || c == '\0') continue;
    // A 250-character line becomes pieces of 100, 100 and 50.
    if (line.size() >= kMaxLine) {
      lines.push_back(line);
      line.clear();
    }
    line.push_back(c);
  }
  std::vector<GloRecord> out;
  // Records take four lines each; an incomplete group at the end is ignored.
  for (size_t i = 0; i + 3 < lines.size() + 0 && i + 4 <= lines.size(); i += 4) {
    // Parsing stops at the first group whose first line does not start with a name character.
    // Everything after it is dropped.
    if (lines[i].empty() || !nameStart(lines[i][0])) break;
    GloRecord r;
    parseFirst(lines[i].c_str(), r);
    float pos[3] = {0.0f, 0.0f, 0.0f};
    parseTriple(lines[i + 1].c_str(), '(', pos);
    r.position = {clampCoordinate(pos[0]), clampCoordinate(pos[1]), clampCoordinate(pos[2])};
    float colour[3] = {0.0f, 0.0f, 0.0f};
    parseTriple(lines[i + 2].c_str(), '[', colour);
    r.red = clampChannel(colour[0]);
    r.green = clampChannel(colour[1]);
    r.blue = clampChannel(colour[2]);
    const char* p = lines[i + 3].c_str();
    float scale = 1.0f;
    readFloat(p, &scale);
    // Scale falls back to 1 when it is missing or not finite, and is held at 0.1 or more. Flare is
    // kept in 0..3 and period is kept non-negative, matching what the editor keys allow.
    r.scale = std::isfinite(scale) ? std::max(scale, 0.1f) : 1.0f;
    r.flare = std::clamp(r.flare, 0, 3);
    r.period = std::max(r.period, 0);
    out.push_back(r);
  }
  return out;
}

std::string FormatGloRecord(int32_t number, const GloRecord& r) {
  char buf[400];
  // Writes CRLF lines in the four-line layout ParseGloText reads, with 0 as the first and third
  // bracketed numbers.
  std::snprintf(buf, sizeof buf,
                "GlowBulb%d (%d,%d,%d) %d %d %d\r\n(%d,%d,%d)\r\n[%f,%f,%f]\r\n%f\r\n", number, 0,
                r.heightOffset, 0, r.type, r.flare, r.period, r.position.x, r.position.y,
                r.position.z, static_cast<double>(r.red), static_cast<double>(r.green),
                static_cast<double>(r.blue), static_cast<double>(r.scale));
  return buf;
}

namespace Glows {

int32_t Load(const char* map) {
  if (!map) return 0;
  GlowState& s = state();
  s.map = map;
  const std::string name = std::string(map) + ".glo";
  // A loose file (where the editor writes) wins over one in the libraries.
  std::vector<uint8_t> text;
  if (std::optional<std::vector<uint8_t>> loose = platform::readWholeFile(name)) {
    text = std::move(*loose);
  } else {
    int32_t size = 0;
    // Falls back to LoadFile; a missing or empty file makes no glows.
    std::unique_ptr<uint8_t[]> bytes = LoadFile(name, &size, false, false, false);
    if (!bytes || size <= 0) return 0;
    text.assign(bytes.get(), bytes.get() + size);
  }
  int32_t made = 0;
  for (const GloRecord& r : ParseGloText(text)) {
    // Suns are skipped, and so are glows at a position that already holds one. Loading the same
    // map twice therefore does not double its glows.
    if (r.type == kGlowSun) {
      DebugPrint("Skipping a sun found in the glow file!\n");
      continue;
    }
    if (ExistsAt(r.position)) {
      DebugPrint("Skipping duplication glow found in glow file.\n");
      continue;
    }
    // Every loaded glow gets alpha 255.
    Glow* g = Create(r.position, r.type, r.flare, 255.0f, r.red, r.green, r.blue, r.scale, -1);
    if (!g) continue;
    g->heightOffset = r.heightOffset;
    g->period = std::max(r.period, 0);
    ++made;
  }
  return made;
}

int32_t Save(const char* map) {
  GlowState& s = state();
  // Returns -1 when there is no map name or no list, and also when the write fails.
  if (!map || !s.list) return -1;
  std::string text;
  int32_t number = 0;
  for (Glow* g = s.list->head(); g; g = PooledList<Glow>::after(g)) {
    // Numbering counts every glow in the list, skipped ones included. Saved names can therefore
    // have gaps, and the returned count includes suns and followers.
    const int32_t n = number++;
    if (g->type == kGlowSun || g->follow) continue;
    GloRecord r;
    r.heightOffset = g->heightOffset;
    r.type = g->type;
    r.flare = g->flare;
    r.period = g->period;
    r.position = g->position;
    r.red = g->red;
    r.green = g->green;
    r.blue = g->blue;
    r.scale = g->scale;
    text += FormatGloRecord(n, r);
  }
  // Writes <map>.glo as a loose file, which Load prefers over the library copy.
  if (!platform::writeFileAtomic(std::string(map) + ".glo", text)) {
    showMessage("** FAILED TO SAVE GLOWS");
    return -1;
  }
  showMessage("** GLOWS SAVED");
  return number;
}

}  // namespace Glows
