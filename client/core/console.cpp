/*
 * Runs console lines from the player, from scripts and from the server through one path, runLine.
 * It answers two fixed phrases, lets privileged lines set game values and settings, hands path and
 * tool commands to the AI tools, and then looks the first word up in the command table. A found
 * command runs in runCommand only when handledHere accepts it and its gateOf bits allow the
 * caller; refused gated lines still count as handled. gConsole holds the enable flag, the cheat
 * and spawn gates and the debug switches, and gRunningScript marks lines from RunConsoleScript.
 */
#include "client/core/console.h"

#include <cstring>
#include <string>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/env_map_mode.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/hud_flash.h"
#include "client/core/render_services.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/sfx.h"
#include "client/core/type_codes.h"
#include "client/util/debug_log.h"
#include "client/util/decimal_text.h"
#include "client/util/game_values.h"
#include "client/util/line_reader.h"
#include "client/util/token_file.h"
#include "platform/os/path.h"

ConsoleState gConsole;

namespace {

// The command vocabulary, by index. Names from "airdrop" on that have no
// case below are known here but handled elsewhere (the line is not taken).
constexpr const char* kCommands[kConsoleCommandCount + 1] = {
    "airdrop",  // 0
    "a",
    "time",
    "pwd",
    "modmenu",
    "world",  // 5
    "texture",
    "thing",
    "wire",
    "profile",
    "lighting",  // 10
    "raytrace",
    "pvs",
    "report",
    "mem",
    "aware",  // 15
    "fcontrol",
    "mkpath",
    "aipoint",
    "connect",
    "circles",  // 20
    "pfollow",
    "rays",
    "vworld",
    "fog",
    "inventory",  // 25
    "packet",
    "inv",
    "bind",
    "outpost",
    "freebies",  // 30
    "testmission",
    "pdump",
    "reset",
    "marker",
    "o",  // 35
    "destroy",
    "jammer",
    "texres",
    "modules",
    "hudblit",  // 40
    "nuke",
    "mk1",
    "mk2",
    "mk3",
    "mk4",  // 45
    "eject",
    "dbghud",
    "texdump",
    "pos",
    "slew",  // 50
    "glow",
    "sound",
    "smoke",
    "glowedit",
    "tazo",  // 55
    "i",
    "translucent",
    "rain",
    "detailmap",
    "tview",  // 60
    "focus",
    "gopos",
    "gravity",
    "noflare",
    "rstart",  // 65
    "rstop",
    "wobbin",
    "setsky",
    "ambient",
    "accelerate",  // 70
    "headleft",
    "headright",
    "headupdown",
    "centerview",
    "waypoint",  // 75
    "battery",
    "powerinput",
    "towerdrop",
    "radar",
    "targetkey",  // 80
    "firekey",
    "modulemenu",
    "defensemenu",
    "repairkey",
    "energymenu",  // 85
    "protonkey",
    "modulepickup",
    "activateproton",
    "capacitor",
    "shield",  // 90
    "hull",
    "activaterepair",
    "modulehud",
    "victory",
    "loss",  // 95
    "respond",
    "communicate",
    "deploy",
    "pelorix",
    "easter",  // 100
    "skelepod",
    "vanity",
    "mibble",
    "blood",
    "alien",  // 105
    "satan",
    "shark",
    "normal",
    "voranpod1",
    "voranpod2",  // 110
    "voranpod3",
    "spyder",
    "remember",
    "team",
    "mplog",  // 115
    "death",
    "dropin",
    "rolt",
    nullptr,
};

// Bits combined by gateOf: kGated needs cheat mode or a privileged line, kSinglePlayer refuses the
// command in a multiplayer game, and kSpawn also needs the spawn gate that index 99 toggles.
enum Gate : uint8_t {
  kNone = 0,
  kGated = 1,
  kSinglePlayer = 2,
  kSpawn = 4,
};

// Indices not listed get kGated alone; those marked kNone run for any line once the console is
// enabled, so index 49 (pos) prints the eye position without cheat mode.
uint8_t gateOf(int32_t index) {
  switch (index) {
    case 10:
    case 49:
    case 55:
    case 59:
    case 102:
    case 118:
      return kNone;
    case 67:
    case 100:
    case 101:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 112:
    case 113:
      return kSinglePlayer;
    case 25:
    case 34:
    case 109:
    case 110:
    case 111:
    case 114:
      return kGated | kSpawn;
    default:
      return kGated;
  }
}

// Lines of a console script are not typed ones.
bool gRunningScript = false;

// True only for indices with a case in runCommand: the listed ones plus the block 70..114;
// anything else, such as 115..117, returns false and is left for another handler.
bool handledHere(int32_t index) {
  switch (index) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 16:
    case 20:
    case 22:
    case 25:
    case 27:
    case 28:
    case 34:
    case 36:
    case 41:
    case 42:
    case 43:
    case 44:
    case 47:
    case 49:
    case 50:
    case 51:
    case 54:
    case 55:
    case 59:
    case 60:
    case 62:
    case 64:
    case 67:
    case 68:
    case 69:
    case 118:
      return true;
    default:
      return index >= 70 && index <= 114;
  }
}

// The two phrases the console answers whatever else the line does.
struct Trigger {
  const char* phrase;
  const char* reply;
};
constexpr Trigger kTriggers[] = {
    {"who built you", "Many hands, many late nights."},
    {"are you awake", "Always listening, pilot."},
};

// Flips between 0 and 1; a switch holding any other value would leave that range, so 2 becomes -1.
void toggle(int32_t& value) {
  value = 1 - value;
}

// Lowercases only the text, so the word must already be lowercase; a null text reads as empty and
// matches no non-empty word.
bool containsNoCase(const char* text, const char* word) {
  const std::string haystack = text ? text : "";
  const size_t n = std::strlen(word);
  for (size_t i = 0; i + n <= haystack.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < n && match; ++j) {
      char a = haystack[i + j];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      match = a == word[j];
    }
    if (match) return true;
  }
  return false;
}

int32_t decimal(const char* token) {
  return token ? leadingDecimal(token) : 0;
}

// Reads hex digits after an optional 0x prefix, stops at the first non-hex character and keeps the
// low 24 bits, so "0x12FF00zz" gives 0x12FF00 and "123456789" gives 0x456789.
uint32_t hexValue(const char* token) {
  uint32_t value = 0;
  if (!token) return 0;
  if (token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) token += 2;
  for (; *token; ++token) {
    const char c = *token;
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      break;
    value = (value << 4) | digit;
  }
  return value & 0xFFFFFFu;
}

void showCards(std::initializer_list<int32_t> cards) {
  for (int32_t card : cards) HudFlash::ShowHelp(card);
}

// Every flashed HUD mask gets the same length, 960.
void flash(uint32_t mask) {
  HudFlash::Set(mask, 960);
}

// Shows card 35 when the player's bay 0 holds the module type, else card 37 if bay 1 does, else
// nothing.
void bayHelp(int32_t moduleType) {
  if (PodLink::PlayerBayHolds(0, moduleType))
    HudFlash::ShowHelp(35);
  else if (PodLink::PlayerBayHolds(1, moduleType))
    HudFlash::ShowHelp(37);
}

// Checks the word against three keywords in order, so only the first match answers; only the first
// keyword sets gConsole.easter.
void easter(const char* word) {
  if (!word) {
    GameMessage("Easter what?");
  } else if (containsNoCase(word, "dorvex")) {
    GameMessage("easter egg mode enabled.");
    gConsole.easter = 1;
  } else if (containsNoCase(word, "bunny")) {
    GameMessage("Getting close.");
  } else if (containsNoCase(word, "egg")) {
    GameMessage("Getting warmer.");
  } else {
    GameMessage("Nothing hidden here.");
  }
}

void runCommand(int32_t index, const TokenFile& tokens) {
  // Player, eye and team are read once before the switch, even for commands that use none of them.
  const int32_t player = PodLink::PlayerPodId();
  const PodEye eye = PodLink::PodEyeOf(player);
  const int32_t team = PodLink::PlayerTeam();
  switch (index) {
    case 5:
      toggle(gConsole.drawWorld);
      break;
    case 6:
      toggle(gConsole.texture);
      RenderPipe::SetTexturing(gConsole.texture);
      break;
    case 7:
      toggle(gConsole.drawThings);
      break;
    case 8:
      toggle(gConsole.wire);
      RenderPipe::SetWireFrame(gConsole.wire);
      break;
    case 10:
      gDynamicLighting = gDynamicLighting ? 0 : 1;
      RenderPipe::SetDynamicLighting(gDynamicLighting);
      break;
    case 16:
      PodLink::DumpAllAI();
      break;
    case 20:
      toggle(gConsole.circles);
      AiToolsLink::ToggleCircles();
      break;
    case 22:
      toggle(gConsole.rays);
      break;
    case 25: {
      // Five of each listed item and of every module type 37..106 go to the player's team: 18
      // items plus 70 modules.
      static constexpr int32_t kItems[] = {20, 22, 21, 23, 8,  7, 10,  9,   3,
                                           16, 17, 11, 18, 13, 2, 199, 214, 215};
      for (int32_t item : kItems) InventoryLink::Add(team, item, 5);
      for (int32_t module = 37; module <= 106; ++module) InventoryLink::Add(team, module, 5);
      break;
    }
    case 27:
      InventoryLink::WriteFile(gGame.scriptName);
      break;
    case 28:
      toggle(gConsole.gridStep);
      break;
    case 34: {
      const char* name = tokens.Token(1);
      // A marker needs a type name as its first argument; without one nothing spawns at the eye
      // position.
      if (name) PodLink::SpawnByType(TypeCodeFromName(name), eye.x, eye.y, eye.z, team);
      break;
    }
    case 36:
      if (CurrentTarget() != -1) PodLink::DestroyById(CurrentTarget());
      break;
    case 41:
      DebugPrint("Nuke\n");
      ScreenEffectLink::Start(120, 30, 30);
      PodLink::DestroyById(player);
      StartScreenBurst(240);
      // Sets the end tick 480 ticks after now before ending the mission with result 2.
      gAppState.endTick = GetGameTicks(nullptr) + 480;
      AppMissionOver(2);
      break;
    case 42:
    case 43:
    case 44:
      // mk1..mk3 map to pod types 195..197, so mk2, index 43, gives 196.
      PodLink::SetPodType(player, 195 + (index - 42));
      break;
    case 47:
      toggle(gConsole.debugHud);
      break;
    case 49:
      DebugFormat("Pos: %d,%d,%d\n", eye.x, eye.y, eye.z);
      break;
    case 50:
      toggle(gConsole.slew);
      break;
    case 51:
      gGlow = gGlow ? 0 : 1;
      break;
    case 54:
      toggle(gConsole.glowEdit);
      GameMessage(gConsole.glowEdit ? "GLOW EDIT MODE: ON" : "GLOW EDIT MODE: OFF");
      // Slew follows glow-edit mode both on entry and on exit.
      gConsole.slew = gConsole.glowEdit;
      break;
    case 55:
      toggle(gConsole.hideHud);
      break;
    case 59:
      gDetailMap = gDetailMap ? 0 : 1;
      break;
    case 60: {
      const int32_t target = CurrentTarget();
      // Swaps the view between the target and the player; with no target (-1) the view is left
      // alone.
      if (target != -1) SetViewPod(GetViewPod() == target ? player : target);
      break;
    }
    case 62:
      // Needs the command word and three coordinates; with fewer tokens nothing moves.
      if (tokens.Count() >= 4)
        PodLink::SetPodPosition(player, decimal(tokens.Token(1)), decimal(tokens.Token(2)),
                                decimal(tokens.Token(3)));
      break;
    case 64:
      GlowsLink::RemoveLensFlares();
      break;
    case 67:
      toggle(gConsole.cheat);
      GameMessage(gConsole.cheat ? "Wobbin mode enabled." : "Wobbin mode disabled.");
      break;
    case 68:
      // The configured mode is set first and then read back for the app, so the app gets whatever
      // SetConfiguredEnvMapMode stored.
      SetConfiguredEnvMapMode(decimal(tokens.Token(1)));
      AppSetEnvMapMode(ConfiguredEnvMapMode());
      break;
    case 69:
      // The colour is the first argument in hex, cut to 24 bits by hexValue; a missing argument
      // gives 0.
      ColourTable::Relight(hexValue(tokens.Token(1)));
      break;
    case 70:
      showCards({9, 11, 12});
      break;
    case 71:
      showCards({13});
      if (gMouseEnable) showCards({15});
      break;
    case 72:
      showCards({14});
      if (gMouseEnable) showCards({16});
      break;
    case 73:
      showCards({42});
      break;
    case 74:
      showCards({24, 21});
      break;
    case 75:
      showCards({25});
      break;
    case 76:
      flash(1);
      break;
    case 77:
      flash(64);
      break;
    case 78:
      showCards({26});
      break;
    case 79:
      flash(16);
      break;
    case 80:
      showCards({34});
      break;
    case 81:
      showCards({28, 29, 30});
      break;
    case 82:
      showCards({31});
      break;
    case 83:
      showCards({32});
      break;
    case 84:
      showCards({33});
      break;
    case 85:
    case 86:
      showCards({27});
      break;
    case 87:
      showCards({36});
      break;
    case 88:
      bayHelp(66);
      break;
    case 89:
      flash(128);
      break;
    case 90:
      flash(32);
      break;
    case 91:
      flash(2);
      break;
    case 92:
      bayHelp(40);
      break;
    case 93:
      flash(256);
      flash(4);
      flash(8);
      break;
    case 94:
      AppMissionOver(1);
      break;
    case 95:
      // A loss is refused in skirmish; a victory (94) is not.
      if (gGame.skirmish)
        GameMessage("Can't do loss in skirmish mode.");
      else
        AppMissionOver(0);
      break;
    case 96:
    case 97:
    case 98:
      // respond, communicate and deploy show cards 38, 39 and 40.
      showCards({38 + (index - 96)});
      break;
    case 99:
      toggle(gConsole.spawnGate);
      break;
    case 100:
      easter(tokens.Token(1));
      break;
    case 101:
      PodLink::ToggleTeamModel();
      break;
    case 102:
      if (tokens.Token(1)) WorldLink::SetEnvironmentTexture(tokens.Token(1));
      break;
    case 103:
      showCards({41});
      break;
    case 104:
      gBayWatch = 4;
      break;
    case 105:
      gBayWatch = 5;
      break;
    case 106:
      gBayWatch = 6;
      break;
    case 107:
      gBayWatch = 7;
      break;
    case 108:
      gBayWatch = 0;
      break;
    case 112:
      gBayWatch = 8;
      break;
    case 109:
    case 110:
    case 111:
      // voranpod1..3 create pod types 195..197 under a new id, the same types as mk1..mk3 but as a
      // separate pod.
      PodLink::CreatePodNewId(195 + (index - 109), "TestVoranpod", eye.x, eye.y, eye.z, team);
      break;
    case 113:
      // Spawns type 231 only when the first argument contains the keyword; containsNoCase treats a
      // missing argument as no match.
      if (containsNoCase(tokens.Token(1), "plinket"))
        PodLink::SpawnByType(231, eye.x, eye.y, eye.z, team);
      break;
    case 114: {
      int32_t value = 0;
      // Only a numeric argument of 0..3 changes the player's team; anything else is ignored.
      if (tokens.Token(1) && parseDecimalToken(tokens.Token(1), &value) && value >= 0 && value <= 3)
        PodLink::SetTeam(player, value);
      break;
    }
    case 118:
      GameMessage("$1H$2E$3L$4L$5O $1P$2I$3L$4O$5T");
      break;
    default:
      break;
  }
}

}  // namespace

// A linear search that lowercases only the typed name against the lowercase table names. Both
// strings must end together, so "WIRE" finds 8 but "wir" and "wires" find nothing.
int32_t ConsoleCommandIndex(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < kConsoleCommandCount; ++i) {
    const char* a = kCommands[i];
    const char* b = name;
    while (*a && *b) {
      char c = *b;
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != *a) break;
      ++a;
      ++b;
    }
    if (!*a && !*b) return i;
  }
  return -1;
}

// Returns null outside 0..118, the table's terminator slot included.
const char* ConsoleCommandName(int32_t index) {
  return index >= 0 && index < kConsoleCommandCount ? kCommands[index] : nullptr;
}

namespace {

// Lines from the game server run privileged but never read or write a file
// of the player's: not the path editor's save and load, not the inventory
// file, not the settings that start the debug log or the session record.

bool touchesFiles(const char* line) {
  // Only the first word is checked, without regard to case, so "INV" is refused as well as "inv".
  TokenFile tokens;
  tokens.SetSpaceSeparator();
  if (tokens.SplitLine(line) == 0) return false;
  const char* word = tokens.Token(0);
  if (!word) return false;
  for (const char* name : {"psave", "pload", "inv", "logfile", "recordsession"})
    if (platform::equalsIgnoreCase(word, name)) return true;
  return false;
}

enum class LineSource { Player, Script, Server };

bool runLine(const char* line, LineSource source);

}  // namespace

bool ConsoleServerLine(const char* line) {
  if (!line) return false;
  if (touchesFiles(line)) {
    DebugPrint("Refused server console line: %s\n", line);
    // Returns true so the refused line counts as handled and nothing else tries it.
    return true;
  }
  return runLine(line, LineSource::Server);
}

bool ConsoleCommand(const char* line, bool privileged) {
  // A privileged line from here is treated as a script line, so its settings go to the player's
  // own configuration.
  return runLine(line, privileged ? LineSource::Script : LineSource::Player);
}

namespace {

bool runLine(const char* line, LineSource source) {
  if (!line) return false;
  const bool privileged = source != LineSource::Player;
  // Both phrases are checked on every line before the enable check, so a disabled console still
  // replies, and one line can get both replies.
  for (const Trigger& trigger : kTriggers)
    if (containsNoCase(line, trigger.phrase)) GameMessage(trigger.reply);

  if (privileged) {
    // Value lines are tried before settings, and either one ends the line as handled before any
    // command lookup.
    if (SetValueLine(line)) return true;
    // The server's settings last for this game; the player's file keeps
    // the player's own.
    if (source == LineSource::Server ? SetSessionConfigLine(line) : SetConfigLine(line))
      return true;
  }
  if (!gConsole.enabled) return false;
  const bool mayCheat = gConsole.cheat || privileged;
  // Path commands go to the AI tools whole, before the line is split, and take the line when
  // recognised.
  if (mayCheat && AiToolsLink::PathCommand(line)) return true;

  TokenFile tokens;
  tokens.SetSpaceSeparator();
  if (tokens.SplitLine(line) == 0) return false;
  const int32_t index = ConsoleCommandIndex(tokens.Token(0));
  // The point generator and the visibility builder write files and can run
  // for minutes: only lines typed in cheat mode start them, never those of
  // a script or the server.
  if (index >= 0 && gConsole.cheat && !privileged && !gRunningScript &&
      AiToolsLink::ToolCommand(kCommands[index]))
    return true;
  // "sound" stays a line the parser does not take; in cheat mode it first
  // switches the trace of the voice waves played.
  static const int32_t kSoundCommand = ConsoleCommandIndex("sound");
  // kSoundCommand is found once, on the first call. The trace flips here, and the line still falls
  // through as not handled because sound has no case in handledHere.
  if (index >= 0 && index == kSoundCommand && mayCheat) Sfx::SetWaveTrace(!Sfx::WaveTrace());
  if (index < 0 || !handledHere(index)) return false;

  const uint8_t gate = gateOf(index);
  // Refused gates still return true, so a blocked command is swallowed rather than passed on.
  if ((gate & kGated) && !mayCheat) return true;
  if ((gate & kSinglePlayer) && gGame.multiplayer) return true;
  if ((gate & kSpawn) && !gConsole.spawnGate) return true;
  runCommand(index, tokens);
  return true;
}

}  // namespace

void RunConsoleScript(const char* fileName) {
  if (!fileName) return;
  LineReader reader{std::string_view(fileName)};
  gRunningScript = true;
  // Each line is tried as a setting first and otherwise run as an unprivileged command;
  // gRunningScript keeps tool commands from starting meanwhile.
  while (const char* line = reader.NextLine())
    if (!SetConfigLine(line)) ConsoleCommand(line, false);
  gRunningScript = false;
}

void ConsoleEnable() {
  gConsole.enabled = true;
}

void resetConsole() {
  // Back to the ConsoleState defaults: disabled, no cheat or spawn gate, and drawing, texture and
  // things switched on.
  gConsole = ConsoleState{};
}
