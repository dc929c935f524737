/*
 * Holds the tables that map object type codes to names and to descriptor rows, plus one enabled
 * flag per code. The tables are built from X-macro `.def` files. Code names sit in an array
 * indexed by code. Descriptor rows carry display names, flags and member pointers into `gValues`.
 * A lazily built index sorts the rows twice: `findRow` binary-searches them by code, and
 * `TypeCodeFromDisplayName` searches them by display name. `SetTypeFlags` and `SetTypeEnabled`
 * write the flags, and `TypeDesc`'s constructor reads them through `TypeEnabled`.
 */
#include "client/core/type_codes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "client/util/game_values.h"

namespace {

// Each TYPE_CODE entry becomes its stringised name, so an entry's position in the array is its
// code; `codesInOrder` checks this and `TypeCodeName` indexes by it directly.
constexpr const char* kTypeCodeNames[] = {
#define TYPE_CODE(code, name) #name,
#include "client/core/type_codes.def"
#undef TYPE_CODE
};
static_assert(std::size(kTypeCodeNames) == 234);

// Runs at compile time: each entry's code must equal its position, so the third entry must be code
// 2, and any gap or reordering in the `.def` file fails the build.
constexpr bool codesInOrder() {
  int32_t expected = 0;
  bool ok = true;
#define TYPE_CODE(code, name) ok = ok && (code) == expected++;
#include "client/core/type_codes.def"
#undef TYPE_CODE
  return ok;
}
static_assert(codesInOrder(), "type codes must run 0..233 in order");

using ValueLink = int32_t GameValues::*;

// `price`, `count` and `weight` are member pointers into `GameValues`, or nullptr when a row has
// none, so `Fill` reads the current `gValues` figures each time rather than fixed numbers.
struct TypeRow {
  int32_t type;
  const char* name;
  ValueLink price;
  ValueLink count;
  ValueLink weight;
  uint8_t upgrade;
  uint8_t weapon;
};

#define V(value) &GameValues::value
#define NO nullptr
constexpr TypeRow kTypeRows[] = {
#define TYPE_DESC(code, name, price, count, weight, upgrade, weapon) \
  {code, name, price, count, weight, upgrade, weapon},
#include "client/core/type_descs.def"
#undef TYPE_DESC
};
#undef V
#undef NO
static_assert(std::size(kTypeRows) == 101);

// `E_LASTENTRY` has a name in `kTypeCodeNames` but gets no flag, so any flag index must stay below
// it.
constexpr int32_t kFlagCount = E_LASTENTRY;  // codes 0..232
uint8_t gTypeEnabled[kFlagCount] = {};

bool inRange(int32_t code, int32_t count) {
  return code >= 0 && code < count;
}

// Display names compare by their letters, digits and "_" only, letters
// without regard to case.
int compareDisplayNames(const char* a, const char* b) {
  auto significant = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (;;) {
    while (*a && !significant(*a)) ++a;
    while (*b && !significant(*b)) ++b;
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
    ++a;
    ++b;
  }
}

// Both arrays point into `kTypeRows`. `stable_sort` keeps `.def` order among equal keys, so when
// two rows share a code or an equivalent display name, `lower_bound` finds the earlier one.
struct RowIndex {
  std::array<const TypeRow*, std::size(kTypeRows)> byCode;
  std::array<const TypeRow*, std::size(kTypeRows)> byName;

  RowIndex() {
    for (size_t i = 0; i < std::size(kTypeRows); ++i) byCode[i] = byName[i] = &kTypeRows[i];
    std::stable_sort(byCode.begin(), byCode.end(),
                     [](const TypeRow* a, const TypeRow* b) { return a->type < b->type; });
    std::stable_sort(byName.begin(), byName.end(), [](const TypeRow* a, const TypeRow* b) {
      return compareDisplayNames(a->name, b->name) < 0;
    });
  }
};

// The function-local static builds both sorted indexes on the first lookup rather than during
// static initialisation.
const RowIndex& rowIndex() {
  static const RowIndex index;
  return index;
}

// `lower_bound` yields the first row whose type is not below `code`; a row with a larger type, or
// none at all, means the code has no descriptor.
const TypeRow* findRow(int32_t code) {
  const auto& rows = rowIndex().byCode;
  auto it = std::lower_bound(rows.begin(), rows.end(), code,
                             [](const TypeRow* row, int32_t c) { return row->type < c; });
  if (it == rows.end() || (*it)->type != code) return nullptr;
  return *it;
}

}  // namespace

const char* TypeCodeName(int32_t code) {
  // Any code outside 0..233, such as -1 or 234, yields the NULLTYPE name instead of reading past
  // the array.
  return inRange(code, kTypeCodeCount) ? kTypeCodeNames[code] : kTypeCodeNames[NULLTYPE];
}

int32_t TypeCodeFromName(const char* name) {
  if (!name) return NULLTYPE;
  // This is an exact, case-sensitive linear scan that stops before `E_LASTENTRY`, so the end
  // marker's own name never matches.
  for (int32_t code = 0; code < E_LASTENTRY; ++code) {
    if (std::strcmp(kTypeCodeNames[code], name) == 0) return code;
  }
  return NULLTYPE;
}

const char* TypeDisplayName(int32_t code) {
  if (const TypeRow* row = findRow(code)) return row->name;
  switch (code) {
    case NULLTYPE:
      return "NULLTYPE";
    case E_MODULE:
      return "Module";
    case E_VORANPOD:
      return "Voranpod";
    default:
      return TypeCodeName(code);
  }
}

int32_t TypeCodeFromDisplayName(const char* name) {
  if (!name) return NULLTYPE;
  const auto& rows = rowIndex().byName;
  // The search uses the same comparison the index was sorted with, so "mk-1" finds a row named
  // "MK1", since case and the hyphen are ignored.
  auto it = std::lower_bound(rows.begin(), rows.end(), name, [](const TypeRow* row, const char* n) {
    return compareDisplayNames(row->name, n) < 0;
  });
  if (it == rows.end() || compareDisplayNames((*it)->name, name) != 0) return NULLTYPE;
  return (*it)->type;
}

bool TypeHasFlag(int32_t code) {
  const TypeRow* row = findRow(code);
  return row && row->weapon;
}

void SetTypeFlags(bool restricted) {
  for (int32_t code = 0; code < kFlagCount; ++code) {
    // `restricted` turns off only codes `M_RAPIDFIRE` through `M_MK3`, inclusive; every other
    // flag, and every flag when `restricted` is false, is set on again.
    gTypeEnabled[code] = !(restricted && code >= M_RAPIDFIRE && code <= M_MK3);
  }
}

void SetTypeEnabled(int32_t code, bool on) {
  if (inRange(code, kFlagCount)) gTypeEnabled[code] = on;
}

bool TypeEnabled(int32_t code) {
  return inRange(code, kFlagCount) && gTypeEnabled[code];
}

TypeDesc::TypeDesc(int32_t code) {
  Fill(code, 0, 0);
  // `Fill`'s result is ignored here. A name holding "*" or the code `M_RAPIDFIRE` leaves the type
  // disabled even when its flag is on.
  enabled = name && !std::strchr(name, '*') && code != M_RAPIDFIRE && TypeEnabled(code);
}

bool TypeDesc::Fill(int32_t code, int32_t countValue, uint8_t flagBits) {
  type = code;
  flags = flagBits;
  enabled = 0;
  const TypeRow* row = findRow(code);
  count = countValue;
  // A count passed in other than 0 wins; 0 takes the row's linked value when there is one, and
  // otherwise stays 0.
  if (count == 0 && row && row->count) count = gValues.*(row->count);
  price = row && row->price ? gValues.*(row->price) : 0;
  // Without a weight link the type weighs `gValues.W_DEFAULT`, while price falls back to 0.
  weight = row && row->weight ? gValues.*(row->weight) : gValues.W_DEFAULT;
  upgrade = row ? row->upgrade : 0;
  if (row) {
    name = row->name;
    return true;
  }
  // Codes outside the table read as NULLTYPE: no name, never enabled.
  name = code > NULLTYPE && code < kTypeCodeCount ? kTypeCodeNames[code] : nullptr;
  return false;
}

const char* RobotStateText(uint32_t stateBits) {
  struct Label {
    int bit;
    const char* text;
  };
  static constexpr Label kLabels[] = {
      {0, "Standing up : "},   {1, " S_LONGSHOT : "},    {5, " S_STEALTH : "},
      {6, " S_ROCKEYE : "},    {31, " S_RECON : "},      {8, " S_LOB : "},
      {9, " S_MLAY : "},       {10, " S_SGUN : "},       {11, " S_ROCKET : "},
      {12, " S_PHAY : "},      {13, " S_SPREADSHOT : "}, {14, " S_TRIDSHOT : "},
      {16, " S_SHIELDP : "},   {17, " S_SDISRUPT : "},   {18, " S_REFLECT : "},
      {19, " S_EXPLOSIVE : "}, {29, " S_AUTOREPAIR : "}, {28, " S_DESCRAMBLER : "},
  };
  // The labels are appended in `kLabels` order, not bit order, so bit 31 follows bit 6. Each copy
  // brings its terminator along. For bits 0 and 1 the result is "Standing up :  S_LONGSHOT : ".
  // Each call rewrites the shared buffer.
  static char buffer[512];
  size_t used = 0;
  buffer[0] = '\0';
  for (const Label& label : kLabels) {
    if (!(stateBits & (uint32_t{1} << label.bit))) continue;
    size_t length = std::strlen(label.text);
    std::memcpy(buffer + used, label.text, length + 1);
    used += length;
  }
  return buffer;
}

int32_t TeamBaseType(int32_t code) {
  // There are three categories: `E_HTANK` or `E_BASED`..`E_AIRD` give `E_MARKER3`,
  // `E_TOWER`..`E_SHIELDTOWER` give `E_MARKER2`, and every other code gives `E_MARKER1`.
  if (code == E_HTANK || (code >= E_BASED && code <= E_AIRD)) return E_MARKER3;
  if (code >= E_TOWER && code <= E_SHIELDTOWER) return E_MARKER2;
  return E_MARKER1;
}
