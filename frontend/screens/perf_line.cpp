/*
 * PerfLine is a row gadget of StaticText cells, each Tab holding its cell, font, alignment,
 * percent and text. The setters change a Tab and its cell together, and Layout turns the percents
 * into cell positions and sizes once the line has its width. ReadPerformance scans a results file
 * for the PERF block and fills the player and squad strings by row of kPerfKeys.
 * BuildPerformanceTable then makes one header line and nine data lines of three columns each, and
 * lays out every line before handing it to the list.
 */
#include "frontend/screens/perf_line.h"

#include <algorithm>
#include <cstring>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/font.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/mem_text_file.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

const char* const PerfLine::kClassName = "PerfLine";

PerfLine::PerfLine(const char* name) : Gadget(name) {}

// The cells are children and go with the line's own destruction.
PerfLine::~PerfLine() {
  while (!tabs.empty()) tabs.pop_back();
}

bool PerfLine::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* PerfLine::ClassName() const { return kClassName; }

void PerfLine::AddTab(const char* fontFile, uint32_t backRgb, uint32_t textRgb, int32_t align,
                      int32_t percent, const char* text) {
  auto tab = std::make_unique<Tab>();
  // A null text becomes an empty string, both in the cell and in the stored Tab text.
  tab->cell = new StaticText("cell", text ? text : "");
  // Without a font file, the Tab's default GadgetFont is still handed to the cell.
  if (fontFile) tab->font.Load(fontFile);
  tab->cell->SetFont(tab->font);
  tab->cell->SetColor(textRgb);
  tab->cell->SetBackColor(backRgb);
  tab->cell->SetAlign(align);
  tab->align = align;
  tab->percent = percent;
  tab->text = text ? text : "";
  AddChild(tab->cell);
  tab->cell->Show(true);
  tabs.push_back(std::move(tab));
}

void PerfLine::SetTabFont(int32_t index, const char* fontFile) {
  if (index < 0 || size_t(index) >= tabs.size()) return;
  Tab& tab = *tabs[size_t(index)];
  tab.font.Load(fontFile);
  tab.cell->SetFont(tab.font);
}

void PerfLine::SetTabAlign(int32_t index, int32_t code) {
  if (index < 0 || size_t(index) >= tabs.size()) return;
  tabs[size_t(index)]->align = code;
  tabs[size_t(index)]->cell->SetAlign(code);
}

void PerfLine::SetTabPercent(int32_t index, int32_t percent) {
  if (index < 0 || size_t(index) >= tabs.size()) return;
  tabs[size_t(index)]->percent = percent;
}

void PerfLine::SetTabText(int32_t index, const char* text) {
  if (index < 0 || size_t(index) >= tabs.size()) return;
  tabs[size_t(index)]->text = text ? text : "";
  tabs[size_t(index)]->cell->SetText(tabs[size_t(index)]->text.c_str());
}

void PerfLine::RemoveTab(int32_t index) {
  if (index < 0 || size_t(index) >= tabs.size()) return;
  // The cell pointer is taken before the erase, because erasing destroys the Tab that holds it;
  // the cell is then detached from the line and destroyed.
  StaticText* cell = tabs[size_t(index)]->cell;
  tabs.erase(tabs.begin() + index);
  if (cell) {
    cell->Detach();
    cell->Destroy();
  }
}

void PerfLine::Layout() {
  const int32_t lineWidth = Width();
  int32_t height = 0;
  int64_t sum = 0;
  for (auto& tab : tabs) {
    // Widths are truncated: a 601-pixel line with percents 50, 25 and 25 gives 300, 150 and 150,
    // leaving the last pixel uncovered. The 64-bit product keeps wide lines from overflowing
    // before the division.
    tab->width = int32_t(int64_t(lineWidth) * tab->percent / 100);
    tab->font.Use();
    // Each Tab's font is made current so that its text height counts; the line is 4 pixels taller
    // than its tallest font.
    height = std::max(height, ZVG_textHeight() + 4);
    sum += tab->percent;
  }
  // The check runs after the widths are computed and before any cell is moved or sized.
  if (sum != 100) FatalError("Performance line Tab Percents don't add up to 100.");
  SetSize(lineWidth, height);
  int32_t x = 0;
  for (auto& tab : tabs) {
    // Cells are placed left to right, each starting where the previous one ended.
    tab->cell->MoveTo(x, 0);
    tab->cell->SetSize(tab->width, height);
    x += tab->width;
  }
}

namespace {

struct PerfKey {
  const char* player;
  const char* squad;
  const char* label;
};
constexpr PerfKey kPerfKeys[9] = {
    {"no_destroyed_voranpods_player", "no_destroyed_voranpods_squad", "VoranPods Destroyed:"},
    {"no_destroyed_tanks_player", "no_destroyed_tanks_squad", "Tanks Destroyed:"},
    {"no_destroyed_base_defences_player", "no_destroyed_base_defences_squad",
     "Base Defenses Destroyed:"},
    {"no_destroyed_towers_player", "no_destroyed_towers_squad", "Towers Destroyed:"},
    {"no_of_towers_dropped_by_player", "no_of_towers_dropped_by_squad", "Towers Dropped:"},
    {"shots_fired_by_player", "shots_fired_by_squad", "Shots Fired:"},
    {"pct_hit_by_player", "pct_hit_by_squad", "% Hit:"},
    {"damage_inflicted_by_player", "damage_inflicted_by_squad", "Damage Inflicted:"},
    {"damage_taken_by_player", "damage_taken_by_squad", "Damage Taken:"},
};

// Because '=' counts as a separator, "key = value" and "key value" split the same way.
constexpr const char* kSeparators = " =\r\n\t";

// The first two tokens of a line; either may be empty.
void splitKeyValue(const char* line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  // Example: "  shots_fired_by_player = 12\r\n" gives the key "shots_fired_by_player" and the
  // value "12"; any third token is ignored.
  const char* p = line + std::strspn(line, kSeparators);
  size_t n = std::strcspn(p, kSeparators);
  key.assign(p, n);
  p += n;
  p += std::strspn(p, kSeparators);
  n = std::strcspn(p, kSeparators);
  value.assign(p, n);
}

}  // namespace

const char* PerformanceLabel(int32_t row) {
  return row >= 0 && row < 9 ? kPerfKeys[row].label : "";
}

PerformanceValues ReadPerformance(MemTextFile& file) {
  PerformanceValues values;
  char line[127];
  std::string key, value;
  bool inBlock = false;
  while (file.ReadLine(line, sizeof line)) {
    splitKeyValue(line, key, value);
    // Lines up to and including PERF_START are skipped; without a PERF_END line, the block runs to
    // the end of the file.
    if (!inBlock) {
      inBlock = key == "PERF_START";
      continue;
    }
    if (key == "PERF_END") break;
    for (const PerfKey& k : kPerfKeys) {
      // The row is the entry's position in kPerfKeys, so values land in the same order as the
      // labels from PerformanceLabel.
      const size_t row = size_t(&k - kPerfKeys);
      // Both tests run for every entry, and a key that matches no entry is dropped without notice.
      if (platform::equalsIgnoreCase(key.c_str(), k.player)) values.player[row] = value;
      if (platform::equalsIgnoreCase(key.c_str(), k.squad)) values.squad[row] = value;
    }
  }
  return values;
}

PerformanceValues ReadPerformanceFile(const char* fileName) {
  MemTextFile file(fileName);
  return ReadPerformance(file);
}

namespace {

PerfLine* newTableLine(const char* name, int32_t width) {
  auto* line = new PerfLine(name);
  line->SetSize(width, 1);
  // This makes three columns of 25 percent each, with a black back, white text, alignment 1 and
  // the fix6x12 font. Widening the first column to 50 makes the percents 50 + 25 + 25 = 100, which
  // Layout requires.
  for (int32_t i = 0; i < 3; ++i) line->AddTab("fix6x12.fnt", 0x000000, 0xFFFFFF, 1, 25, "");
  line->SetTabPercent(0, 50);
  return line;
}

void addLine(ListBox* list, PerfLine* line) {
  // Layout runs here, so every line has its cell sizes before it is shown and added to the list.
  line->Layout();
  line->Show(true);
  list->AddItem(line, nullptr);
}

}  // namespace

void BuildPerformanceTable(ListBox* list, const PerformanceValues& values) {
  // A null list leaves the table unbuilt.
  if (!list) return;
  const int32_t width = list->ClientWidth();
  PerfLine* head = newTableLine("head", width);
  // Only the You and Squad headings get the larger fix7x14 font and alignment 2; the first heading
  // cell stays empty with the table's default settings.
  for (int32_t i = 1; i <= 2; ++i) {
    head->SetTabFont(i, "fix7x14.fnt");
    head->SetTabAlign(i, 2);
  }
  head->SetTabText(1, "You");
  head->SetTabText(2, "Squad");
  addLine(list, head);
  // Labels and values share the row index, so row 0 pairs "VoranPods Destroyed:" with the
  // VoranPods counts read from the file; rows that were never read stay empty.
  for (int32_t row = 0; row < 9; ++row) {
    PerfLine* line = newTableLine("testline", width);
    line->SetTabText(0, PerformanceLabel(row));
    line->SetTabText(1, values.player[size_t(row)].c_str());
    line->SetTabText(2, values.squad[size_t(row)].c_str());
    for (int32_t i = 0; i < 3; ++i) line->SetTabAlign(i, 2);
    addLine(list, line);
  }
}
