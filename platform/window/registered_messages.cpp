/*
 * Hands out message numbers from 0xC000 up for names. A name seen before, in any case, gets the
 * same number again; an empty name, or any new name once 0x4000 are taken, gets 0.
 */
#include <string>
#include <vector>

#include "platform/os/path.h"
#include "platform/window/window.h"

namespace platform {

uint32_t registerWindowMessage(std::string_view name) {
  static std::vector<std::string> names;
  if (name.empty()) return 0;
  for (size_t i = 0; i < names.size(); i++) {
    if (equalsIgnoreCase(names[i], name)) return uint32_t(0xC000 + i);
  }
  if (names.size() >= 0x4000) return 0;
  names.emplace_back(name);
  return uint32_t(0xC000 + names.size() - 1);
}

}  // namespace platform
