// The performance table of a finished mission: one row gadget of columns
// sized in percent of its width, the reader of the PERF block of the
// client's results file, and the ten-row table the debriefing and the
// death screen both show.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/ui/gadget.h"
#include "frontend/ui/gadget_font.h"

class ListBox;
class MemTextFile;
class StaticText;

class PerfLine : public Gadget {
 public:
  static const char* const kClassName;
  explicit PerfLine(const char* name);
  ~PerfLine() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;

  // The font's colours are the cell's back and text colours.
  void AddTab(const char* fontFile, uint32_t backRgb, uint32_t textRgb, int32_t align,
              int32_t percent, const char* text);
  // Out-of-range indexes are ignored.
  void SetTabFont(int32_t index, const char* fontFile);
  void SetTabAlign(int32_t index, int32_t code);
  void SetTabPercent(int32_t index, int32_t percent);
  void SetTabText(int32_t index, const char* text);
  void RemoveTab(int32_t index);
  // Column widths from the percents, the height from the tallest font;
  // percents that do not sum to 100 are fatal.
  void Layout();

  struct Tab {
    StaticText* cell = nullptr;
    GadgetFont font;
    int32_t align = 0;
    int32_t percent = 0;
    std::string text;
    int32_t width = 0;
  };
  int32_t TabCount() const { return int32_t(tabs.size()); }
  const Tab& TabAt(int32_t index) const { return *tabs[size_t(index)]; }

 private:
  std::vector<std::unique_ptr<Tab>> tabs;
};

// The nine statistics of the player and of the squad, as written.
struct PerformanceValues {
  std::array<std::string, 9> player;
  std::array<std::string, 9> squad;
};

// The PERF_START .. PERF_END block of a results file; keys in any case,
// a later line wins, values kept as text.
PerformanceValues ReadPerformance(MemTextFile& file);
PerformanceValues ReadPerformanceFile(const char* fileName);
// The row labels, "VoranPods Destroyed:" .. "Damage Taken:".
const char* PerformanceLabel(int32_t row);

// Fills the list with the header and the nine rows, each a PerfLine as
// wide as the list's client area.
void BuildPerformanceTable(ListBox* list, const PerformanceValues& values);
