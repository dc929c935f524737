/*
 * Parses fixed-column text lines into one prototype item per type, and keeps a description and a
 * limit at the same positions. Lines must carry consecutive ids continuing from the current size,
 * so a type with id n sits at position n - 1. The getters read back by that zero-based position.
 */
#include "frontend/screens/campaign/module_catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "frontend/screens/campaign/campaign_log.h"

namespace {

// Columns [first, last] of the line, trailing blanks removed; cut at the
// line's end.
std::string column(std::string_view line, size_t first, size_t last) {
  // A field that starts past the line's end is empty. substr clamps a field that runs past the
  // end.
  if (first >= line.size()) return {};
  std::string_view field = line.substr(first, last + 1 - first);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  return std::string(field);
}

int32_t number(std::string_view line, size_t first, size_t last) {
  const std::string text = column(line, first, last);
  // An empty or non-numeric field reads as 0. The long result is clamped into the int32 range
  // before narrowing.
  return int32_t(std::clamp<long>(std::strtol(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

int32_t categoryOf(char letter) {
  switch (letter) {
    case 'D': return kCategoryDefensive;
    case 'E': return kCategoryEnergy;
    case 'X': return kCategoryExplosive;
    case 'P': return kCategoryPower;
    case 'S': return kCategoryStandard;
    case 'T': return kCategoryDefensive2;
    case 'M': return kCategoryPower2;
    case 'V': return kCategoryVehicle;
    // An unknown letter gives category 0.
    default: return 0;
  }
}

}  // namespace

int32_t ModuleCatalogue::Parse(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int32_t added = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Blank lines and lines starting with ';' are skipped.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '*') break;
    // A line holding only CR comes from a blank line in a CRLF file.
    if (line == "\r") continue;
    const int32_t id = number(line, 0, 8);
    const std::string name = column(line, 9, 58);
    const std::string etype = column(line, 59, 78);
    // The count is kept within [0, 10000], and a negative price becomes 0.
    const int32_t count = std::clamp(number(line, 79, 88), 0, 10000);
    const int32_t price = std::max(number(line, 89, 98), 0);
    // The price field is cut after column 98 by overwriting the next
    // column, so a price that reaches column 98 swallows the letter.
    const bool spill = line.size() > 98 && line[98] != ' ';
    const int32_t category = line.size() > 99 && !spill ? categoryOf(line[99]) : 0;
    const int32_t limit = number(line, 109, 118);
    const int32_t value = number(line, 119, 128);
    std::string description;
    // The description is everything from column 179 on, with the CR of a CRLF line removed.
    if (line.size() > 179) {
      description = std::string(line.substr(179));
      if (!description.empty() && description.back() == '\r') description.pop_back();
    }
    // With 3 types held, a line with id 4 is added and a line with id 6 is skipped. Skipped lines
    // add nothing to the parallel vectors, so they stay aligned.
    if (id != int32_t(Size()) + 1) {
      DebugLogf("Modules.dat: type id %d out of sequence, line skipped.", id);
      continue;
    }
    if (category == 0) {
      // Kept, without a category (no shop tab lists it), so that the types
      // after it keep their ids and positions.
      DebugLogf("Modules.dat: type %d has no known category letter.", id);
    }
    if (category == kCategoryVehicle) {
      // Vehicles get a fixed count of 1; the count field feeds only modules.
      items.push_back(std::make_unique<VehicleItem>(id, category, name.c_str(), etype.c_str(),
                                                    price, false, false, 1));
    } else {
      items.push_back(std::make_unique<ModuleItem>(id, category, name.c_str(), etype.c_str(),
                                                   price, false, false, value, count, count));
    }
    // The description and the limit are pushed for every added type, vehicles included, so
    // positions match items.
    descriptions_.push_back(std::move(description));
    limits_.push_back(limit);
    added++;
  }
  return added;
}

void ModuleCatalogue::Clear() {
  ForgetIndex();
  items.clear();
  descriptions_.clear();
  limits_.clear();
}

int32_t ModuleCatalogue::IdOf(const char* etype) const {
  if (!etype) return -1;
  for (const auto& entry : items) {
    if (entry->etype == etype) return entry->id;
  }
  return -1;
}

const char* ModuleCatalogue::Description(int32_t position) const {
  // Out-of-range positions give an empty string rather than null.
  if (position < 0 || size_t(position) >= descriptions_.size()) return "";
  return descriptions_[size_t(position)].c_str();
}

int32_t ModuleCatalogue::Limit(int32_t position) const {
  if (position < 0 || size_t(position) >= limits_.size()) return 0;
  return limits_[size_t(position)];
}

int32_t ModuleCatalogue::PriceAt(int32_t position) const {
  // Negative positions read the first prototype. Positions past the end give 0.
  const InventoryItem* item = Prototype(std::max(position, 0));
  return item ? item->price : 0;
}
