// Object type codes shared by the client and its data files, their names,
// display names and per-type enabled flags.
#pragma once

#include <cstdint>

enum TypeCode : int32_t {
#define TYPE_CODE(code, name) name = code,
#include "client/core/type_codes.def"
#undef TYPE_CODE
};

inline constexpr int32_t kTypeCodeCount = E_LASTENTRY + 1;  // 234 names, end marker included

// The code name; "NULLTYPE" for a code outside 0..233.
const char* TypeCodeName(int32_t code);
// Case-sensitive lookup over codes 0..232; 0 when no name matches.
int32_t TypeCodeFromName(const char* name);
// The descriptor row's display name, else "NULLTYPE" (0), "Module" (1),
// "Voranpod" (19) or the code name.
const char* TypeDisplayName(int32_t code);
// The code of a descriptor row found by display name (letters compared
// without regard to case, characters other than letters, digits and "_"
// skipped); 0 when none.
int32_t TypeCodeFromDisplayName(const char* name);
// The row's weapon flag; false without a row.
bool TypeHasFlag(int32_t code);

// All types on; with restricted, module codes 37..106 off.
void SetTypeFlags(bool restricted);
// One flag; codes outside 0..232 are ignored (they come from the server).
void SetTypeEnabled(int32_t code, bool on);
bool TypeEnabled(int32_t code);

// One type's descriptor, built on demand.
struct TypeDesc {
  int32_t type = 0;
  uint8_t flags = 0;
  uint8_t enabled = 0;
  int32_t count = 0;
  int32_t price = 0;
  int32_t weight = 0;
  const char* name = nullptr;
  uint8_t upgrade = 0;

  TypeDesc() = default;
  // Fill (code, 0, 0), then enabled when the display name exists and holds
  // no "*", the code is not M_RAPIDFIRE, and the type's flag is on.
  explicit TypeDesc(int32_t code);

  // From the code's row (true) or, without one, with the code name as display
  // name (none for code 0) (false). A count of 0 takes the row's count link.
  bool Fill(int32_t code, int32_t count, uint8_t flags);
};

// The labels of a pod's set state bits, in a static buffer.
const char* RobotStateText(uint32_t stateBits);

// The marker type of a type's category.
int32_t TeamBaseType(int32_t code);
