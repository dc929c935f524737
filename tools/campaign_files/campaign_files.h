// Writers of the campaign's stored formats: the item catalogue
// "Modules.dat" (fixed columns), "names.txt", campaign scripts and Events
// files. Tests build their fixtures with them; the sample world ships the
// catalogue and the names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace campaign_files {

struct ModuleType {
  int32_t id = 0;
  std::string name;
  std::string etype;
  int32_t count = 1;  // units per copy, and the shop's load quantity
  int32_t price = 0;
  char letter = 'S';  // D E X P S T M V
  int32_t limit = 0;  // most units of the type one pod may carry
  int32_t value = 0;
  std::string description;
};

// The sample world's item types: ids 1, 2, 3 ... with the three pod models
// at ids 2 to 4, "HoverTank" (E_HTANK) and "Raven" (E_RAVEN).
std::vector<ModuleType> sampleModuleTypes();

// One catalogue line, CR LF ended: id, name, etype, count, price, letter,
// limit, value and description at their columns, numbers left-aligned.
std::string moduleLine(const ModuleType& type);
// A whole "Modules.dat": a comment, the lines and the closing '*'.
std::string modulesDat(const std::vector<ModuleType>& types);

// "names.txt": a heading line (never chosen) and 110 pilot names.
std::string namesTxt();

// A clan's first campaign script over the sample types: scalars, market,
// storage, two pod slots, tanks and ravens.
std::string sampleCampaignScript();

// A briefing's Events file: two text pages, a path, events out of order
// (one pair at the same time) and a debriefing block spoken from
// "debrief1.wav", which must exist beside it.
std::string sampleEvents();

// "skirmish.dat": the first `combos` (at most 22) of the skirmish set-up's
// lists, named by the client's keys in the order the situation report
// uses them, each item "NN text".
std::string skirmishDat(int32_t combos = 22);

// LF line ends turned into CR LF.
std::string crlf(const std::string& text);

}  // namespace campaign_files
