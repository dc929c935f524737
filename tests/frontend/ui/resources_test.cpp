/*
 * Exercises resource loading in the UI layer. GadgetFont shares one font across a stock number and
 * names, and BitmapCache keeps one read per image until FlushAll. StaticBitmap keys out its corner
 * colour. ImageLoader picks a loader by file extension. JPEGs decoded straight into a DC are
 * compared with the same JPEG drawn from a bitmap, and SLB library members with loose files. A
 * missing screen picture exits the process. ResourceFilesOpened is read before and after calls to
 * show which files were actually opened.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/gfx/memory.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/image_loader.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/static_text.h"
#include "platform/os/system.h"
#include "tests/frontend/ui/widget_fixture.h"
#include "tools/slb/slb_writer.h"

namespace uitest {
namespace {

class ResourcesTest : public WidgetTest {};

// Stock font 5, the name helv11.fnt and the bare name helv11 all resolve to one font object, read
// at most once.
TEST_F(ResourcesTest, StockFiveAndItsNameShareOneLoad) {
  const int32_t opened = ResourceFilesOpened();
  GadgetFont stock(5);
  GadgetFont named = GadgetFont::FromName("helv11.fnt");
  GadgetFont bare("helv11");
  ASSERT_NE(stock.Font(), nullptr);
  EXPECT_EQ(stock.Font(), named.Font());
  EXPECT_EQ(stock.Font(), bare.Font());
  EXPECT_LE(ResourceFilesOpened() - opened, 1);
  // A font that is nowhere leaves the handle empty and the library's font alone.
  GadgetFont missing("nosuch.fnt");
  EXPECT_EQ(missing.Font(), nullptr);
  ASSERT_TRUE(stock.Use());
  // Use on an empty handle fails and leaves the DC font as the stock one just set.
  EXPECT_FALSE(missing.Use());
  EXPECT_EQ(ZVG_dc.font, stock.Font());
  // Stock number 10 yields no font.
  EXPECT_EQ(GadgetFont(10).Font(), nullptr);
}

TEST_F(ResourcesTest, ImagesAreReadOnceUntilTheCacheIsFlushed) {
  writePicture("pic.bmp", 8, 6, {200, 10, 10}, {200, 10, 10});
  const int32_t before = ResourceFilesOpened();
  // The second argument picks the form; forms 0 and 1 share one cache entry.
  CachedBitmap* a = Gfx::LoadBitmap("pic.bmp", 0);
  ASSERT_NE(a, nullptr);
  const int32_t firstLoad = ResourceFilesOpened() - before;
  EXPECT_GT(firstLoad, 0);
  CachedBitmap* b = Gfx::LoadBitmap("pic.bmp", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ResourceFilesOpened() - before, firstLoad) << "the second load reads nothing";
  EXPECT_EQ(a->Bitmap(), b->Bitmap());
  // The other form joins the same entry; the first handle's pixels stay.
  CachedBitmap* c = Gfx::LoadBitmap("pic.bmp", 1);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->DC(), nullptr);
  EXPECT_EQ(a->Bitmap(), b->Bitmap());
  EXPECT_NE(a->Bitmap(), nullptr);

  // The handles a, b and c are still held while the cache is emptied.
  BitmapCache::FlushAll();
  EXPECT_EQ(BitmapCache::Size(), 0);
  // A flushed handle draws nothing (and touches no freed memory).
  paint();
  ZVG_makeCurrentDC(screen);
  Gfx::DrawBitmap(a, 0, 0, false);
  Gfx::DrawBitmap(c, 0, 0, false);
  // Neither flushed handle draws, so the pixel keeps its painted value 0.
  EXPECT_EQ(pixel(1, 1), 0u);
  // The next load reads the file again, and a reload brings a handle back.
  const int32_t flushed = ResourceFilesOpened();
  // Reload opens the file again; 0xC80A0A is the 200,10,10 fill written above.
  ASSERT_TRUE(a->Reload());
  EXPECT_GT(ResourceFilesOpened(), flushed);
  Gfx::DrawBitmap(a, 0, 0, false);
  EXPECT_EQ(pixel(1, 1), 0xC80A0Au);
  Gfx::ReleaseBitmap(a);
  Gfx::ReleaseBitmap(b);
  Gfx::ReleaseBitmap(c);
  // ReleaseBitmap clears the caller's pointer, so c reads null afterwards.
  EXPECT_EQ(c, nullptr);
}

TEST_F(ResourcesTest, AMagentaCornerMakesItsColourTransparent) {
  // Magenta in the corner and in a second pixel; the rest green.
  gfxfix::BmpSpec s;
  s.width = 4;
  s.height = 2;
  s.bits = 24;
  // Row by row: (0,0) and (2,0) are magenta, the other six green.
  s.pixels = {0xFF00FF, 0x00FF00, 0xFF00FF, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00};
  write("keyed.bmp", gfxfix::bmpFile(s));
  auto* image = put(root, new StaticBitmap("img", "keyed.bmp", true), {10, 10, 14, 12});
  auto* under = put(root, new StaticText("under", nullptr), {0, 0, 40, 40});
  under->SetBackColor(0x0000FF);  // red
  // After this reorder the red box under the image shows through its keyed pixels.
  image->InsertBefore(under);
  paint();
  // Both magenta pixels read red from below, since every pixel of the corner's colour is keyed;
  // the green ones keep the image's colour.
  EXPECT_EQ(pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(pixel(12, 10), 0xFF0000u);
  EXPECT_EQ(pixel(11, 10), 0x00FF00u);
  EXPECT_EQ(pixel(13, 11), 0x00FF00u);
}

// Every file holds the same JPEG data, so a refusal can only come from the name.
TEST_F(ResourcesTest, LoadersAreChosenByExtensionWithoutOpeningOtherFiles) {
  const auto rgb = gfxfix::testPictureRGB(16, 8);
  const auto jpeg = gfxfix::jpegFile(16, 8, 3, rgb);
  for (const char* name : {"a.jpeg", "a.png", "noext", "dir.jpg/file", "a.JPG"}) write(name, jpeg);
  // The extension match ignores case, and Extension reports it in lower case.
  ASSERT_NE(ImageLoader::ForFile("a.JPG"), nullptr);
  EXPECT_EQ(ImageLoader::ForFile("a.JPG")->Extension(), ".jpg");
  ASSERT_NE(ImageLoader::ForFile("x.Bmp"), nullptr);
  EXPECT_EQ(ImageLoader::ForFile("x.Bmp")->Extension(), ".bmp");
  const int32_t opened = ResourceFilesOpened();
  int32_t w = 0, h = 0, bits = 0;
  ZVGPixelFormat pf{};
  // Names ending in .jpeg, .png, nothing, a .jpg only in a directory, or "." are refused by all
  // four entry points, and none of them opens a file.
  for (const char* name : {"a.jpeg", "a.png", "noext", "dir.jpg/file", "."}) {
    EXPECT_EQ(ImageLoader::ForFile(name), nullptr) << name;
    EXPECT_FALSE(ImageLoader::InfoByName(name, &w, &h, &bits, &pf)) << name;
    EXPECT_EQ(ImageLoader::LoadByName(name, 0), nullptr) << name;
    EXPECT_FALSE(ImageLoader::LoadIntoByName(screen, name, 0, 0, 0)) << name;
  }
  EXPECT_EQ(ResourceFilesOpened(), opened);
  // JPEGs come as 24 bits whatever the flag.
  for (int32_t flag : {0, 1, 8, 255}) {
    ZVGBitmap* b = ImageLoader::LoadByName("a.JPG", flag);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitsPerPixel, 24);
    ZVG_freeIfSet(b);
  }
  EXPECT_TRUE(ImageLoader::InfoByName("a.jpg", &w, &h, &bits, &pf));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
}

TEST_F(ResourcesTest, AJpegDrawnIntoADcMatchesItsLoadedBitmap) {
  // Taller than one band of rows and not a multiple of it; a width that
  // leaves a few pixels past whole words.
  const auto rgb = gfxfix::testPictureRGB(43, 37);
  write("tall.jpg", gfxfix::jpegFile(43, 37, 3, rgb));
  struct Place {
    int32_t x, y;
  } places[] = {{3, 5}, {-4, 20}, {30, -9}};  // inside; cut left and below; cut right and above
  for (int32_t depth : {16, 32}) {
    for (const Place& at : places) {
      // At each depth and place, one DC is decoded into directly and the other gets the decoded
      // bitmap through ZVG_putBitmap; every row must match.
      ZVGDC* direct = ZVG_createMemoryDC(50, 50, depth, nullptr);
      ZVGDC* copied = ZVG_createMemoryDC(50, 50, depth, nullptr);
      ASSERT_TRUE(direct && copied);
      ASSERT_TRUE(ImageLoader::LoadIntoByName(direct, "tall.jpg", at.x, at.y, 0));
      ZVGBitmap* b = ImageLoader::LoadByName("tall.jpg", 0);
      ASSERT_NE(b, nullptr);
      ZVG_putBitmap(copied, at.x, at.y, b, 0);
      ZVG_freeIfSet(b);
      for (int32_t y = 0; y < 50; y++) {
        // Only the 50 visible pixels of a row are compared, 100 bytes at 16 bits or 200 at 32, not
        // any padding up to bytesPerLine.
        const auto* p = static_cast<const uint8_t*>(direct->surface) + y * direct->bytesPerLine;
        const auto* q = static_cast<const uint8_t*>(copied->surface) + y * copied->bytesPerLine;
        ASSERT_EQ(0, std::memcmp(p, q, size_t(50 * depth / 8)))
            << depth << " at " << at.x << "," << at.y << " row " << y;
      }
      ZVG_destroyDC(direct);
      ZVG_destroyDC(copied);
    }
  }
}

TEST_F(ResourcesTest, ALibraryMemberAndALooseFileGiveTheSamePixels) {
  const auto rgb = gfxfix::testPictureRGB(24, 16);
  const auto jpeg = gfxfix::jpegFile(24, 16, 3, rgb);
  gfxfix::BmpSpec s;
  s.width = 5;
  s.height = 3;
  s.bits = 24;
  // Each pixel gets the distinct value i*0x0A0B0C, so any shift or wrong offset changes the bytes.
  for (int i = 0; i < 15; i++) s.pixels.push_back(uint32_t(i) * 0x0A0B0Cu);
  const auto bmp = gfxfix::bmpFile(s);
  write("loose.jpg", jpeg);
  write("loose.bmp", bmp);
  // Members between others, so a read past a member's end would show.
  const auto lib = (dir / "pack.slb").string();
  ASSERT_TRUE(slb_writer::writeLibrary(
      lib, {{"first.txt", {1, 2, 3}}, {"packed.jpg", jpeg}, {"packed.bmp", bmp}, {"z", {9, 9}}}));
  // LogLib registers the library so its members load by name; a negative result is a failure.
  ASSERT_GE(SLAPI::LogLib(lib), 0);
  for (auto [loose, packed] : {std::pair{"loose.jpg", "packed.jpg"}, {"loose.bmp", "packed.bmp"}}) {
    ZVGBitmap* a = ImageLoader::LoadByName(loose, 0);
    ZVGBitmap* b = ImageLoader::LoadByName(packed, 0);
    ASSERT_NE(a, nullptr) << loose;
    ASSERT_NE(b, nullptr) << packed;
    ASSERT_EQ(a->height, b->height);
    ASSERT_EQ(a->bytesPerLine, b->bytesPerLine);
    EXPECT_EQ(0, std::memcmp(a->surface, b->surface, size_t(a->bytesPerLine) * a->height));
    ZVG_freeIfSet(a);
    ZVG_freeIfSet(b);
  }
  // Fonts also load through the resource lookup, and a missing name gives null.
  ZVGFont* font = LoadFontResource("helv15.fnt");
  EXPECT_NE(font, nullptr);
  ZVG_free(font);
  EXPECT_EQ(LoadFontResource("nosuch.fnt"), nullptr);
}

TEST_F(ResourcesTest, AMissingScreenPictureIsFatalWithItsName) {
  // While this object is in scope, the process exit is thrown as ProcessExit, so the test can read
  // the exit code instead of ending.
  platform::ScopedExitThrows throws;
  testing::internal::CaptureStderr();
  int code = 0;
  try {
    StaticBitmap screenPicture("s", "nosuch.jpg", false);
  } catch (const platform::ProcessExit& e) {
    code = e.code;
  }
  const std::string text = testing::internal::GetCapturedStderr();
  // The failure must exit with code 3 and name the file on stderr.
  EXPECT_EQ(code, 3);
  EXPECT_NE(text.find("Unable to load image 'nosuch.jpg'"), std::string::npos) << text;
}

}  // namespace
}  // namespace uitest
