// Every item type, read from the fixed columns of "Modules.dat": one
// prototype item per type in file order (type n at position n - 1), with a
// description and a per-pod limit for each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontend/screens/campaign/item_container.h"

class ModuleCatalogue : public ItemContainer {
 public:
  // Parses the file's bytes (appending to what is held). Malformed lines
  // are skipped with a line in "PlayerDbg.txt"; parsing ends at a line that
  // begins with '*' or at the end of the bytes. Number of types added.
  int32_t Parse(std::span<const uint8_t> bytes);
  void Clear();

  // The prototype at a zero-based position, or null.
  InventoryItem* Prototype(int32_t position) const {
    return position >= 0 ? At(size_t(position)) : nullptr;
  }
  // The id of the type with this etype (case-sensitive), or -1.
  int32_t IdOf(const char* etype) const;
  // Description and per-pod limit at a zero-based position ("" and 0
  // outside the list).
  const char* Description(int32_t position) const;
  int32_t Limit(int32_t position) const;
  // The prototype's price; a position below 1 gives the first one's.
  int32_t PriceAt(int32_t position) const;

 private:
  std::vector<std::string> descriptions_;
  std::vector<int32_t> limits_;
};
