// The 8-bit palettised pictures of the HUD and the images embedded in
// texture databases: the format comes from the name's extension (or from
// probing for a file with each extension), the whole file is kept and the
// LBM, PCX or GIF decoder fills in the size, palette and pixels. Palette
// components come out of the decoders as 0..63 and are widened once here to
// 0..255, the range every consumer works in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/util/slapi.h"

inline constexpr uint32_t kImageNone = 0;
inline constexpr uint32_t kImageGif = 1;
inline constexpr uint32_t kImagePcx = 2;
inline constexpr uint32_t kImageLbm = 3;
inline constexpr uint32_t kImageJpg = 4;  // recognised, never decoded

// The largest picture decoded: width x height.
inline constexpr int64_t kImageMaxPixels = 4096 * 4096;

// Where an embedded image is read from or written to.
class ImageStream {
 public:
  virtual ~ImageStream() = default;
  virtual size_t Read(void* buffer, size_t bytes) = 0;
  virtual size_t Write(const void* buffer, size_t bytes) = 0;
  // Bytes left to read.
  virtual int64_t Remaining() const = 0;
};

// A stream over bytes in memory; writes append.
class MemoryImageStream final : public ImageStream {
 public:
  MemoryImageStream() = default;
  explicit MemoryImageStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t Read(void* buffer, size_t bytes) override;
  size_t Write(const void* buffer, size_t bytes) override;
  int64_t Remaining() const override { return int64_t(bytes_.size() - position_); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

// A stream over an open resource file, read up to a position (the end of
// the file as the library manager gave its size).
class SlFileImageStream final : public ImageStream {
 public:
  SlFileImageStream(SLAPI::SlFile& file, int64_t endPosition) : file_(file), end_(endPosition) {}
  size_t Read(void* buffer, size_t bytes) override;
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Remaining() const override { return end_ - file_.tell(); }

 private:
  SLAPI::SlFile& file_;
  int64_t end_;
};

class ImageFile {
 public:
  uint32_t type = kImageNone;
  int32_t width = 0, height = 0;
  std::unique_ptr<uint8_t[]> pixels;  // width * height, rows top to bottom
  uint8_t palette[768] = {};
  std::unique_ptr<uint8_t[]> fileBytes;
  int32_t fileSize = 0;
  std::string name;

  // Clears the record and loads the named picture: without probe the type
  // comes from the name's last four characters (".LBM", ".PCX", ".GIF",
  // ".JPG", any case); with probe each extension is appended in that order
  // and the first file that exists is taken. True when pixels came out.
  bool Load(const char* fileName, bool probe);
  // The embedded form: u32 type (1..4), u32 byte count, the file's bytes. A
  // type outside 1..4, a count of 0 or one beyond what the stream holds
  // leaves the record without pixels.
  bool LoadFromStream(ImageStream& stream);
  bool WriteToStream(ImageStream& stream) const;
  // Decodes the kept file bytes by type.
  bool Decode();
  void FlipVertical();
  void GetPalette(uint8_t out[768]) const;
  void Free();
  // The name with the first of .LBM, .PCX, .GIF, .JPG that exists, or empty.
  static std::string FindWithExtension(const std::string& base, uint32_t* type);
  // Why the last load or decode left no (or partial) pixels; empty when none.
  const std::string& fault() const { return fault_; }

 private:
  void clear();
  std::string fault_;
};
