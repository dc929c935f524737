// The accelerator driver file: reading writer-made files, cut and damaged
// ones, the search order, detection, the modes it offers, mode sets, the
// bank routine and the save of video memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/vbeaf.h"
#include "platform/os/system.h"
#include "platform/vga/accel_engine.h"
#include "tests/support/temp_dir.h"
#include "tools/vbeaf_writer/vbeaf_writer.h"

namespace {

using platform::accel::engine;

// Creates the parent directories first, so a driver can be put into any directory without
// preparing it, and writes in binary mode so the generated bytes reach the disk unchanged.
void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A clean loader with "c:\", VBEAF_PATH and "." each a directory of its own.
class VbeafTest : public testing::Test {
 protected:
  // Resets the loader and the emulated engine, so that state from an earlier test cannot decide
  // this one, such as a failed detection or a loaded image. The cases change virtual framebuffer
  // on and safe mode off away from this starting point.
  void SetUp() override {
    VBEAF_reset();
    engine().reset(0);
    engine().virtualFramebuffer = true;
    engine().safeMode = false;
    old = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "c");
    std::filesystem::create_directories(dir / "path");
    std::filesystem::create_directories(dir / "here");
    std::filesystem::create_directories(dir / "temp");
    // The working directory becomes "here", so the "." search location finds only that directory.
    std::filesystem::current_path(dir / "here");
    // Any VBEAF_PATH from the environment is saved and then removed, so no fourth search location
    // can take part unless a test sets one.
    if (const char* p = std::getenv("VBEAF_PATH")) savedPath = p;
    ::unsetenv("VBEAF_PATH");
  }
  // Puts back the working directory and the saved VBEAF_PATH. An empty savedPath means the
  // variable was unset, so it is left unset.
  void TearDown() override {
    VBEAF_reset();
    std::filesystem::current_path(old);
    if (!savedPath.empty()) ::setenv("VBEAF_PATH", savedPath.c_str(), 1);
  }
  // Clears header before each call, so a failed detection reads as 0 rather than a value left by
  // an earlier call. The tests treat the result as 1 when the driver is usable and 0 when it is
  // not.
  int32_t detect() {
    int32_t best = 0;
    header = 0;
    return VBEAF_init(&best, &header);
  }
  void put(const char* where, const vbeaf::Options& o = {}) {
    // Every copy is named VBEAF.DRV. Default Options build a file that the tests expect to detect
    // successfully.
    writeFile(dir / where / "VBEAF.DRV", vbeaf::driverFile(o));
  }
  // Rows of the 16 library modes 11..85 the loaded driver offers.
  std::vector<int32_t> offered(VBEAFModeTemplate* last79 = nullptr) {
    std::vector<int32_t> out;
    ZVGModeRow rows[ZVG_NUM_MODES] = {};
    // For each library mode from 11 to 85, builds a template from the mode's resolution and depth,
    // then lets VBEAF_addMode decide whether to claim the row. A mode counts as offered only if
    // its row's driver became ZVG_DRV_ACCEL32.
    for (int32_t mode = 11; mode <= 85; mode++) {
      VBEAFModeTemplate tpl{};
      int32_t w = 0, h = 0, bits = 0;
      ZVG_modeResolution(mode, &w, &h, &bits);
      tpl.maxX = w - 1;
      tpl.maxY = h - 1;
      tpl.bitsPerPixel = bits;
      VBEAF_addMode(rows, mode, ZVG_DRV_ACCEL32, &tpl);
      if (rows[mode].driver == ZVG_DRV_ACCEL32) out.push_back(mode);
      // Hands back mode 79's template as VBEAF_addMode left it, so callers can check the mode
      // number, pitch and flags the driver filled in.
      if (mode == 79 && last79) *last79 = tpl;
    }
    return out;
  }

  test_support::TempDir dir;
  // Maps the "c:\" search location onto dir/c.
  test_support::ScopedEnv drive{"VORANTIS_DRIVE_ROOT", (dir / "c").string()};
  // Points TEMP at dir/temp, where VideoMemoryComesBackWhole expects the save file to appear.
  test_support::ScopedEnv temp{"TEMP", (dir / "temp").string()};
  std::filesystem::path old;
  std::string savedPath;
  uint8_t header = 0;
};

// A missing file leaves detected at -1 and status NOT_FOUND, so detection runs again later; a file
// added afterwards is then found.
TEST_F(VbeafTest, NoFileAnywhereIsTriedAgain) {
  EXPECT_EQ(detect(), 0);
  EXPECT_EQ(VBEAF_status(), VBEAF_NOT_FOUND);
  EXPECT_EQ(VBEAF_ctx.detected, -1);
  put("here");
  EXPECT_EQ(detect(), 1);
  EXPECT_EQ(header, ZVG_CLASS_ACCEL);
}

TEST_F(VbeafTest, SearchOrder) {
  // Each copy reports its own memory size, so the size in the loaded image shows which copy was
  // read: 2048 from c, 3072 from VBEAF_PATH, 4096 from ".".
  vbeaf::Options c, path, here;
  c.memoryKB = 2048;
  path.memoryKB = 3072;
  here.memoryKB = 4096;
  put("c", c);
  put("path", path);
  put("here", here);
  ::setenv("VBEAF_PATH", (dir / "path").string().c_str(), 1);
  struct Case {
    const char* remove;
    uint32_t kb;
  };
  for (Case k : {Case{nullptr, 2048}, Case{"c", 3072}, Case{"path", 4096}}) {
    // Removing the winning copy each round reveals the next location in the order.
    if (k.remove) std::filesystem::remove(dir / k.remove / "VBEAF.DRV");
    VBEAFImage* image = VBEAF_loadDriver(".");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->u32(VBEAF_OFS_TOTAL_MEMORY), k.kb);
    // The caller owns the image VBEAF_loadDriver returns.
    delete image;
  }
}

TEST_F(VbeafTest, DamagedFilesEndTheProgram) {
  // Under this guard the program's exit becomes a ProcessExit exception, so the test survives and
  // can read the message printed to stderr.
  platform::ScopedExitThrows seam;
  std::vector<uint8_t> bad = vbeaf::driverFile();
  bad[0] = 'X';
  writeFile(dir / "here" / "VBEAF.DRV", bad);
  testing::internal::CaptureStderr();
  EXPECT_THROW(detect(), platform::ProcessExit);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ACCEL.DRV driver file is corrupted!"),
            std::string::npos);
}

TEST_F(VbeafTest, EveryCutFileIsCorrupted) {
  const std::vector<uint8_t> file = vbeaf::driverFile();
  VBEAFImage image;
  ASSERT_TRUE(VBEAF_parseFile(file, image));
  // Cut at every length short of the whole: the header, the mode list, the
  // table and the bank routine each end inside the file. Each cut copy is
  // an allocation of its own size, so a read past it would be caught.
  for (size_t n = 0; n < file.size(); n++) {
    // Each prefix is its own vector, so a parse that reads past the cut lands outside that
    // allocation.
    std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(n));
    EXPECT_FALSE(VBEAF_parseFile(cut, image)) << n;
  }
  // Offsets and counts that point outside.
  struct Case {
    uint32_t offset, value;
  };
  for (Case c : {Case{180, 10}, Case{180, 0xFFFFFFF0u}, Case{808, 0xFFFFFFF0u}, Case{812, 0x7FFFFFFF},
                 Case{400, uint32_t(file.size())}, Case{396, 300}, Case{396, 0}}) {
    // Each case patches a fresh copy, so exactly one field is wrong at a time.
    std::vector<uint8_t> f = file;
    std::memcpy(&f[c.offset], &c.value, 4);
    EXPECT_FALSE(VBEAF_parseFile(f, image)) << c.offset << " " << c.value;
  }
  // An unknown or misplaced service is absent.
  std::vector<uint8_t> f = file;
  // Service slots are checked one by one. An unknown id reads back as 0, and kDrawRect is kept at
  // 720 but reads 0 at 724, while the file as a whole still parses.
  const uint32_t foreign[2] = {9999, platform::accel::kDrawRect};
  std::memcpy(&f[592], &foreign[0], 4);
  std::memcpy(&f[720], &foreign[1], 4);
  std::memcpy(&f[724], &foreign[1], 4);
  ASSERT_TRUE(VBEAF_parseFile(f, image));
  EXPECT_EQ(image.service(592), 0u);
  EXPECT_EQ(image.service(720), uint32_t(platform::accel::kDrawRect));
  EXPECT_EQ(image.service(724), 0u);
}

TEST_F(VbeafTest, DetectionByDriverKind) {
  struct Case {
    const char* what;
    vbeaf::Options options;
    bool virtualFramebuffer;
    int32_t result, detected, status;
    uint8_t header;
  };
  vbeaf::Options old10, refuses, noLinear, noLinearNoCode, noAccel;
  old10.version = 0x100;
  refuses.initRefuses = true;
  noLinear.linear = false;
  noLinearNoCode.linear = false;
  noLinearNoCode.bankCode = false;
  noAccel.accel = false;
  // A 1.0 driver gives 0/0/0, so it is unavailable without an error status. A refused
  // initialisation leaves detected at -1 like a missing file. A file without 2D acceleration is
  // still detected, but under ZVG_CLASS_VBEAF.
  const Case cases[] = {
      {"1.0 driver", old10, true, 0, 0, 0, 0},
      {"refusing initialisation", refuses, true, 0, -1, VBEAF_INIT_REFUSED, 0},
      {"banked with a routine", noLinear, true, 1, 1, 0, ZVG_CLASS_ACCEL},
      {"banked without the virtual framebuffer", noLinear, false, 0, 0, 0, 0},
      {"banked without a routine", noLinearNoCode, true, 0, 0, 0, 0},
      {"no 2D acceleration", noAccel, true, 1, 1, 0, ZVG_CLASS_VBEAF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting before every case keeps one case's detected value from deciding the next.
    VBEAF_reset();
    engine().virtualFramebuffer = c.virtualFramebuffer;
    put("here", c.options);
    EXPECT_EQ(detect(), c.result);
    EXPECT_EQ(VBEAF_ctx.detected, c.detected);
    EXPECT_EQ(VBEAF_status(), c.status);
    EXPECT_EQ(header, c.header);
  }
  // Unavailable is for good: a usable file now changes nothing.
  VBEAF_reset();
  // Unlike the missing file in NoFileAnywhereIsTriedAgain, detected 0 is final, and the good file
  // written afterwards is never read.
  put("here", old10);
  EXPECT_EQ(detect(), 0);
  put("here");
  EXPECT_EQ(detect(), 0);
}

TEST_F(VbeafTest, ModesAndTheirFlags) {
  put("here");
  ASSERT_EQ(detect(), 1);
  VBEAFModeTemplate tpl{};
  // 640x480 and 800x600 at each depth; nothing else (1024x768, 320x200 ...).
  const std::vector<int32_t> modes = offered(&tpl);
  EXPECT_EQ(modes.size(), 10u);
  int32_t w = 0, h = 0, bits = 0;
  for (int32_t m : modes) {
    ZVG_modeResolution(m, &w, &h, &bits);
    EXPECT_TRUE((w == 640 && h == 480) || (w == 800 && h == 600)) << m;
  }
  // The linear driver's mode number carries 0x4000 on top of 0x120; the banked driver's, checked
  // further down, does not.
  EXPECT_EQ(tpl.driverMode, 0x120 | 0x4000);
  EXPECT_EQ(tpl.bytesPerLine, 2560);
  EXPECT_EQ(tpl.maxPage, 2);
  EXPECT_EQ(tpl.modeFlags, 0x1 | 0x2 | 0x4 | 0x20 | 0x80 | 0x200 | 0x400 | 0x2000 | 0x4000);
  const int32_t layout[8] = {8, 16, 8, 8, 8, 0, 8, 24};
  for (int i = 0; i < 8; i++) EXPECT_EQ(tpl.layout[i], layout[i]);
  // Banked modes only with the virtual framebuffer.
  VBEAF_reset();
  // A banked driver offers the same 10 modes, but only while the loader's virtualFramebuffer flag
  // is set. Clearing that flag after detection takes every mode away.
  vbeaf::Options banked;
  banked.linear = false;
  put("here", banked);
  ASSERT_EQ(detect(), 1);
  EXPECT_EQ(offered(&tpl).size(), 10u);
  EXPECT_EQ(tpl.driverMode, 0x120);
  EXPECT_EQ(tpl.modeFlags & 0x1, 0);
  VBEAF_ctx.virtualFramebuffer = false;
  EXPECT_TRUE(offered().empty());
}

TEST_F(VbeafTest, ModeSetClockAndBankRoutine) {
  put("here");
  ASSERT_EQ(detect(), 1);
  int32_t bpl = 0;
  // A mode the driver lists is set and reports its pitch. An unknown mode returns 0 and sets bpl
  // to -1, so a caller cannot keep a stale pitch.
  EXPECT_EQ(VBEAF_setVideoMode(0x4111, -1, -1, &bpl, 2, nullptr), 1);
  EXPECT_EQ(bpl, 1280);
  EXPECT_EQ(VBEAF_setVideoMode(0x4999, -1, -1, &bpl, 1, nullptr), 0);
  EXPECT_EQ(bpl, -1);
  // The nearest supported clock is returned, and a request above the top clock is cut down to it.
  EXPECT_EQ(VBEAF_getClosestPixelClock(0x120, 31'502'500), 31'500'000u);
  EXPECT_EQ(VBEAF_getClosestPixelClock(0x120, 200'000'000), 75'000'000u);
  int32_t length = 0;
  uint8_t* code = nullptr;
  ASSERT_EQ(VBEAF_copyBankCode(VBEAF_ctx.image, &length, &code), 1);
  // The copy is the driver's bank routine wrapped in fixed bytes: four bytes before it and three
  // after it, checked below.
  ASSERT_EQ(length, 16 + 5);
  const uint8_t head[4] = {0x53, 0x51, 0x8B, 0xD0};
  EXPECT_EQ(std::memcmp(code, head, 4), 0);
  EXPECT_EQ(code[4], 0x50);          // the routine's first byte
  EXPECT_EQ(code[length - 3], 0x58);  // its last but the return
  EXPECT_EQ(code[length - 2], 0x59);
  EXPECT_EQ(code[length - 1], 0x5B);
}

TEST_F(VbeafTest, VideoMemoryComesBackWhole) {
  for (bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear" : "banked");
    VBEAF_reset();
    vbeaf::Options o;
    o.linear = linear;
    put("here", o);
    ASSERT_EQ(detect(), 1);
    // Safe mode off: nothing is saved.
    VBEAF_saveVideoMemory(linear ? 0x4111 : 0x111);
    EXPECT_TRUE(VBEAF_ctx.saveFile.empty());
    // With safe mode off, the call just above saved nothing. Here safe mode is switched on and
    // memory gets a pattern that differs from byte to byte, so a chunk restored to the wrong place
    // or skipped would count as wrong.
    engine().safeMode = true;
    std::vector<uint8_t>& memory = engine().memory();
    ASSERT_EQ(memory.size(), 4096u * 1024);
    for (size_t i = 0; i < memory.size(); i++) memory[i] = uint8_t(i * 2654435761u >> 13);
    const std::vector<uint8_t> before = memory;
    VBEAF_saveVideoMemory(linear ? 0x4111 : 0x111);
    ASSERT_FALSE(VBEAF_ctx.saveFile.empty());
    // The save file is created under the TEMP directory.
    EXPECT_EQ(VBEAF_ctx.saveFile.rfind((dir / "temp").string(), 0), 0u);
    // Overwriting every byte means only a complete restore can match before.
    std::fill(memory.begin(), memory.end(), 0xEE);
    const std::string file = VBEAF_ctx.saveFile;
    // The restore also deletes the file and clears saveFile.
    VBEAF_restoreVideoMemory();
    EXPECT_TRUE(VBEAF_ctx.saveFile.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    size_t wrong = 0;
    for (size_t i = 0; i < memory.size(); i++) wrong += memory[i] != before[i];
    EXPECT_EQ(wrong, 0u);
    // Safe mode is switched off again because the next iteration first checks that nothing is
    // saved with it off.
    engine().safeMode = false;
  }
}

}  // namespace
