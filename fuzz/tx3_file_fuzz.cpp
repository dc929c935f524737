// Texture-database bytes: refused, or records whose every image is read
// only inside the file.
#include <cstdint>
#include <span>

#include "client/render/kit/image_file.h"
#include "client/render/obj3d/tx3_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tx3Contents c = ParseTx3(std::span<const uint8_t>(data, size));
  if (!c.fault.empty()) return 0;
  if (c.records.size() != c.header.count) __builtin_trap();
  for (const Tx3Record& r : c.records) {
    // Both name fields must hold 0 at index 16, so each reads as a C string of at most 16
    // characters.
    if (r.name[16] != 0 || r.linked[16] != 0) __builtin_trap();
    // Offsets at or past the end are skipped; otherwise the stream gets only the bytes from the
    // offset to the end of the input.
    if (uint64_t(r.imageOffset) >= size) continue;
    MemoryImageStream stream(
        std::vector<uint8_t>(data + r.imageOffset, data + size));
    ImageFile image;
    if (image.LoadFromStream(stream) && (!image.pixels || image.width <= 0)) __builtin_trap();
  }
  return 0;
}
