// image_seeds KIND DIRECTORY: seed files for the fuzz targets of the
// client's picture decoders (gif, pcx, lbm), the embedded picture form
// (embedded) and the HUD fonts (fon).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/image_writers/fon_writer.h"
#include "tools/image_writers/image_writers.h"

namespace {

using image_writers::Bytes;

// Pixel i takes (i*7 + i/5) mod colours, so the values stay inside a palette of that many entries;
// i = 5 gives 36 mod 4 = 0. The 768-byte palette steps by 5 and wraps within the byte.
image_writers::Picture picture(int32_t w, int32_t h, int colours) {
  image_writers::Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h)),
                           std::vector<uint8_t>(768)};
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t((i * 7 + i / 5) % size_t(colours));
  for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i * 5);
  return p;
}

// Succeeds only when every byte was written and the file closed without error.
bool put(const std::filesystem::path& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The embedded form: the type as a little-endian 32-bit word, the file length the same way, then
// the file bytes.
Bytes embedded(uint32_t type, const Bytes& file) {
  Bytes b = {uint8_t(type), 0, 0, 0};
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(file.size() >> (8 * i)));
  b.insert(b.end(), file.begin(), file.end());
  return b;
}

std::vector<std::pair<std::string, Bytes>> seeds(const std::string& kind) {
  std::vector<std::pair<std::string, Bytes>> out;
  // The small GIF uses 2-bit codes and a 4-entry global table to match its four colours; the late
  // one keeps its full dictionary instead of clearing at 4096 codes.
  image_writers::GifOptions small;
  small.minCodeSize = 2;
  small.globalEntries = 4;
  image_writers::GifOptions interlaced;
  interlaced.interlaced = true;
  interlaced.localEntries = 16;
  image_writers::GifOptions late;
  late.clearWhenFull = false;
  image_writers::LbmOptions planar;
  planar.planar = true;
  image_writers::LbmOptions raw;
  raw.compress = false;
  if (kind == "gif" || kind == "embedded") {
    out.push_back({"small.gif", image_writers::writeGif(picture(5, 3, 4), small)});
    out.push_back({"interlaced.gif", image_writers::writeGif(picture(17, 11, 16), interlaced)});
    out.push_back({"late.gif", image_writers::writeGif(picture(64, 40, 256), late)});
  }
  if (kind == "pcx" || kind == "embedded") {
    out.push_back({"odd.pcx", image_writers::writePcx(picture(7, 5, 256))});
    image_writers::PcxOptions across;
    across.runsAcrossRows = true;
    out.push_back({"across.pcx", image_writers::writePcx(picture(12, 4, 3), across)});
  }
  if (kind == "lbm" || kind == "embedded") {
    out.push_back({"chunky.lbm", image_writers::writeLbm(picture(9, 4, 256))});
    out.push_back({"planar.lbm", image_writers::writeLbm(picture(20, 3, 256), planar)});
    out.push_back({"raw.lbm", image_writers::writeLbm(picture(6, 6, 256), raw)});
  }
  // The embedded kind reuses every gif, pcx and lbm seed, wrapping each as type 1, 2 or 3 by its
  // extension and adding .emb to its name.
  if (kind == "embedded") {
    for (auto& [name, bytes] : out) {
      const uint32_t type = name.ends_with(".gif") ? 1 : name.ends_with(".pcx") ? 2 : 3;
      bytes = embedded(type, bytes);
      name += ".emb";
    }
  }
  if (kind == "fon") {
    image_writers::FonFont f;
    f.height = 8;
    // Glyphs 33 to 39 are 1 to 5 pixels wide and 7 high with every other pixel set, and have
    // vertical offsets of -1, 0 or 1; for example, 33 is 4 wide with offset -1.
    for (int c = 33; c < 40; ++c) {
      std::vector<bool> bits(size_t(c % 5 + 1) * 7);
      for (size_t i = 0; i < bits.size(); i += 2) bits[i] = true;
      f.glyphs[c] = image_writers::fonGlyphFromBits(c % 5 + 1, 7, bits, int8_t(c % 3 - 1));
    }
    // Code 200 leaves the table entries for codes 40 to 199 at zero.
    f.glyphs[200] = image_writers::fonGlyphFromBits(3, 2, {true, false, true, false, true, false});
    out.push_back({"font.fon", image_writers::writeFon(f)});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: image_seeds gif|pcx|lbm|embedded|fon DIRECTORY\n");
    return 2;
  }
  const auto list = seeds(argv[1]);
  // An unrecognised kind yields no seeds, which is how it is detected here.
  if (list.empty()) {
    std::fprintf(stderr, "image_seeds: unknown kind %s\n", argv[1]);
    return 2;
  }
  for (const auto& [name, bytes] : list) {
    if (!put(std::filesystem::path(argv[2]) / name, bytes)) {
      std::fprintf(stderr, "image_seeds: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
