/*
 * Parses binary P6 pixmaps and converts their samples for textures. ParsePpm checks the magic and
 * reads width, height and maximum through HeaderReader, which skips white space and '#' comments.
 * It then bounds the sides, skips the white space before the pixels and copies exactly width x
 * height x 3 bytes. PpmPackPixel fits one RGB sample into a bit-mask layout, and PpmPalettize maps
 * each pixel to an index in a palette it builds as it goes.
 */
#include "client/render/ppm_image.h"

#include <algorithm>
#include <unordered_map>

namespace {

class HeaderReader {
 public:
  explicit HeaderReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The next header character, with comments read as nothing up to their
  // line end; -1 at the end of the data.
  int next() {
    if (pos_ >= bytes_.size()) return -1;
    int c = bytes_[pos_++];
    if (c == '#') {
      while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
      return pos_ < bytes_.size() ? bytes_[pos_++] : -1;
    }
    return c;
  }

  bool number(int32_t& out) {
    int c = next();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = next();
    if (c < '0' || c > '9') return false;
    int64_t value = 0;
    while (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      // Values past 2147483647 fail rather than wrap.
      if (value > 0x7FFFFFFF) return false;
      c = next();
    }
    // The character that ended the number belongs to the separator.
    if (c >= 0) --pos_;
    out = static_cast<int32_t>(value);
    return true;
  }

  size_t skipSeparator() {
    while (pos_ < bytes_.size()) {
      const uint8_t c = bytes_[pos_];
      // Only space, tab, CR and LF count here, while number() also skips VT and FF.
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++pos_;
    }
    // An offset into the data after the magic; ParsePpm adds the 2 back.
    return pos_;
  }

  size_t pos_ = 0;

 private:
  std::span<const uint8_t> bytes_;
};

int trailingZeros(uint32_t mask) {
  int n = 0;
  while (n < 32 && (mask & (1u << n)) == 0) ++n;
  return n;
}

}  // namespace

PpmResult ParsePpm(std::span<const uint8_t> bytes, PpmImage& out) {
  // Reset first, so any failure leaves an empty image.
  out = PpmImage{};
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return PpmResult::BadHeader;
  HeaderReader reader(bytes.subspan(2));
  int32_t width = 0, height = 0, maximum = 0;
  if (!reader.number(width) || !reader.number(height) || !reader.number(maximum))
    return PpmResult::BadHeader;
  // Sides cap at 4096, so need is at most 4096 x 4096 x 3 = 50331648 bytes.
  if (width < 1 || height < 1 || width > kPpmMaxSide || height > kPpmMaxSide)
    return PpmResult::BadHeader;
  const size_t start = 2 + reader.skipSeparator();
  const size_t need = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  // The remaining length is compared, so start + need is only formed once it is known to fit.
  if (bytes.size() < start || bytes.size() - start < need) return PpmResult::ShortData;
  out.width = width;
  out.height = height;
  out.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(start + need));
  return PpmResult::Ok;
}

uint32_t PpmPackPixel(uint8_t red, uint8_t green, uint8_t blue, uint32_t redMask,
                      uint32_t greenMask, uint32_t blueMask) {
  uint32_t pixel = 0;
  const uint8_t samples[3] = {red, green, blue};
  const uint32_t masks[3] = {redMask, greenMask, blueMask};
  for (int i = 0; i < 3; ++i) {
    if (masks[i] == 0) continue;
    const int shift = trailingZeros(masks[i]);
    // The mask's field moved down to bit 0, i.e. the largest value the channel holds.
    const uint32_t top = masks[i] >> shift;
    // A channel wider than 8 bits takes the sample as it is.
    const uint32_t divisor = top >= 255 ? 1 : 255 / top;
    pixel |= (samples[i] / divisor) << shift;
  }
  return pixel;
}

std::vector<uint8_t> PpmPalettize(const PpmImage& image, int32_t size,
                                  std::vector<uint32_t>& colours) {
  colours.clear();
  std::vector<uint8_t> indices;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  indices.reserve(count);
  // Maps each colour to its current palette index, kept in step with colours.
  std::unordered_map<uint32_t, uint8_t> known;
  // Stops early if rgb holds fewer than width x height pixels.
  for (size_t i = 0; i < count && i * 3 + 2 < image.rgb.size(); ++i) {
    const uint32_t colour = static_cast<uint32_t>(image.rgb[i * 3]) << 16 |
                            static_cast<uint32_t>(image.rgb[i * 3 + 1]) << 8 | image.rgb[i * 3 + 2];
    auto found = known.find(colour);
    if (found != known.end()) {
      indices.push_back(found->second);
      continue;
    }
    uint8_t index;
    if (static_cast<int32_t>(colours.size()) < size) {
      index = static_cast<uint8_t>(colours.size());
      colours.push_back(colour);
    } else {
      // The palette is full: the last entry changes colour.
      index = static_cast<uint8_t>(size - 1);
      // The replaced colour leaves the map, so a later pixel of it claims the last slot again, and
      // earlier pixels indexed there now read the new colour. With size 2, pixels A B C A B get
      // indices 0 1 1 0 1, ending with B in slot 1.
      known.erase(colours[static_cast<size_t>(index)]);
      colours[static_cast<size_t>(index)] = colour;
    }
    known[colour] = index;
    indices.push_back(index);
  }
  return indices;
}
