/*
 * Tests LoadFile, which finds a file by name across logged directories and libraries and, when
 * asked, tries first its compressed twin, whose name has the extension swapped for .cmp. It also
 * tests the compressed-file header check, the decoder and the writer. The fixture writes loose
 * files into a temporary directory and indexes it with logLoose only after they are written.
 * load() returns the loaded text or "<null>", and checks the zero byte that follows the data.
 */
#include "client/util/load_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/util/compressed_file.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using test_support::TempDir;

Bytes bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

Bytes packed(const std::string& s, int32_t codec) {
  auto image = slb_writer::buildCompressed(bytes(s), codec);
  EXPECT_TRUE(image);
  return image.value_or(Bytes{});
}

class LoadFileTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const Bytes& data) {
    ASSERT_TRUE(platform::writeFileAtomic((loose / name).string(), data));
  }
  void logLoose() {
    resources = std::make_unique<slb_writer::ScopedResources>(loose.str(), 4);
    ASSERT_TRUE(resources->ok());
  }
  // The loaded text, "<null>" when nothing.
  std::string load(const std::string& name, bool tryCompressed, bool compressedOnly = false,
                   bool librariesOnly = false) {
    int32_t size = -1;
    auto data = LoadFile(name, &size, tryCompressed, compressedOnly, librariesOnly);
    if (!data) return "<null>";
    EXPECT_EQ(data[static_cast<size_t>(size)], 0);  // a terminator for text parsers
    return std::string(reinterpret_cast<char*>(data.get()), static_cast<size_t>(size));
  }
  TempDir loose;
  TempDir libs;
  std::unique_ptr<slb_writer::ScopedResources> resources;
};

TEST_F(LoadFileTest, CompressedTwinComesFirstWhenAsked) {
  write("VALUES.CFG", bytes("plain values"));
  write("values.cmp", packed("packed values packed values packed", 5));
  write("other.cfg", bytes("only plain"));
  write("twinonly.cmp", packed("from the twin, twin, twin", 2));
  logLoose();
  // values.cfg matches VALUES.CFG on disk despite the case; with the twin asked for, values.cmp is
  // decoded instead of the plain file.
  EXPECT_EQ(load("values.cfg", true), "packed values packed values packed");
  EXPECT_EQ(load("values.cfg", false), "plain values");
  EXPECT_EQ(load("other.cfg", true), "only plain");
  // With compressed only, a file that has no twin gives nothing, even though its plain copy
  // exists.
  EXPECT_EQ(load("other.cfg", true, true), "<null>");
  // twinonly.txt does not exist, but swapping its extension gives twinonly.cmp, which is decoded.
  EXPECT_EQ(load("twinonly.txt", true, true), "from the twin, twin, twin");
  EXPECT_EQ(load("missing.cfg", true), "<null>");
  EXPECT_TRUE(FileExists("VALUES.cfg"));
  EXPECT_FALSE(FileExists("missing.cfg"));
}

TEST_F(LoadFileTest, TwinsComeThroughTheLibrariesToo) {
  const std::string lib = (libs / "data.slb").string();
  ASSERT_TRUE(
      slb_writer::writeLibrary(lib, {{"script.txt", bytes("library plain")},
                                     {"SCRIPT.CMP", packed("library packed, library packed", 3)},
                                     {"map.txt", bytes("library map")},
                                     {"Map.cmp", packed("library map packed, packed", 5)},
                                     {".CMP", packed("twin of a short name", 4)},
                                     {"abcd", bytes("short name")}}));
  write("script.cmp", packed("loose packed, loose packed", 4));
  write("map.txt", bytes("loose map"));
  logLoose();
  ASSERT_EQ(SLAPI::LogLib(lib), 0);
  // The loose twin script.cmp wins over both copies in data.slb.
  EXPECT_EQ(load("script.txt", true), "loose packed, loose packed");
  // Libraries only keeps the plain file to the libraries, not the twin.
  EXPECT_EQ(load("script.txt", true, false, true), "loose packed, loose packed");
  EXPECT_EQ(load("script.txt", false, false, true), "library plain");
  // The library twin of map.txt beats the loose plain file, so a twin anywhere comes before any
  // plain file; without the twin, the loose plain file wins over the library copy.
  EXPECT_EQ(load("map.txt", true), "library map packed, packed");
  EXPECT_EQ(load("map.txt", false), "loose map");
  // A name of four characters or fewer never has a twin.
  EXPECT_EQ(load("abcd", true), "short name");
}

TEST_F(LoadFileTest, BadTwinHeaderFallsBackAndBadTwinDataFails) {
  const Bytes good = packed("abcabcabcabcabcabc", 2);
  Bytes corrupt = good;
  // Images begin with a 12-byte header, so this byte is the second byte of the encoded data.
  corrupt[12 + 1] = 0x07;  // implode dictionary bits out of range
  write("copy.dat", bytes("plain copy"));
  // Codec 0 fails the header check, so the loader falls back to the plain copy.dat; the declared
  // size of 0 in zero.cmp does the same.
  write("copy.cmp", slb_writer::compressedImage(102, 0, 18, Bytes(good.begin() + 12, good.end())));
  write("zero.dat", bytes("plain zero"));
  write("zero.cmp", slb_writer::compressedImage(102, 2, 0, Bytes(good.begin() + 12, good.end())));
  write("broken.dat", bytes("plain broken"));
  write("broken.cmp", corrupt);
  logLoose();
  EXPECT_EQ(load("copy.dat", true), "plain copy");
  EXPECT_EQ(load("zero.dat", true), "plain zero");
  // The damaged image passes the header check, so the twin is chosen, and its decode failure fails
  // the whole load with no fallback.
  EXPECT_EQ(load("broken.dat", true), "<null>");
}

TEST(CompressedHeader, Checks) {
  const Bytes data(40, 0);
  struct Case {
    const char* label;
    uint32_t signature, codec, size;
    size_t encoded;
    uint32_t expected;
  } cases[] = {
      {"valid", 102, 4, 100, 4, 100},
      {"signature", 101, 4, 100, 4, 0},
      {"codec 0", 102, 0, 100, 4, 0},
      {"codec 1", 102, 1, 100, 4, 0},
      {"codec 6", 102, 6, 100, 4, 0},
      {"size 0", 102, 4, 0, 4, 0},
      {"run-length limit", 102, 4, 128, 2, 128},
      {"beyond run-length limit", 102, 4, 129, 2, 0},
      {"beyond Huffman limit", 102, 3, 33, 4, 0},
      {"beyond implode limit", 102, 2, 40 * 189 + 1, 40, 0},
      {"beyond the cap", 102, 5, (256u << 20) + 1, 40, 0},
      {"no data", 102, 2, 1, 0, 0},
  };
  // CheckCompressedHeader gives the declared decoded size or 0. Only codecs 2 to 5 pass, and the
  // allowed size grows with the encoded length: codec 4 allows 128 from 2 bytes but not 129, codec
  // 2 allows 189 per byte (7560 from 40 bytes), and codec 5 stops at 256 MiB.
  for (const Case& c : cases) {
    const Bytes image = slb_writer::compressedImage(
        c.signature, c.codec, c.size, std::span<const uint8_t>(data.data(), c.encoded));
    int32_t codec = -1;
    EXPECT_EQ(CheckCompressedHeader(image, &codec), c.expected) << c.label;
  }
  // Seven bytes is shorter than a whole header, so the check gives 0; a null codec pointer is
  // accepted.
  EXPECT_EQ(CheckCompressedHeader(Bytes{102, 0, 0, 0, 4, 0, 0}, nullptr), 0u);
  const Bytes image = packed("decode me, decode me", 4);
  Bytes out(20);
  // The output must hold the whole decoded size: the text is 20 bytes, so 20 works and 19 fails.
  EXPECT_TRUE(DecodeCompressedFile(image, out.data(), 20));
  EXPECT_FALSE(DecodeCompressedFile(image, out.data(), 19));
}

TEST(CompressedHeader, WrittenFileReadsBack) {
  TempDir dir;
  const Bytes data = bytes("write me whole, write me whole, write me whole");
  Bytes out(200);
  CompressionRecord record;
  // Compress fills the record and gives a positive result. WriteCompressedFile writes the header
  // and data, which the header check and the decoder turn back into the original.
  ASSERT_GT(Compress(&record, data.data(), out.data(), static_cast<int32_t>(data.size()), 200,
                     kCodecBest, false),
            0);
  const std::string path = (dir / "w.cmp").string();
  ASSERT_TRUE(WriteCompressedFile(record, path));
  auto image = platform::readWholeFile(path);
  ASSERT_TRUE(image);
  ASSERT_EQ(CheckCompressedHeader(*image, nullptr), data.size());
  Bytes back(data.size());
  ASSERT_TRUE(DecodeCompressedFile(*image, back.data(), static_cast<uint32_t>(back.size())));
  EXPECT_EQ(back, data);
}

}  // namespace
