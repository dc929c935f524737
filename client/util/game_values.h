// The game values: the rules of play as named integers, read from
// "VALUES.CFG" (single player) or "MPVALUES.CFG" (multi-player) over their
// built-in defaults.
#pragma once

#include <cstdint>

#include "client/util/value_table.h"

struct GameValues {
#define GAME_VALUE(name, value) int32_t name;
#include "client/util/game_values.def"
#undef GAME_VALUE
};

// The one values record that the rule functions take whole.
extern GameValues gValues;

inline constexpr int32_t kGameValueCount = 0
#define GAME_VALUE(name, value) +1
#include "client/util/game_values.def"
#undef GAME_VALUE
    ;

// The rows of the game values, in row order, ending with a null-name row.
const ValueRow* GameValueRows();

// Creates the table on first use and sets it up over the values file of the
// game kind, with the defaults when asked, then reads the file. The caller
// passes the start-up's multi-player flag.
bool LoadConfigValues(bool applyDefaults, bool multiplayer);

// False when a value that later code divides by is not positive, or a
// volley count lies outside 0..64.
bool GameValuesValid(const GameValues& values);

// One "name value" line for the game values (console, scripts and server);
// false when it names no value. A value that GameValuesValid refuses keeps
// the old one and is logged.
bool SetValueLine(const char* line);

// The table, or null before LoadConfigValues.
ValueTable* GameValueTable();

// Forgets the table and restores every default (tests start clean).
void ResetGameValues();
