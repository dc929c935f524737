// A .CMP image of arbitrary bytes through the header check and its decoder.
#include <memory>
#include <span>

#include "client/util/compressed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  int32_t codec = 0;
  const uint32_t decoded = CheckCompressedHeader(image, &codec);
  if (decoded == 0) return 0;
  if (decoded > kMaxDecodedSize || codec < kCodecImplode || codec > kCodecArith) __builtin_trap();
  std::unique_ptr<uint8_t[]> out(new uint8_t[decoded]);
  DecodeCompressedFile(image, out.get(), decoded);
  return 0;
}
