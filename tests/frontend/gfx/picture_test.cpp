// Draws text, shapes and a loaded JPEG into a memory DC and keeps the result
// as gfx_picture.png in the test's build folder, for a person to look at.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "tests/frontend/gfx/canvas_fixture.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace {

// Writes the DC's surface as an 8-bit RGB PNG; returns false if the file can't be opened or libpng
// reports an error.
bool writePng(const char* path, const ZVGDC* dc) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch frees its structures and closes the
  // file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // maxX and maxY are inclusive, so the 400 x 300 DC below has maxX 399 and maxY 299.
  const int w = dc->maxX + 1, h = dc->maxY + 1;
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(w) * 3);
  for (int y = 0; y < h; y++) {
    // Rows are stepped by bytesPerLine rather than w * 4, so any padding at a row's end is
    // skipped.
    const auto* src = static_cast<const uint8_t*>(dc->surface) + size_t(y) * dc->bytesPerLine;
    for (int x = 0; x < w; x++) {
      // Each 32-bit pixel is read with blue at byte 0, green at 1 and red at 2, then reordered to
      // RGB; byte 3 is dropped.
      row[3 * x] = src[4 * x + 2];
      row[3 * x + 1] = src[4 * x + 1];
      row[3 * x + 2] = src[4 * x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // fclose's result counts too, since buffered data is written out then.
  return std::fclose(f) == 0;
}

class PictureTest : public gfxtest::CanvasTest {};

TEST_F(PictureTest, TextShapesAndAPictureInOneDC) {
  ZVGDC* dc = canvas(400, 300, 32);
  ZVG_setColor(0x202838);
  // Paints the whole 400 x 300 surface with the background before anything else is drawn.
  ZVG_dc.r.active.fillRect(0, 0, 400, 300);

  // The picture, loaded from a JPEG inside a memory pack.
  const gfxfix::Bytes jpeg = gfxfix::jpegFile(160, 120, 3, gfxfix::testPictureRGB(160, 120));
  ZVGBitmap* picture = nullptr;
  {
    // The hooks are in force only inside this block, while the loader reads from mf.
    gfxfix::ScopedMemoryFileHooks hooks;
    gfxfix::MemoryFile mf{jpeg.data(), long(jpeg.size()), 0};
    picture = ZVG_loadJPEG(&mf, 0, long(jpeg.size()), 0);
  }
  ASSERT_NE(picture, nullptr);
  ZVG_putBitmap(dc, 220, 20, picture, 0);
  // The bitmap is freed right after drawing, so its pixels remain only on the DC.
  ZVG_free(picture);

  // Fonts written by our writers, loaded back through the loaders.
  gfxfix::FontSpec prop;
  prop.fixedWidth = 0;
  const gfxfix::Bytes fnt = gfxfix::windowsFont(prop);
  const gfxfix::Bytes strokes = gfxfix::nativeVectorFont({});
  ZVGFont* font = nullptr;
  ZVGFont* vector = nullptr;
  {
    gfxfix::ScopedMemoryFileHooks hooks;
    gfxfix::MemoryFile a{fnt.data(), long(fnt.size()), 0};
    font = ZVG_loadFontFile(&a, 0, long(fnt.size()));
    gfxfix::MemoryFile b{strokes.data(), long(strokes.size()), 0};
    vector = ZVG_loadFontFile(&b, 0, long(strokes.size()));
  }
  ASSERT_NE(font, nullptr);
  ASSERT_NE(vector, nullptr);

  struct Label {
    int32_t x, y, dir;
    ZVGColor color;
  } labels[] = {{20, 20, 2, 0xFFFFFF},
                {200, 150, 0, 0xFFD040},
                {20, 280, 1, 0x60FF60},
                {200, 20, 3, 0x60C0FF}};
  // Each label draws the same string from a different start point with a different dir value and
  // colour.
  for (const Label& l : labels) {
    ZVGTextSettings ts{0, 0, l.dir, 1, 1, 1, 1, 1, font};
    ZVG_setTextSettings(&ts);
    ZVG_setColor(l.color);
    ZVG_drawStrXY(l.x, l.y, "Vorantis text!");
  }
  // A larger label in the vector font, drawn with its own settings after the four labels.
  ZVGTextSettings big{0, 3, 2, 3, 3, 1, 1, 4, vector};
  ZVG_setTextSettings(&big);
  ZVG_setColor(0xFF80FF);
  ZVG_drawStrXY(40, 110, "ABCDE");

  ZVG_setColor(0xFFFFFF);
  ZVG_swEllipse(40, 150, 120, 80, 0);
  ZVG_setColor(0x3070F0);
  ZVG_swFillEllipse(60, 165, 80, 50, 0);
  ZVG_setColor(0xF04040);
  ZVG_swFillEllipseArc(230, 160, 120, 100, 30, 300, 0);
  ZVG_setColor(0xFFFF00);
  ZVG_swEllipseArc(220, 150, 140, 120, 300, 30, 0);
  ZVG_setPenSize(4, 4);
  ZVG_setColor(0x40FF40);
  // This entry takes 16.16 fixed-point coordinates, so 30 << 16 is 30.0.
  ZVG_dc.r.active.line(30 << 16, 250 << 16, 380 << 16, 290 << 16);
  // Pen size is kept in the draw state, so it is put back to 1 x 1 after the wide line.
  ZVG_setPenSize(1, 1);

  ZVG_free(font);
  ZVG_free(vector);
  // The picture's red block, through the JPEG's loss.
  const ZVGColor red = ZVG_dc.r.getPixel(220 + 30, 20 + 20);
  EXPECT_GT((red >> 16) & 0xFF, 190u);
  EXPECT_LT((red >> 8) & 0xFF, 70u);
  EXPECT_LT(red & 0xFF, 70u);
  const char* path = "gfx_picture.png";
  ASSERT_TRUE(writePng(path, dc));
  // More than 1000 bytes tells a written picture apart from a nearly empty file.
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
