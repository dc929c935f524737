// Parses arbitrary bytes as "Modules.dat" and checks what the catalogue
// holds: ids in sequence, one description and limit per type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/module_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetPlayerDebugHook([](const char*) {});
  ModuleCatalogue catalogue;
  const int32_t added = catalogue.Parse({data, size});
  if (added != int32_t(catalogue.Size())) std::abort();
  for (int32_t i = 0; i < added; i++) {
    const InventoryItem* type = catalogue.Prototype(i);
    if (!type || type->id != i + 1 || type->price < 0) std::abort();
    if (catalogue.IdOf(type->etype.c_str()) < 1) std::abort();
    (void)catalogue.Description(i);
    (void)catalogue.Limit(i);
  }
  return 0;
}
