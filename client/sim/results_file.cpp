// The results file "GamesOut.cfg" the front end reads after a single-player
// mission, the ejected pilots it lists and the script's extra lines of the
// team inventory file.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "client/core/game.h"
#include "client/core/seams/script_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/inventory.h"
#include "client/sim/perf_stats.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "platform/os/file.h"

namespace {

// WriteGamesOut writes this name in both the skirmish form and the full form.
constexpr const char* kResultsFile = "GamesOut.cfg";

// Ejected pilots recorded during the mission, at most kMaxEjectedPilots of them. WriteGamesOut
// turns each one into a salvage pilot line, and only ResetEjectedPilots empties the list.
std::vector<EjectedPilot> gEjected;
// The script's extra inventory lines, at most InvFileLines::kMax of them, kept in the order they
// were added.
std::vector<std::string> gInvLines;

// Names go into comma-separated records: separators become blanks.
std::string recordName(const std::string& name) {
  // Only the comma, CR and LF characters are replaced, one for one, so the length is unchanged.
  // For example, "Ann, B\n" becomes "Ann  B ".
  std::string out = name;
  for (char& c : out)
    if (c == ',' || c == '\r' || c == '\n') c = ' ';
  return out;
}

// Puts a '\r' before every '\n', so text that already holds "\r\n" comes out as "\r\r\n". The
// reserve assumes about one newline per 16 characters; more newlines only cost a reallocation.
std::string crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// With no script, the function returns false and leaves both outputs untouched. WriteGamesOut then
// writes no end-game lines.
bool InventoryWorld::ScriptEndGame(int32_t* primary, uint32_t* secondary) {
  if (!gGame.script) return false;
  *primary = gGame.script->PrimaryEndGame();
  *secondary = gGame.script->SecondaryEndGame();
  return true;
}
bool InventoryWorld::WriteWhole(const std::string& name, const std::string& text) {
  return platform::writeFileAtomic(name, text);
}
bool InventoryWorld::Delete(const std::string& name) {
  return platform::deleteFile(name);
}

void RecordEjectedPilot(const EjectedPilot& pilot) {
  // Once the cap is reached, further pilots are dropped silently.
  if (static_cast<int32_t>(gEjected.size()) >= kMaxEjectedPilots) return;
  gEjected.push_back(pilot);
  // Cutting the name to 255 characters matches the %.255s that SalvagePilotLine uses when it
  // prints it.
  if (gEjected.back().name.size() > 255) gEjected.back().name.resize(255);
}
// Returns null for an index out of range. The pointer it returns goes stale after the next
// RecordEjectedPilot, since push_back may reallocate, or after ResetEjectedPilots.
const EjectedPilot* GetPilotRecord(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(gEjected.size())
             ? &gEjected[static_cast<size_t>(index)]
             : nullptr;
}
int32_t EjectedPilotCount() {
  return static_cast<int32_t>(gEjected.size());
}
void ResetEjectedPilots() {
  gEjected.clear();
}

// v[6] is printed in hundredths, so 12345 becomes 123.450000, followed by v[0] to v[5] as integers
// and 1 or 0 for modulesKept. A null name prints as empty.
std::string SalvagePilotLine(const char* name, const int32_t v[7], bool modulesKept) {
  char line[512];
  std::snprintf(line, sizeof line, "ADD_PILOT_TO_SALVAGE=%.255s,%f,%d,%d,%d,%d,%d,%d,%d\n",
                recordName(name ? name : "").c_str(), static_cast<double>(v[6]) / 100.0, v[0],
                v[1], v[2], v[3], v[4], v[5], modulesKept ? 1 : 0);
  return line;
}

namespace InvFileLines {
// A null or empty text is ignored, and so is any line that arrives once kMax lines are held.
void Add(const char* text) {
  if (!text || !*text || static_cast<int32_t>(gInvLines.size()) >= kMax) return;
  gInvLines.emplace_back(text);
}
// Takes the text before the first comma and uppercases it. It then compares that word with the
// display name of each code from 38 to 106, uppercased and with its blanks removed, so a display
// name "Ab Cd" matches "abcd". On the first match it adds the code's name plus everything from the
// comma on. If nothing matches, nothing is added.
void AddTypeNames(const char* text) {
  if (!text) return;
  const std::string all(text);
  const size_t comma = all.find(',');
  std::string word = all.substr(0, comma);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int32_t code = 38; code <= 106; ++code) {
    std::string display;
    for (const char* p = TypeDisplayName(code); p && *p; ++p)
      if (*p != ' ') display += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (display != word) continue;
    Add((std::string(TypeCodeName(code)) + (comma == std::string::npos ? "" : all.substr(comma)))
            .c_str());
    return;
  }
}
int32_t Count() {
  return static_cast<int32_t>(gInvLines.size());
}
// vector::at throws std::out_of_range for an index outside 0 to Count()-1.
const std::string& At(int32_t index) {
  return gInvLines.at(static_cast<size_t>(index));
}
void Reset() {
  gInvLines.clear();
}
}  // namespace InvFileLines

// Counts one salvage object toward the player's team and ignores objects the script placed.
// Modules are counted whoever owned them. Units count only when they were the player's own.
void Inventory::AddSalvage(const SalvageObject& o, std::string* pilotLines) {
  const int32_t team = world_->PlayerTeam();
  if (o.placedByScript) {
    DebugPrint("Skipping item %s[%d] from salvage because it was placed by the script.\n",
               TypeCodeName(o.type), o.subtype);
    return;
  }
  switch (o.type) {
    case E_MODULE:
      if (o.subtype != M_CRATE) Add(o.subtype, team, 1, 0, 0);
      return;
    case E_RAVEN:
    case E_HTANK:
    case E_BASED:
      if (o.team != team) return;
      if (o.type == E_RAVEN) DebugPrint("Adding raven to salvage.");
      Add(o.type, team, 1, 0, 0);
      return;
    case E_TOWER: {
      if (o.team != team) return;
      static constexpr int32_t kKinds[4] = {E_TOWER, E_MEGATOWER, E_LEECHTOWER, E_SHIELDTOWER};
      // The top two bits of creationWord index kKinds. For example, 0x80000000 gives index 2,
      // which selects E_LEECHTOWER.
      Add(kKinds[o.creationWord >> 30], team, 1, 0, 0);
      return;
    }
    case E_VORANPOD:
      // A pod counts only when it belongs to the player and was found. Its bay modules are added
      // only when modulesKept is false, and the pod itself is added by its subtype.
      if (o.team != team || !o.podFound) return;
      if (!o.modulesKept)
        for (int32_t module : o.bays)
          if (module != 0) Add(module, team, 1, 0, 0);
      Add(o.subtype, team, 1, 0, 0);
      if (pilotLines) *pilotLines += SalvagePilotLine(o.pilotName.c_str(), o.pilot, o.modulesKept);
      return;
    default:
      return;
  }
}

// Builds the whole text first and writes it in one call with CRLF line ends. Flag 1 writes only
// the skirmish block. Any other flag writes the end-game codes, the performance block, the sweep's
// lines, the ejected pilots, the item block and the end line, in that order.
bool Inventory::WriteGamesOut(const char* scriptName) {
  const int32_t skirmish = world_->SkirmishFlag();
  std::string text;
  int32_t primary = 0;
  uint32_t secondary = 0;
  const bool ended = world_->ScriptEndGame(&primary, &secondary);
  // Adds the two end-game lines only when a script supplied them.
  const auto outcome = [&] {
    if (!ended) return;
    text += "PRIMARY_END_GAME=" + std::to_string(primary) + "\n";
    text += "SECONDARY_END_GAME=" + std::to_string(secondary) + "\n";
  };
  if (skirmish == 1) {
    // A skirmish takes nothing home, but the front end's debriefing tells a
    // won one from a lost one and shows its statistics: after the first
    // line, the end-game codes and the performance block, and the end line
    // the front end waits for.
    text += "Skirmish Complete\n";
    outcome();
    PerfStats::Write(&text);
    text += "END_GAMESOUT.CFG\n";
    if (!world_->WriteWhole(kResultsFile, crlf(text))) {
      DebugPrint("Could not write %s.\n", kResultsFile);
      return false;
    }
    return true;
  }
  // Every skirmish flag except 1 reaches this point. Only flag 0 also deletes the script's .CFG
  // after a successful write.
  resultsPass = true;
  outcome();
  PerfStats::Write(&text);
  // The sweep receives this inventory and the text before the ejected pilots' lines and the item
  // block are added.
  world_->SalvageSweep(*this, &text);
  for (const EjectedPilot& p : gEjected) text += SalvagePilotLine(p.name.c_str(), p.values, p.modulesKept);
  text += "ADD_SALVAGE_BEGIN\n";
  const int32_t team = world_->PlayerTeam();
  // A key holds the team from bit 20 up and the type code in its low 10 bits. For example, (2 <<
  // 20) | 45 is team 2, code 45, and only the player team's entries are listed.
  for (const auto& [key, entry] : items_) {
    if (static_cast<int32_t>(key >> 20) != team) continue;
    text += std::string(TypeCodeName(static_cast<int32_t>(key & 1023))) + "," +
            std::to_string(entry.quantity) + "\n";
  }
  text += "ADD_SALVAGE_END\n";
  text += "END_GAMESOUT.CFG\n";
  if (!world_->WriteWhole(kResultsFile, crlf(text))) {
    DebugPrint("Could not write %s.\n", kResultsFile);
    return false;
  }
  // Only once the results are in place: a failed write loses no input.
  if (skirmish == 0) world_->Delete(std::string(scriptName ? scriptName : "") + ".CFG");
  return true;
}
