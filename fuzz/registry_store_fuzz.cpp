// The registry store file is text a user may edit: parsing must never fail
// badly, and whatever parses must write back in a form that parses the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/os/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto store = platform::RegistryStore::parse(text);
  if (!store) return 0;
  const std::string once = store->serialize();
  auto again = platform::RegistryStore::parse(once);
  if (!again || again->serialize() != once) std::abort();
  return 0;
}
