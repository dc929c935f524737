/*
 * Loads HUD pictures and embedded texture-database images into an ImageFile. Load takes a name (or
 * probes the extensions), and LoadFromStream reads a type and byte count followed by the bytes;
 * both keep the whole file and pass it to Decode. Decode asks the decoder for the size, allocates
 * zeroed pixels, lets the decoder write rows through a view over them, then widens the palette. A
 * fault reported by a decoder drops the pixels and is kept in fault_. Every GIF decode shares one
 * decoder state.
 */
#include "client/render/kit/image_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "client/render/kit/image_decoders.h"

size_t MemoryImageStream::Read(void* buffer, size_t bytes) {
  // Reading at the end gives 0, and a short read returns what was left: asking 10 bytes with 4
  // left copies 4.
  const size_t n = std::min(bytes, bytes_.size() - position_);
  if (n == 0) return 0;
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

size_t MemoryImageStream::Write(const void* buffer, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), p, p + bytes);
  return bytes;
}

size_t SlFileImageStream::Read(void* buffer, size_t bytes) {
  // Never reads past end_, even when the file goes on beyond it; at or past end_ the read gives 0.
  const int64_t left = Remaining();
  if (left <= 0) return 0;
  return file_.read(buffer, std::min<size_t>(bytes, size_t(left)));
}

namespace {

// The one GIF decoder state that every ImageFile's Decode passes in; all GIF decodes share it.
GifState gGifState;

// Also the order FindWithExtension tries: LBM, PCX, GIF, then JPG.
constexpr struct {
  const char* extension;
  uint32_t type;
} kExtensions[] = {{".LBM", kImageLbm}, {".PCX", kImagePcx}, {".GIF", kImageGif}, {".JPG", kImageJpg}};

uint32_t typeOfName(const std::string& name) {
  // Only the last four characters count, upper-cased: "hud.gif" gives ".GIF" and kImageGif.
  // Shorter names, or any other ending, give kImageNone.
  if (name.size() < 4) return kImageNone;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& e : kExtensions)
    if (tail == e.extension) return e.type;
  return kImageNone;
}

// Little-endian, the byte order WriteToStream uses for the embedded header.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void ImageFile::clear() {
  type = kImageNone;
  width = height = 0;
  pixels.reset();
  std::memset(palette, 0, sizeof palette);
  fileBytes.reset();
  fileSize = 0;
  name.clear();
  fault_.clear();
}

// Drops only the buffers; type, width, height, palette and name keep their values while pixels is
// null.
void ImageFile::Free() {
  pixels.reset();
  fileBytes.reset();
  fileSize = 0;
}

std::string ImageFile::FindWithExtension(const std::string& base, uint32_t* found) {
  for (const auto& e : kExtensions) {
    int32_t size = 0;
    const std::string candidate = base + e.extension;
    // Each candidate is opened only to see that it exists and is closed at once; Load reads the
    // bytes later.
    SLAPI::SlFilePtr f = SLAPI::FOPEN(candidate, &size);
    if (!f) continue;
    SLAPI::FCLOSE(f);
    if (found) *found = e.type;
    return candidate;
  }
  return {};
}

bool ImageFile::Load(const char* fileName, bool probe) {
  clear();
  if (!fileName || !*fileName) return false;
  if (probe) {
    name = FindWithExtension(fileName, &type);
    if (name.empty()) {
      fault_ = std::string("no picture file for ") + fileName;
      return false;
    }
  } else {
    name = fileName;
    type = typeOfName(name);
  }
  if (type == kImageNone) {
    fault_ = "not a picture name: " + name;
    return false;
  }
  // A JPG is recognised but fails here, without loading bytes or setting a fault.
  if (type == kImageJpg) return false;
  int32_t size = 0;
  fileBytes = SLAPI::FLOAD(name, &size);
  if (!fileBytes) {
    fault_ = "cannot load " + name;
    return false;
  }
  fileSize = size;
  return Decode();
}

bool ImageFile::LoadFromStream(ImageStream& stream) {
  clear();
  uint8_t head[8];
  if (stream.Read(head, 8) != 8) {
    fault_ = "embedded image header is cut short";
    return false;
  }
  // The header is a u32 type, then a u32 byte count.
  const uint32_t t = readU32(head), count = readU32(head + 4);
  if (t < kImageGif || t > kImageJpg || count == 0) {
    fault_ = "embedded image of type " + std::to_string(t) + " and " + std::to_string(count) +
             " bytes ignored";
    return false;
  }
  // The count must fit both in what the stream holds and in the int32 fileSize. On refusal the
  // stream has moved past the 8-byte header only.
  if (int64_t(count) > stream.Remaining() || count > uint32_t(INT32_MAX)) {
    fault_ = "embedded image passes the end of its file";
    return false;
  }
  type = t;
  fileBytes.reset(new uint8_t[count]);
  if (stream.Read(fileBytes.get(), count) != count) {
    fault_ = "embedded image is cut short";
    fileBytes.reset();
    return false;
  }
  fileSize = int32_t(count);
  // A JPG's bytes are kept and the stream sits past them, but it yields no pixels.
  if (type == kImageJpg) return false;
  return Decode();
}

bool ImageFile::WriteToStream(ImageStream& stream) const {
  uint8_t head[8];
  const uint32_t n = uint32_t(fileSize);
  for (int i = 0; i < 4; ++i) {
    head[i] = uint8_t(type >> (8 * i));
    head[4 + i] = uint8_t(n >> (8 * i));
  }
  // With no bytes, only the header is written.
  return stream.Write(head, 8) == 8 &&
         (n == 0 || stream.Write(fileBytes.get(), n) == n);
}

bool ImageFile::Decode() {
  pixels.reset();
  width = height = 0;
  if (!fileBytes || fileSize <= 0) return false;
  const ImageBytes bytes(fileBytes.get(), size_t(fileSize));
  uint32_t size = 0;
  switch (type) {
    case kImageGif: size = GifGetSize(bytes); break;
    case kImagePcx: size = PcxGetSize(bytes); break;
    case kImageLbm: size = LbmGetSize(bytes); break;
    default: return false;
  }
  // The size arrives packed: 0x014000C8 gives w 320 and h 200. A fault text from the size query is
  // used before the generic one.
  const int32_t w = int32_t(size >> 16), h = int32_t(size & 0xFFFF);
  if (w <= 0 || h <= 0) {
    fault_ = ImageDecodeFault() ? ImageDecodeFault() : "picture has no pixels";
    return false;
  }
  if (int64_t{w} * h > kImageMaxPixels) {
    fault_ = "picture is too large";
    return false;
  }
  width = w;
  height = h;
  // Zeroed, so rows a decoder never reaches stay index 0. pal is zeroed too, so palette entries
  // the file lacks become 0, 0, 0.
  pixels.reset(new uint8_t[size_t(w) * size_t(h)]());
  uint8_t pal[768] = {};
  RasterBitmap bitmap;
  RasterView view;
  RasterView::SetSurface(&bitmap, pixels.get(), w, h);
  RasterView::SetViewport(&view, &bitmap, w, h);
  switch (type) {
    case kImageGif:
      GifGetPalette(bytes, pal);
      // The decoders' results (transparent or background index) are dropped; only ImageDecodeFault
      // decides success.
      GifDecode(view, bytes, &gGifState);
      break;
    case kImagePcx:
      PcxGetPalette(bytes, pal);
      PcxDecode(view, bytes);
      break;
    default:
      LbmGetPalette(bytes, pal);
      LbmDecode(view, bytes);
      break;
  }
  // Widens 0..63 to 0..255 by repeating the top bits: 63 gives 252 | 3 = 255, 32 gives 130 and 0
  // stays 0. This runs before the fault check, so a refused decode still leaves its palette.
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(pal[i] << 2 | pal[i] >> 4);
  if (ImageDecodeFault()) {
    // A picture cut short or broken on the way is not loaded: what came
    // out before the fault is no picture to show.
    fault_ = ImageDecodeFault();
    pixels.reset();
    width = height = 0;
    return false;
  }
  return true;
}

void ImageFile::FlipVertical() {
  // Swaps row a with row b, working from the outside in. The middle row of an odd height stays
  // put, and heights 0 or 1 swap nothing.
  if (!pixels || width <= 0) return;
  const size_t w = size_t(width);
  for (int32_t a = 0, b = height - 1; a < b; ++a, --b)
    std::swap_ranges(pixels.get() + size_t(a) * w, pixels.get() + size_t(a + 1) * w,
                     pixels.get() + size_t(b) * w);
}

void ImageFile::GetPalette(uint8_t out[768]) const {
  std::memcpy(out, palette, 768);
}
