// Writes seed inputs for the graphics loaders' fuzz targets, or the fonts
// and pictures of the sample world:
//   gfx_fixture_seeds bmp|jpeg|font|fnt|psf|world DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/file.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"

namespace {

// Copies the bytes into a string for writeFileAtomic, writes dir/name, and names the file on
// stderr when the write fails.
bool put(const std::filesystem::path& dir, const char* name, const gfxfix::Bytes& bytes) {
  std::string text(bytes.begin(), bytes.end());
  if (platform::writeFileAtomic((dir / name).string(), text)) return true;
  std::fprintf(stderr, "gfx_fixture_seeds: cannot write %s\n", name);
  return false;
}

std::vector<uint32_t> pattern(int w, int h, uint32_t modulo) {
  std::vector<uint32_t> px(size_t(w) * h);
  // A fixed multiplicative hash of the index, shifted and reduced below modulo, so every run
  // writes the same seeds; modulo 2 gives pixels of 0 or 1.
  for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t(i * 2654435761u >> 7) % modulo;
  return px;
}

// A single spec is changed step by step, so each file inherits earlier fields: pal8 keeps the
// width and the 16-colour palette of topdown4.
bool bmpSeeds(const std::filesystem::path& dir) {
  bool ok = true;
  std::vector<gfxfix::Rgb> pal;
  for (int i = 0; i < 16; i++)
    pal.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)});
  gfxfix::BmpSpec s;
  s.width = 7;
  s.height = 5;
  s.bits = 1;
  // The 1-bit picture uses palette entries 0 and 15.
  s.palette = {pal[0], pal[15]};
  s.pixels = pattern(7, 5, 2);
  // ok && put stops writing files after the first failure.
  ok = ok && put(dir, "mono.bmp", gfxfix::bmpFile(s));
  s.bits = 4;
  // A negative height makes bmpFile store the rows top-down.
  s.height = -5;
  s.palette = pal;
  s.pixels = pattern(7, 5, 16);
  ok = ok && put(dir, "topdown4.bmp", gfxfix::bmpFile(s));
  s.bits = 8;
  // The 8-bit picture uses only indices below 16, matching its 16-entry palette.
  s.height = 4;
  s.pixels = pattern(7, 4, 16);
  ok = ok && put(dir, "pal8.bmp", gfxfix::bmpFile(s));
  s.bits = 16;
  s.compression = 3;
  // Masks for 5, 6 and 5 bits, from high to low.
  s.masks[0] = 0xF800;
  s.masks[1] = 0x07E0;
  s.masks[2] = 0x001F;
  s.pixels = pattern(7, 4, 65536);
  ok = ok && put(dir, "rgb565.bmp", gfxfix::bmpFile(s));
  s.bits = 24;
  // The masks stay set, but bmpFile writes them only for compression 3.
  s.compression = 0;
  s.pixels = pattern(7, 4, 1u << 24);
  ok = ok && put(dir, "rgb24.bmp", gfxfix::bmpFile(s));
  s.bits = 32;
  s.compression = 3;
  // The first mask selects the low byte.
  s.masks[0] = 0xFF;
  s.masks[1] = 0xFF00;
  s.masks[2] = 0xFF0000;
  s.pixels = pattern(7, 4, 0xFFFFFFFFu);
  ok = ok && put(dir, "abgr32.bmp", gfxfix::bmpFile(s));
  return ok;
}

bool jpegSeeds(const std::filesystem::path& dir) {
  auto rgb = gfxfix::testPictureRGB(24, 16);
  std::vector<uint8_t> grey(24 * 16);
  // The grey ramp rises by 7 per pixel and wraps through uint8_t.
  for (size_t i = 0; i < grey.size(); i++) grey[i] = uint8_t(i * 7);
  auto colour = gfxfix::jpegFile(24, 16, 3, rgb, 80);
  auto cut = colour;
  // The colour file cut to half its length.
  cut.resize(cut.size() / 2);
  return put(dir, "colour.jpg", colour) &&
         put(dir, "grey.jpg", gfxfix::jpegFile(24, 16, 1, grey)) && put(dir, "truncated.jpg", cut) &&
         put(dir, "huge_frame.jpg", gfxfix::withJpegFrame(colour, 26000, 26000));
}

bool fontSeeds(const std::filesystem::path& dir) {
  gfxfix::FontSpec fixed;
  fixed.first = 'A';
  fixed.last = 'H';
  // defaultChar counts from first, so 0 makes 'A' the default.
  fixed.defaultChar = 0;
  gfxfix::FontSpec prop = fixed;
  prop.fixedWidth = 0;
  gfxfix::VectorSpec vec;
  // The vector font covers 'A'..'D'.
  vec.last = 'D';
  return put(dir, "fixed.fon", gfxfix::nativeBitmapFont(fixed)) &&
         put(dir, "prop.fon", gfxfix::nativeBitmapFont(prop)) &&
         put(dir, "vector.fon", gfxfix::nativeVectorFont(vec)) &&
         put(dir, "fixed.fnt", gfxfix::windowsFont(fixed));
}

bool fntSeeds(const std::filesystem::path& dir) {
  gfxfix::FontSpec fixed;
  fixed.first = 'A';
  fixed.last = 'H';
  fixed.defaultChar = 0;
  gfxfix::FontSpec prop = fixed;
  prop.fixedWidth = 0;
  // A shorter proportional font, 9 rows high.
  prop.height = 9;
  return put(dir, "fixed.fnt", gfxfix::windowsFont(fixed)) &&
         put(dir, "prop.fnt", gfxfix::windowsFont(prop));
}

// Console fonts of both versions with character tables, and the system's
// gzip-compressed one when it is there.
bool psfSeeds(const std::filesystem::path& dir) {
  glyphs::BitmapFont cells;
  cells.width = 10;
  cells.height = 6;
  // Width 10 needs 2 bytes a row: 3 glyphs of 6 rows take 36 bytes, filled below.
  cells.rowBytes = 2;
  cells.glyphCount = 3;
  for (int i = 0; i < 36; i++) cells.bits.push_back(uint8_t(i * 37));
  glyphs::BitmapFont wide = cells;
  wide.width = 8;
  wide.rowBytes = 1;
  // The 256 glyphs are 8 pixels wide, 6 bytes each; resize keeps the 36 copied bytes and
  // zero-fills the rest.
  wide.glyphCount = 256;
  wide.bits.resize(256 * 6);
  bool ok =
      put(dir, "v2.psf", gfxfix::psfFont(2, cells, {{'A', 0xE9}, {'B', 0xFFFE, 'C', 0x301}, {}})) &&
      put(dir, "v1.psf", gfxfix::psfFont(1, wide, std::vector<std::vector<uint32_t>>(256, {'x'})));
  // The console font is copied raw only when the earlier writes succeeded and the file can be
  // read; an unreadable file is not a failure.
  if (auto console = platform::readWholeFile(glyphs::kConsoleFont); ok && console) {
    ok = put(dir, "console.psf.gz", *console);
  }
  return ok;
}

// Fonts and pictures for the sample world: a fixed and a proportional raster
// font, their native conversions and a stroke font, all drawn from the
// console font, and a screen-sized picture as JPEG and as 8- and 24-bit BMP.
bool worldFiles(const std::filesystem::path& dir) {
  std::string error;
  const glyphs::BitmapFont* face = gfxfix::worldFace(&error);
  if (!face) {
    std::fprintf(stderr, "gfx_fixture_seeds: %s\n", error.c_str());
    return false;
  }
  const gfxfix::FontSpec fixed = gfxfix::faceFont(*face, "Vorantis Fixed", false);
  const gfxfix::FontSpec prop = gfxfix::faceFont(*face, "Vorantis Sans", true);
  const gfxfix::VectorSpec strokes = gfxfix::faceStrokes(*face, "Vorantis Strokes");
  bool ok = put(dir, "FIXED.FNT", gfxfix::windowsFont(fixed)) &&
            put(dir, "SANS.FNT", gfxfix::windowsFont(prop)) &&
            put(dir, "FIXED.ZVF", gfxfix::nativeBitmapFont(fixed)) &&
            put(dir, "SANS.ZVF", gfxfix::nativeBitmapFont(prop)) &&
            put(dir, "STROKES.ZVF", gfxfix::nativeVectorFont(strokes));
  // Picture size used for the JPEG and both BMPs.
  const int w = 640, h = 480;
  const auto rgb = gfxfix::testPictureRGB(w, h);
  ok = ok && put(dir, "SCREEN.JPG", gfxfix::jpegFile(w, h, 3, rgb, 85));
  gfxfix::BmpSpec deep;
  deep.width = w;
  deep.height = h;
  deep.bits = 24;
  gfxfix::BmpSpec pal = deep;
  pal.bits = 8;
  // The 8-bit picture uses a 6 x 6 x 6 cube.
  for (int i = 0; i < 216; i++) {
    // Index i = r + 6g + 36b, with each level a multiple of 51 from 0 to 255.
    pal.palette.push_back({uint8_t(i % 6 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i / 36 * 51)});
  }
  for (size_t i = 0; i < size_t(w) * h; i++) {
    const uint8_t* p = &rgb[3 * i];
    // Red sits in bits 16..23, and bmpFile writes the low byte first, so the file bytes run blue,
    // green, red.
    deep.pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    // Each channel is rounded to the nearest of 6 levels: 200 gives 225 / 51 = 4, the level for
    // 204.
    pal.pixels.push_back(uint32_t((p[0] + 25) / 51 + (p[1] + 25) / 51 * 6 + (p[2] + 25) / 51 * 36));
  }
  return ok && put(dir, "SCREEN24.BMP", gfxfix::bmpFile(deep)) &&
         put(dir, "SCREEN8.BMP", gfxfix::bmpFile(pal));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gfx_fixture_seeds bmp|jpeg|font|fnt|psf|world DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[2];
  std::error_code ec;
  // Errors from create_directories go into ec and are ignored; a directory that is missing shows
  // up as a failed write.
  std::filesystem::create_directories(dir, ec);
  std::string kind = argv[1];
  // An unknown kind gives false and exit code 1; a wrong argument count gives 2.
  bool ok = kind == "bmp"     ? bmpSeeds(dir)
            : kind == "jpeg"  ? jpegSeeds(dir)
            : kind == "font"  ? fontSeeds(dir)
            : kind == "fnt"   ? fntSeeds(dir)
            : kind == "psf"   ? psfSeeds(dir)
            : kind == "world" ? worldFiles(dir)
                              : false;
  return ok ? 0 : 1;
}
