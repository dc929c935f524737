// Path-file text: an empty path or one whose every point a walker can visit.
#include <cstdint>
#include <string_view>

#include "client/ai/path.h"
#include "client/render/sin_cos_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tables = (SinCosTables::Build(), true);
  (void)tables;
  const Path path = Path::Parse({reinterpret_cast<const char*>(data), size});
  PathWalker walker(path);
  WorldPoint p{};
  for (int i = 0; i < 4; ++i) walker.Advance(100000, &p, nullptr);
  return 0;
}
