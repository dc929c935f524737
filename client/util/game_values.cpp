#include "client/util/game_values.h"

#include <memory>

GameValues gValues = {
#define GAME_VALUE(name, value) value,
#include "client/util/game_values.def"
#undef GAME_VALUE
};

namespace {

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
  if (!gValueTable) gValueTable = std::make_unique<ValueTable>();
  return gValueTable->Setup(kGameValueRows, multiplayer ? "MPVALUES.CFG" : "VALUES.CFG",
                            applyDefaults, true);
}

bool SetValueLine(const char* line) {
  return gValueTable && gValueTable->ParseLine(line);
}

ValueTable* GameValueTable() {
  return gValueTable.get();
}

void ResetGameValues() {
  gValueTable.reset();
  for (const ValueRow* row = kGameValueRows; row->name; ++row) *row->intValue = row->defaultValue;
}
