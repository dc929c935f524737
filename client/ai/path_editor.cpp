/*
 * Runs the in-game path editor: console commands that create, select, delete, save and load named
 * point paths, and calls that add, drop or move points of the selected path. All of these work on
 * one shared EditorState, which holds a pooled list of paths created on first use, the selected
 * path inside that list, the viewer position and the drawing flags. Paths go to and from ".PTH"
 * text as a "point" line, a "path PATH_NAME = // N" line and N triples. ValueRamp eases a value
 * toward a target with a growing step and feeds it to the renderer.
 */
#include "client/ai/path_editor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "client/ai/ai_ground.h"
#include "client/ai/nav_graph.h"
#include "client/core/game_message.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/sin_cos_tables.h"
#include "client/util/debug_log.h"
#include "client/util/keyword_table.h"
#include "client/util/token_file.h"
#include "platform/os/file.h"

namespace {

// Each command's position here is its case number in Command's switch, so inserting a command
// means moving the cases too; the null entry ends the table.
constexpr const char* kCommands[] = {"path",    "psave",   "pload",   "pdelete", "plist",
                                     "preset",  "padjust", "pcircle", "ptoggle", "pnear",
                                     nullptr};

struct EditorState {
  std::unique_ptr<PooledList<EditorPath>> paths;
  // Points into the list; RemovePath and preset clear it, so it never outlives its path.
  EditorPath* selected = nullptr;
  // Set by every well-formed "path" command, even one whose path could not be made, and cleared
  // only by Reset.
  bool active = false;
  bool onlySelected = false;
  // What AdjustHeights took off the first point; every later point is shifted by the same amount.
  int32_t heightOffset = 0;
  WorldPoint viewer{};
};
EditorState gEd;

// Builds the list on first use, so callers need no setup call; preset replaces the list and Reset
// drops it.
PooledList<EditorPath>& List() {
  if (!gEd.paths) gEd.paths = std::make_unique<PooledList<EditorPath>>(PathEditor::kListId);
  return *gEd.paths;
}

// Names are stored uppercase, so "path foo" and "path FOO" reach the same path.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A linear search; when two paths share a name, as a load can cause, only the earlier one is
// found.
EditorPath* Find(const std::string& name) {
  for (EditorPath* p = List().head(); p; p = PooledList<EditorPath>::after(p))
    if (p->name == name) return p;
  return nullptr;
}

// A new path at the end of the list, or none when the list is full.
EditorPath* NewPath() {
  if (List().count() >= PathEditor::kMaxPaths) {
    DebugFormat("Path list full (%d paths).", PathEditor::kMaxPaths);
    return nullptr;
  }
  return List().NewNode();
}

// False when the path does not exist and there is no room for it; the
// selection then stays as it was.
bool SelectOrCreate(std::string_view typed) {
  const std::string name = Upper(typed);
  if (EditorPath* p = Find(name)) {
    gEd.selected = p;
    DebugFormat("%s selected as current path.", name.c_str());
    return true;
  }
  EditorPath* p = NewPath();
  if (!p) return false;
  p->name = name;
  gEd.selected = p;
  DebugFormat("New path %s created.", name.c_str());
  return true;
}

// A cursor over file text with the conversions of the reader's formats:
// blanks in a format match any run of white space, %s a word of at most
// 63 characters, %d a decimal that fits 32 bits.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  void Blanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool Word(std::string* out) {
    Blanks();
    const size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ == start || pos_ - start > PathEditor::kMaxName) return false;
    *out = std::string(text_.substr(start, pos_ - start));
    return true;
  }
  // Reads into a local cursor and moves pos_ only on success; values below INT32_MIN are refused
  // as well.
  bool Int(int32_t* out) {
    Blanks();
    size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
    const size_t digits = p;
    int64_t v = 0;
    while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
      v = v * 10 + (text_[p++] - '0');
      if (v > int64_t{INT32_MAX} + 1) return false;
    }
    if (p == digits) return false;
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    *out = static_cast<int32_t>(v);
    pos_ = p;
    return true;
  }
  // "(%d,%d,%d)": the number of values read.
  int32_t Triple(int32_t v[3]) {
    Blanks();
    if (!Literal("(")) return 0;
    for (int32_t i = 0; i < 3; ++i) {
      if (i > 0 && !Literal(",")) return i;
      if (!Int(&v[i])) return i;
    }
    // The closing parenthesis is optional: "(1,2,3" still counts as three values, while "(1,2"
    // returns 2.
    Literal(")");
    return 3;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

void RemovePath(EditorPath* p) {
  // The selection is cleared before the removal, so it never points at a freed node.
  if (gEd.selected == p) gEd.selected = nullptr;
  List().Remove(p);
}

// Writes every path, not just the selected one, each with its point count in the header so that
// LoadText can read the block back.
void Save(const std::string& typed) {
  std::string text;
  char line[160];
  for (const EditorPath* p = List().head(); p; p = PooledList<EditorPath>::after(p)) {
    const WorldPoint first = p->First();
    std::snprintf(line, sizeof line, "point POINT_%s = (%d,%d,%d)\n", p->name.c_str(), first.x, first.y,
                  first.z);
    text += line;
    std::snprintf(line, sizeof line, "path PATH_%s = // %d\n", p->name.c_str(), p->Count());
    text += line;
    for (const WorldPoint& q : p->points) {
      std::snprintf(line, sizeof line, "    (%d,%d,%d)\n", q.x, q.y, q.z);
      text += line;
    }
  }
  if (!platform::writeFileAtomic(typed + ".PTH", text)) return;
  DebugFormat("Path file %s.PTH saved.", typed.c_str());
}

void Load(const std::string& typed) {
  const auto bytes = platform::readWholeFile(typed + ".PTH");
  if (!bytes) {
    DebugFormat("Path file %s.PTH not found.", typed.c_str());
    return;
  }
  // The loaded blocks are added to the paths already in the list; a name that is already there
  // gives a second path, which Find cannot reach.
  PathEditor::LoadText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  DebugFormat("Path file %s.PTH loaded.", typed.c_str());
}

// Moves all paths as one body: the first point of the first path snaps to spans[1] from
// SurfacesAt, or keeps its height when there is no surface, and every other point is shifted by
// the same amount. Example: a first point at y 500 over 300 gives offset 200, so a later point at
// 1000 goes to 800.
void AdjustHeights() {
  AiGround& ground = CurrentAiGround();
  bool first = true;
  for (EditorPath* p = List().head(); p; p = PooledList<EditorPath>::after(p)) {
    for (WorldPoint& q : p->points) {
      if (first) {
        first = false;
        int32_t spans[2 * kMaxGroundSpans];
        const int32_t top = ground.SurfacesAt(spans, q.x, q.z) > 0 ? spans[1] : q.y;
        gEd.heightOffset = static_cast<int32_t>(int64_t{q.y} - top);
        q.y = top;
      } else {
        q.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{q.y} - gEd.heightOffset, INT32_MIN, INT32_MAX));
      }
    }
  }
}

void Circle(const std::string& name, const char* radiusText) {
  Scanner s(radiusText);
  int32_t radius = 0;
  s.Int(&radius);
  // A missing number leaves radius at 0, so only a radius above 1000 gets past this check.
  if (radius <= 1000) {
    GameMessage("Invalid radius.");
    return;
  }
  if (!SelectOrCreate(name)) return;
  AiGround& ground = CurrentAiGround();
  // The angles 0, 341, …, 4092 give 13 points, the last just short of the full turn of 4096, so
  // the ring nearly closes; the points go onto the end of the named path until its point limit is
  // reached.
  for (int32_t a = 0; a < 4096; a += 341) {
    const int64_t x = gEd.viewer.x + std::llround(double(TableSin(a)) * radius);
    const int64_t z = gEd.viewer.z + std::llround(double(TableCos(a)) * radius);
    const int32_t cx = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
    const int32_t cz = static_cast<int32_t>(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX));
    PathEditor::AddPoint(cx, ground.HeightAt(cx, cz), cz);
  }
}

void Nearest() {
  EditorPath* best = nullptr;
  int32_t bestDistance = 0x7FFFFFFF;
  for (EditorPath* p = List().head(); p; p = PooledList<EditorPath>::after(p)) {
    if (p == gEd.selected) continue;
    // An empty path keeps this at the maximum and is never chosen; on equal distance the earlier
    // path wins, and when no other path has points the selection stays as it was.
    int32_t nearest = 0x7FFFFFFF;
    for (const WorldPoint& q : p->points) nearest = std::min(nearest, IntDistance(gEd.viewer, q));
    if (nearest < bestDistance) {
      bestDistance = nearest;
      best = p;
    }
  }
  if (!best) return;
  gEd.selected = best;
  DebugFormat("Selected path %s", best->name.c_str());
}

}  // namespace

namespace PathEditor {

// Keeps the file in the current directory: no separators, no "..", no colon, and a length within
// kMaxName before ".PTH" is appended.
bool SafeFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
  return true;
}

// Returns false only for a null, blank or unknown line, so the caller can pass that line on; a
// known command with bad arguments prints its usage and still returns true.
bool Command(const char* line) {
  if (!line) return false;
  List();
  TokenFile tokens;
  tokens.SetSpaceSeparator();
  const int32_t words = tokens.SplitLine(line);
  if (words <= 0) return false;
  int32_t index = -1;
  if (KeywordTable::Find(kCommands, tokens.Token(0), &index) != KeywordTable::kKeyword) return false;
  auto word = [&](int i) { return std::string(tokens.Token(i) ? tokens.Token(i) : ""); };
  switch (index) {
    case 0:  // path
      if (words == 2 && word(1).size() <= kMaxName) {
        SelectOrCreate(word(1));
        gEd.active = true;
      } else {
        GameMessage("Usage: path <pathname>");
      }
      break;
    case 1:  // psave
      if (words == 2 && SafeFileName(word(1)))
        Save(word(1));
      else
        GameMessage("Usage: psave <pathname>");
      break;
    case 2:  // pload
      if (words == 2 && SafeFileName(word(1)))
        Load(word(1));
      else
        GameMessage("Usage: pload <pathname>");
      break;
    case 3:  // pdelete
      // A wrong word count is ignored without a message.
      if (words == 2) {
        const std::string name = Upper(word(1));
        if (EditorPath* p = Find(name)) {
          RemovePath(p);
          DebugFormat("Path %s deleted.", name.c_str());
        } else {
          DebugFormat("Path %s not found.", name.c_str());
        }
      }
      break;
    case 4: {  // plist
      int32_t n = 1;
      for (const EditorPath* p = List().head(); p; p = PooledList<EditorPath>::after(p))
        DebugFormat("PATH%d: %s", n++, p->name.c_str());
      break;
    }
    case 5:  // preset
      // The old list and all its paths go at once, so the selection must be dropped along with
      // them.
      gEd.paths = std::make_unique<PooledList<EditorPath>>(kListId);
      gEd.selected = nullptr;
      break;
    case 6:  // padjust
      AdjustHeights();
      break;
    case 7:  // pcircle
      if (words == 3 && word(1).size() <= kMaxName)
        Circle(word(1), tokens.Token(2));
      else
        GameMessage("Usage: pcircle <pathname> <radius>");
      break;
    case 8:  // ptoggle
      gEd.onlySelected = !gEd.onlySelected;
      GameMessage(gEd.onlySelected ? "drawing only selected path" : "Drawing all paths.");
      break;
    case 9:  // pnear
      Nearest();
      break;
    default:
      return false;
  }
  return true;
}

void AddPoint(int32_t x, int32_t y, int32_t z) {
  EditorPath* p = gEd.selected;
  if (!p) {
    GameMessage("no path currently selected.");
    return;
  }
  // At the point limit the new point is dropped without a message.
  if (p->Count() >= EditorPath::kMaxPoints) return;
  p->points.push_back({x, y, z});
  DebugFormat("Point: %d (%d,%d,%d) added to %s", p->Count(), x, y, z, p->name.c_str());
}

void RemoveLastPoint() {
  EditorPath* p = gEd.selected;
  if (!p) {
    GameMessage("no path currently selected.");
    return;
  }
  // On an empty path nothing is removed, but the message still prints.
  if (!p->points.empty()) p->points.pop_back();
  DebugFormat("Last point removed from %s", p->name.c_str());
}

void AdjustNearestPoint(int32_t x, int32_t y, int32_t z) {
  EditorPath* p = gEd.selected;
  if (!p || p->points.empty()) {
    GameMessage("No current path selected.");
    return;
  }
  const WorldPoint at{x, y, z};
  // Ties go to the lowest index, and the whole point, height included, is replaced.
  int32_t best = 0;
  int32_t bestDistance = IntDistance(at, p->points[0]);
  for (int32_t i = 1; i < p->Count(); ++i) {
    const int32_t d = IntDistance(at, p->points[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  p->points[best] = at;
}

// Each block's path is made first and removed again if its header or any of its points fails, so
// only whole blocks stay; reading stops at the end of the text, at a full list, or at the first
// bad block. Returns the number of blocks kept.
int32_t LoadText(std::string_view text) {
  Scanner in(text);
  int32_t blocks = 0;
  for (;;) {
    EditorPath* p = NewPath();
    if (!p) break;
    // The point line only feeds the debug line.
    int32_t start[3] = {0, 0, 0};
    std::string pointName;
    in.Blanks();
    if (in.Literal("point")) {
      in.Blanks();
      if (in.Literal("POINT_") && in.Word(&pointName)) {
        in.Blanks();
        if (in.Literal("=")) in.Triple(start);
      }
    }
    std::string name;
    int32_t count = 0;
    in.Blanks();
    const bool header = in.Literal("path") && (in.Blanks(), in.Literal("PATH_")) && in.Word(&name) &&
                        (in.Blanks(), in.Literal("=")) && (in.Blanks(), in.Literal("//")) &&
                        in.Int(&count);
    // The end of the text also lands here, and the empty path made for it is removed.
    if (!header) {
      RemovePath(p);
      break;
    }
    DebugPrint("New path loading %s start point %d,%d,%d\n", name.c_str(), start[0], start[1], start[2]);
    p->name = Upper(name);
    // A negative count reads no points and keeps the path empty.
    bool bad = false;
    // The announced count sizes nothing: points are read one at a time and
    // those past the record's room are dropped.
    for (int32_t i = 0; i < count; ++i) {
      int32_t v[3] = {0, 0, 0};
      if (in.Triple(v) != 3) {
        bad = true;
        break;
      }
      if (p->Count() < EditorPath::kMaxPoints) p->points.push_back({v[0], v[1], v[2]});
    }
    // A short or malformed triple drops this block and stops the load; earlier blocks are kept.
    if (bad) {
      RemovePath(p);
      break;
    }
    ++blocks;
  }
  return blocks;
}

bool IsActive() { return gEd.active; }

// Without a sink, the graph's installed sink draws; while ptoggle limits drawing, only the
// selected path is drawn.
void Draw(NavDrawSink* sink) {
  if (!gEd.paths || gEd.paths->count() == 0) return;
  if (!sink) sink = NavGraph::DrawSinkInUse();
  for (const EditorPath* p = gEd.paths->head(); p; p = PooledList<EditorPath>::after(p)) {
    const bool selected = p == gEd.selected;
    if (!selected && gEd.onlySelected) continue;
    const uint32_t colour = selected ? 0xFF0000 : 0xFFFF00;
    for (int32_t i = 0; i < p->Count(); ++i) {
      const WorldPoint& q = p->points[i];
      // A quad reaching 120 below each point marks it; the last point gets only this marker.
      const WorldPoint marker[4] = {{q.x, q.y, q.z}, {q.x - 100, q.y, q.z}, {q.x + 100, q.y - 120, q.z},
                                    {q.x, q.y - 120, q.z}};
      sink->Polygon(marker, 4, 0xFFFFFF);
      if (i + 1 == p->Count()) continue;
      const WorldPoint& n = p->points[i + 1];
      // A band between 100 and 120 below joins each point to the next one, in a different colour
      // on the selected path.
      const WorldPoint band[4] = {{q.x, q.y - 100, q.z}, {q.x, q.y - 120, q.z}, {n.x, n.y - 100, n.z},
                                  {n.x, n.y - 120, n.z}};
      sink->Polygon(band, 4, colour);
    }
  }
}

void SetViewer(const WorldPoint& viewer) { gEd.viewer = viewer; }

PooledList<EditorPath>* Paths() { return gEd.paths.get(); }
EditorPath* Selected() { return gEd.selected; }
bool DrawOnlySelected() { return gEd.onlySelected; }

// Drops the list, the selection, both flags and the offset together.
void Reset() { gEd = EditorState{}; }

}  // namespace PathEditor

// Setting the same target again changes nothing, so a running ramp keeps its speed; a new target
// restarts the step at 0 and takes its direction from the present value.
void ValueRamp::SetTarget(float target) {
  if (target == target_) return;
  target_ = target;
  growth_ = 0.04f;
  step_ = 0.0f;
  up_ = target >= value_;
}

// The step grows by 0.04 on each call, so the value speeds up: going from 0 toward 1 it reaches
// 0.04, 0.12, 0.24, 0.40, 0.60 and 0.84, then clamps to 1 on the seventh call without
// overshooting.
void ValueRamp::Update() {
  step_ += growth_;
  if (up_) {
    value_ += step_;
    if (value_ >= target_) value_ = target_;
  } else {
    value_ -= step_;
    if (value_ <= target_) value_ = target_;
  }
}

// Returns false once the value rests at 0, when the ramp adds nothing to base.
bool ValueRamp::Step(float base) {
  Update();
  RenderPipe::SetDistanceScale(base + value_);
  return value_ != 0.0f;
}

// One ramp shared by every caller, created on first use.
ValueRamp& ZoomRamp() {
  static ValueRamp ramp;
  return ramp;
}
