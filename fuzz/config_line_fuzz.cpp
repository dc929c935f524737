// One line as a game value, a setting, a command line and a type name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/command_line.h"
#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/util/decimal_text.h"
#include "client/util/game_values.h"
#include "client/util/value_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ValueTable values;
  static ValueTable settings;
  // Both tables are set up once per process, with the type flags set first; a failed setup makes
  // every later input trap instead of fuzzing tables that were never set up.
  static bool ready = [] {
    SetTypeFlags(true);
    return values.Setup(GameValueRows(), nullptr, true, false) &&
           settings.Setup(SettingRows(), nullptr, true, false);
  }();
  if (!ready) __builtin_trap();

  // The copy gives a NUL-terminated line for the C-string parsers, so an embedded zero byte ends
  // the line early for all of them.
  const std::string line(reinterpret_cast<const char*>(data), size);
  values.ParseLine(line.c_str());
  settings.ParseLine(line.c_str());

  ParseCommandLine(line.c_str());
  // The keys include -1 and kCmdKeyCount itself, so the lookup is asked for keys just outside each
  // end of the range as well.
  for (int32_t key = -1; key <= kCmdKeyCount; ++key) {
    int32_t value = 0;
    GetCommandLineValue(key, &value);
  }

  // The line's leading decimal is used as a type code for every lookup below, while the two name
  // lookups take the whole line.
  const int32_t code = leadingDecimal(line);
  TypeDesc desc(code);
  SetTypeEnabled(code, true);
  TypeDisplayName(code);
  TypeCodeName(code);
  TeamBaseType(code);
  TypeCodeFromName(line.c_str());
  TypeCodeFromDisplayName(line.c_str());
  RobotStateText(static_cast<uint32_t>(code));
  return 0;
}
