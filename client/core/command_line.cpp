/*
 * Parses the launch line into one file-local record and the shared display settings, then answers
 * queries by key number. Tokens are split on spaces, and a token of the form /key=value becomes
 * two words. Each key word is lowercased and matched against the keyword table; unless it is a
 * flag, it takes the next word as its value. The record keeps its defaults until ParseCommandLine
 * runs and returns to them on ResetCommandLine.
 */
#include "client/core/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/util/decimal_text.h"
#include "client/util/keyword_table.h"
#include "client/util/token_file.h"

namespace {

constexpr const char* kKeyWords[] = {
    "city",  "port", "host",   "key",         "beta",    "team",     "window", "script",
    "glide", "mode", "device", "multiplayer", "notimer", "skirmish", "cdrom",  nullptr,
};
// The table needs one name per key, in enum order, plus the null terminator, because findKey's
// index is used directly as the key.
static_assert(std::size(kKeyWords) == kCmdKeyCount + 1);

constexpr size_t kTextSize = 256;

struct CommandLine {
  int32_t city = 7;
  int32_t port = 0;
  char host[kTextSize] = "";
  char key[kTextSize] = "player";
  int32_t beta = 0;
  int32_t team = 0;
  char script[kTextSize] = "default.vrx";
  int32_t scriptGiven = 0;
  int32_t multiplayer = 0;
  int32_t useTimer = 1;
  int32_t skirmish = 0;
  char cdrom[kTextSize] = "";
};

CommandLine gCommandLine;

void copyValue(char (&target)[kTextSize], const std::string& value) {
  std::snprintf(target, kTextSize, "%s", value.c_str());
}

// Returns -1 for anything the keyword table does not report as a keyword, so callers skip unknown
// words.
int32_t findKey(const std::string& word) {
  int32_t index = 0;
  if (KeywordTable::Find(kKeyWords, word.c_str(), &index) != KeywordTable::kKeyword) return -1;
  return index;
}

// The launch program writes "/host=srv /port=2000"; such a token is read as
// the key followed by its value. Any other token passes as it is.
void appendToken(std::vector<std::string>& words, const char* token) {
  if (token[0] == '/') {
    const char* equals = std::strchr(token, '=');
    // A token such as "/host=" with nothing after the equals sign, or one whose key is unknown,
    // stays whole and later matches no key.
    if (equals && equals[1] != '\0') {
      std::string key(token + 1, equals);
      if (findKey(key) >= 0) {
        words.push_back(key);
        words.emplace_back(equals + 1);
        return;
      }
    }
  }
  words.emplace_back(token);
}

}  // namespace

int32_t ParseCommandLine(const char* commandLine) {
  TokenFile tokens;
  tokens.SetSpaceSeparator();
  const int32_t count = tokens.SplitLine(commandLine);
  std::vector<std::string> words;
  // Each token can become two words, so twice the token count avoids regrowth.
  words.reserve(static_cast<size_t>(count) * 2);
  for (int32_t i = 0; i < count; ++i) appendToken(words, tokens.Token(i));

  CommandLine& cl = gCommandLine;
  const size_t total = words.size();
  for (size_t i = 0; i < total; ++i) {
    std::string& word = words[i];
    // Only words reached as keys are lowercased; values are skipped by the index jumps below and
    // keep their case.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int32_t key = findKey(word);
    if (key < 0) continue;
    switch (key) {
      case kCmdBeta:
        cl.beta = 1;
        continue;
      case kCmdWindow:
        gFullScreen = 0;
        continue;
      case kCmdGlide:
        gDirect3D = 0;
        continue;
      case kCmdNoTimer:
        cl.useTimer = 0;
        continue;
      case kCmdSkirmish:
        cl.skirmish = 1;
        continue;
      // The script's value is optional: as the last word it only sets the flag, and the ++i then
      // ends the loop.
      case kCmdScript:
        cl.scriptGiven = 1;
        if (i + 1 < total) copyValue(cl.script, words[i + 1]);
        ++i;
        continue;
      default:
        break;
    }
    // Every other key consumes the next word as its value; a key in last place is dropped, so
    // "city" alone leaves city at 7.
    if (++i >= total) break;
    const std::string& value = words[i];
    switch (key) {
      case kCmdCity:
        cl.city = leadingDecimal(value);
        break;
      case kCmdPort:
        cl.port = leadingDecimal(value);
        cl.multiplayer = 1;
        break;
      case kCmdHost:
        copyValue(cl.host, value);
        cl.multiplayer = 1;
        break;
      case kCmdKey:
        copyValue(cl.key, value);
        break;
      case kCmdTeam:
        cl.team = leadingDecimal(value);
        break;
      case kCmdMode:
        gMode = leadingDecimal(value);
        break;
      case kCmdDevice:
        gDevice = leadingDecimal(value);
        break;
      case kCmdCdrom:
        copyValue(cl.cdrom, value);
        break;
      default:  // multiplayer: the value is consumed and not stored
        break;
    }
  }
  return count;
}

const char* GetCommandLineValue(int32_t key, int32_t* value) {
  // dummy lets every case write out without a null check when the caller passes no pointer.
  int32_t dummy = 0;
  int32_t& out = value ? *value : dummy;
  out = 0;
  CommandLine& cl = gCommandLine;
  switch (key) {
    case kCmdCity:
      out = cl.city;
      return nullptr;
    case kCmdPort:
      out = cl.port;
      return nullptr;
    case kCmdHost:
      return cl.host;
    case kCmdKey:
      return cl.key;
    case kCmdBeta:
      out = cl.beta;
      return nullptr;
    case kCmdTeam:
      out = cl.team;
      return nullptr;
    case kCmdWindow:
      // Reports 1 when the window key or a settings file cleared full-screen.
      out = gFullScreen == 0;
      return nullptr;
    case kCmdScript:
      // Cuts the stored name in place, so up to two extensions go: "map.vrx.bak" becomes "map.vrx"
      // and then "map", while "default.vrx" loses only ".vrx".
      CutExtension(cl.script);
      CutExtension(cl.script);
      out = cl.scriptGiven;
      return cl.script;
    case kCmdGlide:
      out = gDirect3D == 0;
      return nullptr;
    case kCmdMode:
      out = gMode;
      return nullptr;
    case kCmdDevice:
      out = gDevice;
      return nullptr;
    case kCmdMultiplayer:
      out = cl.multiplayer;
      return nullptr;
    case kCmdNoTimer:
      out = cl.useTimer;
      return nullptr;
    case kCmdSkirmish:
      out = cl.skirmish;
      return nullptr;
    case kCmdCdrom:
      return cl.cdrom;
    default:
      return nullptr;
  }
}

void CutExtension(char* name) {
  // Names under 5 characters stay whole, so "a.vr" is kept, and a name without a dot is also
  // unchanged.
  if (!name || std::strlen(name) < 5) return;
  if (char* dot = std::strrchr(name, '.')) *dot = '\0';
}

void ResetCommandLine() {
  gCommandLine = CommandLine{};
}
