/*
 * Builds the campaign's text fixtures as whole strings without shared state. The item catalogue
 * places each field at a fixed column of a 179-character line, followed by the description. The
 * pilot list crosses two name tables. The campaign script and Events text are kept with LF in the
 * source and turned into CR LF by crlf. The skirmish list file is cut to a requested number of
 * combos. The seed writer concatenates these results, for example behind a length prefix.
 */
#include "tools/campaign_files/campaign_files.h"

#include <algorithm>
#include <iterator>

namespace campaign_files {

// Fields are in the order id, name, etype, count, price, letter, limit, value, description. The
// ids run 1 to 15 without gaps.
std::vector<ModuleType> sampleModuleTypes() {
  return {
      {1, "Pulse Laser", "M_PULSE", 1, 1500, 'E', 2, 10, "A short-range beam that never runs dry."},
      {2, "Voran Pod Mark I", "E_POD_MK1", 1, 20000, 'V', 0, 0, "Light pod with six bays."},
      {3, "Voran Pod Mark II", "E_POD_MK2", 1, 35000, 'V', 0, 0, "Battle pod with ten bays."},
      {4, "Voran Pod Mark III", "E_POD_MK3", 1, 50000, 'V', 0, 0, "Heavy pod with ten bays."},
      {5, "HoverTank", "E_HTANK", 1, 12000, 'V', 0, 0, "A hover tank that escorts the squad."},
      {6, "Raven", "E_RAVEN", 1, 18000, 'V', 0, 0, "Transport that carries supplies."},
      {7, "Shield Booster", "M_HSHIELD", 1, 2500, 'D', 2, 12, "Doubles the shield's strength."},
      {8, "Missile Rack", "M_TROCKET", 4, 3000, 'X', 3, 20, "Four tracking rockets per rack."},
      {9, "Power Cell", "M_RESERVE", 1, 1200, 'P', 1, 5, "Reserve power for a hard fight."},
      {10, "Repair Kit", "M_REPAIR", 1, 800, 'S', 4, 3, "Patches hull damage in the field."},
      {11, "Proximity Mine", "M_BOMB", 5, 900, 'X', 5, 4, "Five mines that wait for a target."},
      {12, "Armour Plate", "M_ARMOREDHULL", 1, 2000, 'T', 0, 8, "Bolted-on plating."},
      {13, "Tower Kit", "E_TOWER", 1, 4000, 'M', 0, 15, "Builds a defence tower."},
      {14, "Plasma Cannon", "M_PLASMA", 1, 6000, 'E', 1, 30, "Slow, hot and devastating."},
      {15, "Supply Crate", "M_CRATE", 1, 100, 'S', 2, 1, "Spare parts in a box."},
  };
}

namespace {

// Cuts the field to width and overwrites the line from column onward. A shorter field leaves the
// rest of its span as spaces, which gives the left alignment. With column 119 and width 10,
// nothing reaches past 129, so the line keeps 179 characters.
void put(std::string& line, size_t column, const std::string& field, size_t width) {
  const std::string cut = field.substr(0, width);
  line.replace(column, cut.size(), cut);
}

}  // namespace

std::string moduleLine(const ModuleType& t) {
  // The columns are id 0 to 8, name 9 to 58, etype 59 to 78, count 79 to 88, price 89 to 98,
  // letter 99, limit 109 to 118 and value 119 to 128. Columns 100 to 108 and 129 to 178 stay
  // blank, and the description starts at 179. Example: id 8 with price 3000 puts "8" at column 0
  // and "3000" at columns 89 to 92.
  std::string line(179, ' ');
  put(line, 0, std::to_string(t.id), 9);
  put(line, 9, t.name, 50);
  put(line, 59, t.etype, 20);
  put(line, 79, std::to_string(t.count), 10);
  put(line, 89, std::to_string(t.price), 10);
  line[99] = t.letter;
  put(line, 109, std::to_string(t.limit), 10);
  put(line, 119, std::to_string(t.value), 10);
  return line + t.description + "\r\n";
}

std::string modulesDat(const std::vector<ModuleType>& types) {
  // The heading line starts with ';'. The closing "*" line ends the list.
  std::string text = ";Id      Name                                              Type\r\n";
  for (const ModuleType& t : types) text += moduleLine(t);
  return text + "*\r\n";
}

std::string namesTxt() {
  static const char* const kFirst[] = {"Arlo", "Brenna", "Cato", "Dara",  "Emric", "Faye",
                                       "Galen", "Hesper", "Ivo",  "Juno",  "Kell"};
  static const char* const kLast[] = {"Ashgrove", "Blackwater", "Corran", "Dunmore", "Ellery",
                                      "Farrow",   "Greaves",    "Holt",   "Ingram",  "Jessop"};
  // Crosses 11 first names with 10 last names to give 110 lines. The outer loop runs over last
  // names, so the first eleven lines all end in "Ashgrove".
  std::string text = "; pilot names, one a line\r\n";
  for (const char* last : kLast) {
    for (const char* first : kFirst) text += std::string(first) + " " + last + "\r\n";
  }
  return text;
}

// Puts a CR before every LF, including one already preceded by CR, so the input must use bare LF
// line ends.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Written with LF line ends and passed through crlf, so the result uses CR LF throughout.
std::string sampleCampaignScript() {
  return crlf(
      "NAME=Commander Vale\n"
      "PLAYERPILOT=Commander Vale,1.000000,55,55,0,55,0,0,1\n"
      "SCRIPTFILE=mission1.vrx\n"
      "EVENTSFILE=mission1.evt\n"
      "CLAN=0\n"
      "MISSION=1\n"
      "RANK=2\n"
      "SET_MONEY=250000\n"
      "CAN_SHOP=YES\n"
      "CAN_ARM=SELF\n"
      "SET_MARKET_BEGIN\n"
      "0,4,1500\n"
      "E_POD_MK2,1,35000\n"
      "7,3,3000\n"
      "SET_MARKET_END\n"
      "ADD_PILOT_TO_MARKET=Rhea Calloway,0.900000,60,58,3,61,4,0,0\n"
      "SET_STORAGE_BEGIN\n"
      "E_POD_MK1,2\n"
      "E_POD_MK2,1\n"
      "6,4\n"
      "9,6,800\n"
      "E_HTANK,1\n"
      "E_RAVEN,2\n"
      "7,2\n"
      "SET_STORAGE_END\n"
      "ADD_PILOT_TO_STORAGE=Tomas Reed,1.200000,50,50,0,50,0,0,0\n"
      "TANKS=2\n"
      "RAVEN_BEGIN\n"
      "SET\n"
      "M_REPAIR,2\n"
      "USER\n"
      "M_TROCKET,1\n"
      "RAVEN_END\n"
      "RAVENS=2\n"
      "POD_SLOT_BEGIN\n"
      "MUST_HAVE\n"
      "PILOT=PLAYER\n"
      "MODEL=2\n"
      "SET\n"
      "M_PULSE,1\n"
      "USER\n"
      "M_HSHIELD,0\n"
      "POD_SLOT_END\n"
      "POD_SLOT_BEGIN\n"
      "FULL\n"
      "MODEL=1\n"
      "UNIQUE=1\n"
      "M_REPAIR,0\n"
      "M_REPAIR,0\n"
      "POD_SLOT_END\n"
      "POD_SLOT_BEGIN\n"
      "EMPTY\n"
      "POD_SLOT_END\n");
}

// The quoted "\\n" stays a literal backslash and n inside the text, not a line break. The path
// points mix comma and space separators. The event times run 0:05, 0:00, 0:05, 1:02.5.
std::string sampleEvents() {
  return crlf(
      "; briefing of the first mission\n"
      "BRIEFINGTEXT\n"
      "\"Commander, the valley is ours to take.\\nMove fast.\"\n"
      "ENDTEXT\n"
      "BRIEFINGTEXT\n"
      "Hold the bridge until the convoy is through.\n"
      "ENDTEXT\n"
      "NEWPATH route1\n"
      "120, 300\n"
      "240 280\n"
      "400,200\n"
      "ENDPATH\n"
      "EVENT 0:05 for 0:10\n"
      "  ADD VORANPOD alpha TRACK route1 PAN ANGLE 90\n"
      "  ZOOM TO alpha AT 150%\n"
      "ENDEVENT\n"
      "EVENT 0:00\n"
      "  ADD TEXT t1 AT 10 20 ANGLE 0 COLOR 255 255 0 \"Base\"\n"
      "  HIGHLIGHT ring ON t1 RADIUS 10 40 COLOR 255 0 0\n"
      "ENDEVENT\n"
      "EVENT 0:05\n"
      "  TRACK alpha WITH route1 NOPAN\n"
      "  BLINKON alpha\n"
      "ENDEVENT\n"
      "EVENT 1:02.5\n"
      "  NEXTPAGE\n"
      "  DELETE alpha EXPLODE\n"
      "ENDEVENT\n"
      "DEBRIEFING\n"
      "VOICE debrief1.wav\n"
      "PAGE 0:00 FOR 0:04\n"
      "\"Well done.\"\n"
      "PAGE 0:04 FOR 0:03\n"
      "\"The bridge held.\\nRest now.\"\n"
      "END\n"
      "ENDDEBRIEFING\n");
}

// Lists that occur twice (clans, pods, turrets, intel and others) share one vector. The order of
// the table is the order of the output.
std::string skirmishDat(int32_t combos) {
  struct Combo {
    const char* key;
    std::vector<const char*> items;
  };
  const std::vector<const char*> armament = {"00 lightly", "01 moderately", "02 heavily"};
  const std::vector<const char*> grid = {"00 weak", "01 fair", "02 strong"};
  const std::vector<const char*> intel = {"00 poor", "01 fair", "02 good"};
  const std::vector<const char*> clans = {"00 Zeveru Zezadovi", "01 Davidezed ir Ivuzozuzar",
                                          "02 Ostra Vel", "03 Kaddar Mun"};
  const std::vector<const char*> pods = {"00 light", "01 medium", "02 heavy"};
  const std::vector<const char*> turrets = {"00 mortar", "01 missile", "02 laser"};
  const std::vector<const char*> few = {"00 no", "01 one", "02 two", "03 three"};
  const Combo table[] = {
      {"TIME_OF_DAY", {"00 Dawn", "01 Noon", "02 Dusk", "03 Night"}},
      {"MAP_NAME",
       {"00 Rukara Pass", "01 Tessin Flats", "02 Old Harbour", "03 Vel Crossing",
        "09 Kessa Streets"}},
      {"PLAYER_CLAN", clans},
      {"FRIENDLY_INTEL_LEVEL", intel},
      {"FRIENDLY_ARMAMENT_LEVEL", armament},
      {"FRIENDLY_POWER_GRID", grid},
      {"ENEMY_FORCE", {"00 light", "01 medium", "02 heavy", "03 overwhelming"}},
      {"PLAYER_VORANPOD_TYPE", pods},
      {"FRIENDLY_TURRET_TYPE", turrets},
      {"NUMBER_OF_FRIENDLY_VORANPODS", {"00 no", "01 one", "02 two", "03 three", "04 four"}},
      {"NUMBER_OF_FRIENDLY_RAVENS", {"00 no ravens", "01 one raven", "02 two ravens"}},
      {"NUMBER_OF_FRIENDLY_TANKS", {"00 no tanks", "01 one tank", "02 two tanks"}},
      {"FRIENDLY_VORANPOD_TYPE", pods},
      {"NUMBER_OF_FRIENDLY_TURRETS", few},
      {"ENEMY_CLAN", clans},
      {"ENEMY_TURRET_TYPE", turrets},
      {"ENEMY_INTEL_LEVEL", intel},
      {"ENEMY_ARMAMENT_LEVEL", armament},
      {"ENEMY_POWER_GRID", grid},
      {"NUMBER_OF_ENEMY_RAVENS", {"00 no ravens", "01 one raven", "02 two ravens"}},
      {"NUMBER_OF_ENEMY_TANKS", {"00 no tanks", "01 one tank", "02 two tanks"}},
      {"NUMBER_OF_ENEMY_TURRETS", few},
  };
  std::string out = "# Skirmish set-up lists: NEW_COMBO key, items \"NN text\", END_COMBO.\r\n";
  // combos below 0 give only the heading line, and combos above 22 give all 22. Passing 10 stops
  // after NUMBER_OF_FRIENDLY_VORANPODS.
  const int32_t n = std::clamp<int32_t>(combos, 0, int32_t(std::size(table)));
  for (int32_t i = 0; i < n; ++i) {
    out += std::string("NEW_COMBO ") + table[i].key + "\r\n";
    for (const char* item : table[i].items) out += std::string(item) + "\r\n";
    out += "END_COMBO\r\n";
  }
  return out;
}

}  // namespace campaign_files
