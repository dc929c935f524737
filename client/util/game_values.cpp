/*
 * Defines the game values record and a row table pointing at each of its fields, both generated in
 * the same .def order. The value table is created lazily and reads its file through these rows.
 * Single lines can be applied to the values, and a line that makes the record invalid is rolled
 * back.
 */
#include "client/util/game_values.h"

#include <memory>

#include "client/util/debug_log.h"

// Each entry gives a field its default in declaration order, so the .def file must list the fields
// as the struct declares them.
GameValues gValues = {
#define GAME_VALUE(name, value) value,
#include "client/util/game_values.def"
#undef GAME_VALUE
};

namespace {

// Each row holds the value's name as text, a pointer to its field in gValues and its default. The
// final null-name row is what loops over the rows stop at.
const ValueRow kGameValueRows[] = {
#define GAME_VALUE(name, value) {#name, &gValues.name, nullptr, 0, value, ""},
#include "client/util/game_values.def"
#undef GAME_VALUE
    {nullptr, nullptr, nullptr, 0, 0, nullptr},
};

std::unique_ptr<ValueTable> gValueTable;

}  // namespace

const ValueRow* GameValueRows() {
  return kGameValueRows;
}

bool LoadConfigValues(bool applyDefaults, bool multiplayer) {
  // Created once and then reused, so later calls set up the same table again over the new file.
  if (!gValueTable) gValueTable = std::make_unique<ValueTable>();
  // The multiplayer flag only chooses between "MPVALUES.CFG" and "VALUES.CFG".
  return gValueTable->Setup(kGameValueRows, multiplayer ? "MPVALUES.CFG" : "VALUES.CFG",
                            applyDefaults, true);
}

bool GameValuesValid(const GameValues& values) {
  // Later code divides by these.
  const int32_t divisors[] = {
      values.heal_timer_period, values.phalanx_rate, values.trocket_rate, values.rockeye_rate,
      values.mortar_rate,       values.cluster_rate, values.grenade_rate, values.roller_rate,
      values.pulse_rate,        values.mass_rate,    values.plasma_rate,  values.proton_rate,
      values.gauss_rate,        values.blaster_rate,
  };
  // A zero or negative value in any of these fields refuses the whole record.
  for (int32_t v : divisors)
    if (v <= 0) return false;
  // Volleys fill fixed arrays of this many shots.
  const int32_t counts[] = {values.bomblet_count, values.cmortar_count, values.mmortar_count};
  for (int32_t v : counts)
    if (v < 0 || v > 64) return false;
  return true;
}

bool SetValueLine(const char* line) {
  if (!gValueTable) return false;
  // The whole record is copied, so a refused line restores every field to exactly its prior value.
  const GameValues before = gValues;
  if (!gValueTable->ParseLine(line)) return false;
  if (!GameValuesValid(gValues)) {
    gValues = before;
    DebugPrint("Game value refused, kept the old value: %.400s\n", line);
  }
  // Returns true even when the value was refused, because the line did name a value. Callers
  // cannot tell a refusal from a change by this result.
  return true;
}

ValueTable* GameValueTable() {
  return gValueTable.get();
}

void ResetGameValues() {
  gValueTable.reset();
  // Writes each default back through the row's field pointer, stopping at the null-name row.
  for (const ValueRow* row = kGameValueRows; row->name; ++row) *row->intValue = row->defaultValue;
}
