/*
 * Turns a name into one owned buffer of the whole file plus a trailing zero byte. It goes through
 * the resource library manager's open call. When asked, it first tries the compressed twin and
 * decodes it; when the twin is absent or its header does not check, it falls back to the plain
 * file. Failures give null, and the manager's last error tells why.
 */
#include "client/util/load_file.h"

#include <new>
#include <string>

#include "client/util/compressed_file.h"
#include "client/util/slapi.h"

namespace {

// The whole file and one zero byte after it.
std::unique_ptr<uint8_t[]> loadPlain(std::string_view name, int32_t* size, bool librariesOnly) {
  int32_t length = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(name, &length, librariesOnly);
  if (!file) return nullptr;
  // The buffer is zero-filled and one byte longer than the file, which supplies the trailing zero
  // byte.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]());
  if (!buffer) {
    SLAPI::SetLastError(SLAPI::kErrLoadNoMemory);
    return nullptr;
  }
  // A short read counts as failure, so a caller never gets a partly filled buffer.
  if (file->read(buffer.get(), static_cast<size_t>(length)) != static_cast<size_t>(length)) {
    SLAPI::SetLastError(SLAPI::kErrRead);
    return nullptr;
  }
  SLAPI::FCLOSE(file);
  *size = length;
  return buffer;
}

}  // namespace

std::unique_ptr<uint8_t[]> LoadFile(std::string_view name, int32_t* size, bool tryCompressed,
                                    bool compressedOnly, bool librariesOnly) {
  // The name must be longer than four characters; for example "MAP.DAT" gives the twin "MAP.CMP",
  // with the last four characters replaced whatever they were.
  if (tryCompressed && name.size() > 4) {
    const std::string twin = std::string(name.substr(0, name.size() - 4)) + ".CMP";
    int32_t imageSize = 0;
    // The twin is wherever the manager finds it: a .CMP dropped into a logged
    // directory replaces a file that is otherwise read from the libraries.
    if (auto image = loadPlain(twin, &imageSize, false)) {
      const std::span<const uint8_t> bytes(image.get(), static_cast<size_t>(imageSize));
      // A zero from the header check means the image is not usable; the code then goes on to the
      // plain file as if no twin existed.
      if (const uint32_t decoded = CheckCompressedHeader(bytes, nullptr)) {
        std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_t{decoded} + 1]());
        // Past a good header, an allocation or decode failure ends the load with null and the
        // plain file is not tried.
        if (!out || !DecodeCompressedFile(bytes, out.get(), decoded)) return nullptr;
        if (size) *size = static_cast<int32_t>(decoded);
        return out;
      }
    }
  }
  if (compressedOnly) return nullptr;
  int32_t length = 0;
  auto buffer = loadPlain(name, &length, librariesOnly);
  if (buffer && size) *size = length;
  return buffer;
}

// The handle is opened only to see that the manager finds the name in directories or libraries,
// and it is dropped at once.
bool FileExists(std::string_view name) {
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(name, &size, false);
  return file != nullptr;
}
