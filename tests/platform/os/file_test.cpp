/*
 * Tests file handling in a temporary directory. Names resolve without regard to case and accept
 * backslashes, text mode writes CRLF and reads LF, and failed opens keep their errno. Attribute,
 * size, listing and delete calls are checked on such paths. The two whole-file writers must
 * replace a file in one step and remove the temporaries a killed writer left.
 */
#include "platform/os/file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using test_support::readText;
using test_support::TempDir;

TEST(File, TextModeStoresCrLfAndReadsLf) {
  TempDir dir;
  // Created as Launch.DAT, then reopened as launch.dat and LAUNCH.dat with forward slashes.
  const std::string name = dir.str() + "\\Launch.DAT";
  {
    auto f = platform::File::open(name, "w");
    ASSERT_TRUE(f);
    f.printf("GAME=%s\n", "VRII");
    f.write("A\nB");
  }
  EXPECT_EQ(readText(dir / "Launch.DAT"), "GAME=VRII\r\nA\r\nB");

  auto f = platform::File::open(dir.str() + "/launch.dat", "r");
  ASSERT_TRUE(f);
  char line[8];
  ASSERT_NE(f.gets(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "GAME=VR");  // cut at size - 1
  ASSERT_NE(f.gets(line, sizeof line), nullptr);
  // The rest of the line comes next, with its CRLF read as a single LF.
  EXPECT_STREQ(line, "II\n");
  char rest[16] = {};
  // read converts too: A\r\nB on disk gives 3 bytes.
  EXPECT_EQ(f.read(rest, sizeof rest), 3u);
  EXPECT_STREQ(rest, "A\nB");
  EXPECT_EQ(f.gets(line, sizeof line), nullptr);

  auto bin = platform::File::open(dir.str() + "/LAUNCH.dat", "rb");
  char raw[32] = {};
  // Binary mode sees the bytes on disk: GAME=VRII\r\n is 11 and A\r\nB is 4, 15 in all.
  EXPECT_EQ(bin.read(raw, sizeof raw), 15u);
}

TEST(File, OpenFailuresCarryErrno) {
  TempDir dir;
  EXPECT_EQ(platform::File::open(dir.str() + "/missing", "r").openError(), ENOENT);
  EXPECT_EQ(platform::File::open(dir.str(), "r").openError(), EISDIR);
  // An unknown mode letter gives EINVAL.
  EXPECT_EQ(platform::File::open(dir.str() + "/x", "q").openError(), EINVAL);
}

TEST(Files, AttributesDeleteAndListing) {
  TempDir dir;
  dir.write("Maps/A.SLB", "12345");
  dir.write("Maps/b.slb", "1");
  dir.write("Maps/c.txt", "1");
  const std::string maps = dir.str() + "\\MAPS";
  EXPECT_EQ(platform::fileAttributes(maps), platform::kFileAttributeDirectory);
  EXPECT_FALSE(platform::fileAttributes(maps + "\\none"));
  EXPECT_TRUE(platform::fileExists(maps + "\\a.slb"));
  EXPECT_EQ(platform::fileSize(maps + "\\a.slb"), 5u);

  // The pattern matches without regard to case and leaves c.txt out.
  const auto found = platform::findFiles(maps + "\\*.SLB");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "A.SLB");
  EXPECT_EQ(found[0].size, 5u);
  EXPECT_EQ(found[1].name, "b.slb");

  EXPECT_TRUE(platform::deleteFile(maps + "\\C.TXT"));
  // The second delete fails because the file is already gone.
  EXPECT_FALSE(platform::deleteFile(maps + "\\C.TXT"));
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  dir.write("Game.cfg", "old contents");
  ASSERT_TRUE(platform::writeFileAtomic(dir.str() + "/game.CFG", "new"));
  EXPECT_EQ(readText(dir / "Game.cfg"), "new");
  size_t entries = 0;
  // Only Game.cfg may remain, so no temporary is left beside it.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
  // A directory that does not exist cannot take the file; nothing is left.
  EXPECT_FALSE(platform::writeFileAtomic(dir.str() + "/no/such/dir.cfg", "x"));
}

TEST(Files, AtomicWriteClearsTheLeftoversOfAnInterruptedWrite) {
  TempDir dir;
  // What a writer killed before its rename leaves, beside other files that
  // only look alike.
  dir.write(".Game.cfg.a1B2c3", "half");
  // Only the exact leftover is removed. .Game.cfg.long has a different suffix, and
  // .Other.cfg.a1B2c3 belongs to another file.
  dir.write(".Game.cfg.long", "keep");
  dir.write(".Other.cfg.a1B2c3", "keep");
  ASSERT_TRUE(platform::writeFileAtomic(dir.str() + "/Game.cfg", "whole"));
  EXPECT_EQ(readText(dir / "Game.cfg"), "whole");
  EXPECT_FALSE(std::filesystem::exists(dir / ".Game.cfg.a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".Game.cfg.long"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".Other.cfg.a1B2c3"));
}

TEST(Files, WholeWriteReplacesAPartLeftByAKilledWriter) {
  TempDir dir;
  dir.write("frame.png", "old");
  dir.write(".frame.png.part", "half");
  const std::string bytes = "new frame";
  ASSERT_TRUE(platform::writeFileWhole(
      dir.str() + "/frame.png",
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  EXPECT_EQ(readText(dir / "frame.png"), "new frame");
  EXPECT_FALSE(std::filesystem::exists(dir / ".frame.png.part"));
  // A target in a directory that does not exist fails, even with no bytes to write.
  EXPECT_FALSE(platform::writeFileWhole(dir.str() + "/no/such/frame.png", {}));
}

}  // namespace
