// Interim: loose files only, until the resource libraries and codecs land.
#include "client/util/load_file.h"

#include <cstring>

#include "platform/os/file.h"

std::unique_ptr<uint8_t[]> LoadFile(std::string_view name, int32_t* size, bool, bool compressedOnly,
                                    bool librariesOnly) {
  if (compressedOnly || librariesOnly) return nullptr;
  auto bytes = platform::readWholeFile(name);
  if (!bytes || bytes->size() > INT32_MAX) return nullptr;
  auto buffer = std::make_unique<uint8_t[]>(bytes->size() + 1);
  std::memcpy(buffer.get(), bytes->data(), bytes->size());
  if (size) *size = static_cast<int32_t>(bytes->size());
  return buffer;
}

bool FileExists(std::string_view name) {
  return platform::fileExists(name);
}
