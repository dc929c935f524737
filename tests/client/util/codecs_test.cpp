#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/util/codecs.h"
#include "client/util/compress_huff.h"
#include "client/util/compressed_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s) {
  return {s.begin(), s.end()};
}

Bytes randomBytes(size_t n, uint32_t seed) {
  Bytes out(n);
  for (auto& b : out) {
    seed = seed * 214013u + 2531011u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

struct Input {
  const char* label;
  Bytes data;
};

std::vector<Input> inputs() {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  Bytes prose;
  for (int i = 0; i < 40; ++i)
    for (char c : std::string("Pods walk the city; towers watch the walls. ")) prose.push_back(c);
  // Long enough to make the Huffman tree rebuild (root weight 32768).
  Bytes skewed = randomBytes(70000, 7);
  for (size_t i = 0; i < skewed.size(); ++i)
    if (i % 4) skewed[i] = static_cast<uint8_t>(skewed[i] & 0x0F);
  return {{"empty", {}},
          {"one byte", {0x5A}},
          {"run 128", Bytes(128, 0xEE)},
          {"run 129", Bytes(129, 0x00)},
          {"run 300", Bytes(300, 'r')},
          {"random", randomBytes(5000, 1)},
          {"text", prose},
          {"all 256 symbols", all},
          {"skewed 70000", skewed}};
}

TEST(Codecs, EveryCodecRoundTripsEveryInput) {
  for (int32_t codec = kCodecImplode; codec <= kCodecArith; ++codec) {
    for (const Input& in : inputs()) {
      SCOPED_TRACE(std::string(in.label) + ", codec " + std::to_string(codec));
      Bytes encoded(in.data.size() * 2 + 1024);
      CompressionRecord record;
      const int32_t size =
          Compress(&record, in.data.data(), encoded.data(), static_cast<int32_t>(in.data.size()),
                   static_cast<int32_t>(encoded.size()), codec, false);
      if (in.data.empty() && codec == kCodecRle) {
        EXPECT_EQ(size, 0);  // no packets at all, which reads as "cannot compress"
        continue;
      }
      ASSERT_GT(size, 0);
      EXPECT_EQ(record.codec, codec);
      EXPECT_EQ(record.encodedSize, size);
      EXPECT_EQ(record.unpackedSize, static_cast<int32_t>(in.data.size()));
      Bytes decoded(in.data.size());
      ASSERT_TRUE(Decompress(codec, encoded.data(), decoded.data(), size,
                             static_cast<int32_t>(decoded.size())));
      EXPECT_EQ(decoded, in.data);
      // Expecting one byte more is a failure, not a partial success; so is
      // one byte less, except for run-length packets, which stop once the
      // expected size is reached.
      Bytes longer(in.data.size() + 1);
      EXPECT_FALSE(Decompress(codec, encoded.data(), longer.data(), size,
                              static_cast<int32_t>(longer.size())));
      if (!in.data.empty() && codec != kCodecRle) {
        Bytes shorter(in.data.size() - 1);
        EXPECT_FALSE(Decompress(codec, encoded.data(), shorter.data(), size,
                                static_cast<int32_t>(shorter.size())));
      }
      // Every truncation of the stream fails cleanly (or, for the run-length
      // packets that need no terminator, cannot reach the full size).
      for (int32_t cut = 0; cut < size; cut += std::max(1, size / 50)) {
        Bytes out(in.data.size());
        if (Decompress(codec, encoded.data(), out.data(), cut, static_cast<int32_t>(out.size()))) {
          EXPECT_EQ(out, in.data);
        }
      }
    }
  }
}

TEST(Codecs, RunLengthKnownVectors) {
  struct Case {
    Bytes in;
    Bytes out;
  } cases[] = {
      {text("aaa"), {0x82, 'a'}},
      {text("ab"), {0x01, 'a', 'b'}},
      {text("abb"), {0x00, 'a', 0x81, 'b'}},
      {Bytes(128, 'a'), {0xFF, 'a'}},
      {Bytes(129, 'a'), {0xFF, 'a', 0x00, 'a'}},
      {Bytes(300, 'a'), {0xFF, 'a', 0xFF, 'a', 0xAB, 'a'}},
  };
  for (const Case& c : cases) {
    Bytes out(64);
    const int32_t n = codec::rleEncode(c.in, out);
    ASSERT_GT(n, 0);
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, c.out);
  }
  // 128 distinct bytes make one literal packet, the 129th starts another.
  Bytes distinct = randomBytes(129, 3);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i);
  Bytes out(300);
  ASSERT_EQ(codec::rleEncode(distinct, out), 131);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[129], 0);
}

TEST(Codecs, EncodersFailWhenTheOutputReachesItsCapacity) {
  const Bytes data = randomBytes(1000, 9);
  Bytes out(data.size());
  EXPECT_EQ(codec::rleEncode(data, out), 0);
  EXPECT_EQ(codec::implode(data, out), 0);
  EXPECT_EQ(codec::arithEncode(data, out), 0);
  CompressHuff huff;
  EXPECT_EQ(huff.Compress(data, out), -1);
  EXPECT_STREQ(huff.LastError(), "CompressHuff::Error writing character");

  CompressionRecord record;
  Bytes small(10);
  EXPECT_EQ(Compress(&record, data.data(), small.data(), 1000, 10, kCodecCopy, false), -1);
  EXPECT_EQ(Compress(&record, data.data(), small.data(), 1000, 10, kCodecRle, false), 0);
  EXPECT_EQ(record.encodedSize, 0);
}

TEST(Codecs, BestCodecKeepsTheSmallestOrNone) {
  const Bytes runs = Bytes(5000, 'q');
  Bytes out(20000);
  CompressionRecord record;
  const int32_t size = Compress(&record, runs.data(), out.data(), 5000, 20000, kCodecBest, false);
  ASSERT_GT(size, 0);
  for (int32_t codec = kCodecImplode; codec <= kCodecArith; ++codec) {
    Bytes other(20000);
    const int32_t s = Compress(nullptr, runs.data(), other.data(), 5000, 20000, codec, false);
    EXPECT_LE(size, s) << codec;
  }
  Bytes decoded(5000);
  ASSERT_TRUE(Decompress(record.codec, out.data(), decoded.data(), size, 5000));
  EXPECT_EQ(decoded, runs);

  const Bytes noise = randomBytes(4000, 5);
  EXPECT_EQ(Compress(&record, noise.data(), out.data(), 4000, 20000, kCodecBest, false), 0);
  EXPECT_EQ(record.encodedSize, 0);
  EXPECT_FALSE(WriteCompressedFile(record, "never-written.cmp"));
}

Bytes fromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Streams of the published implode format for inputs whose matches are
// unambiguous: head, a run of one byte, tail. The runs give every length
// symbol at both ends of its extra bits; the repeated heads give distances
// of every distance-code length, 2-byte copies with their 2 low bits, the
// farthest copy of the 1024-byte dictionary and the first one beyond it.
// The expected bytes come from a separate implementation of the format.
TEST(Codecs, ImplodeKnownVectors) {
  struct Case {
    const char* head;
    char run;
    int runLength;
    const char* tail;
    const char* stream;
  } cases[] = {
      {"A", 'A', 2, "", "0004827602fe01"},
      {"A", 'A', 3, "", "0004823e04fc03"},
      {"A", 'A', 4, "", "0004826608f807"},
      {"A", 'A', 5, "", "0004827a08f807"},
      {"A", 'A', 6, "", "000482ea10f00f"},
      {"A", 'A', 7, "", "000482ca10f00f"},
      {"A", 'A', 8, "", "000482f210f00f"},
      {"A", 'A', 9, "", "000482d221e01f"},
      {"A", 'A', 10, "", "0004821243c03f"},
      {"A", 'A', 11, "", "0004829243c03f"},
      {"A", 'A', 12, "", "0004826286807f"},
      {"A", 'A', 15, "", "000482e287807f"},
      {"A", 'A', 16, "", "000482220c01ff"},
      {"A", 'A', 23, "", "000482a20f01ff"},
      {"A", 'A', 24, "", "000482c23004fc03"},
      {"A", 'A', 39, "", "000482c23f04fc03"},
      {"A", 'A', 40, "", "000482426008f807"},
      {"A", 'A', 71, "", "000482427f08f807"},
      {"A", 'A', 72, "", "00048282c010f00f"},
      {"A", 'A', 135, "", "00048282ff10f00f"},
      {"A", 'A', 136, "", "000482020143c03f"},
      {"A", 'A', 263, "", "00048202ff43c03f"},
      {"A", 'A', 264, "", "000482020086807f"},
      {"A", 'A', 518, "", "00048202fc87807f"},
      {"xyz", 'A', 1, "xyz", "0004f0e4d113f427e01f"},
      {"xyz", 'A', 14, "xyz", "0004f0e4d1131437bc21e01f"},
      {"xyz", 'A', 46, "xyz", "0004f0e4d113142ac33304fc03"},
      {"xyz", 'A', 110, "xyz", "0004f0e4d113142c87fb10f00f"},
      {"xyz", 'A', 350, "xyz", "0004f0e4d1131450355c0801ff"},
      {"xyz", 'A', 958, "xyz", "0004f0e4d11314e03f04bc0e0786807f"},
      {"xyz", 'A', 1021, "xyz", "0004f0e4d11314e03f04b80f07f8807f"},
      {"xyz", 'A', 1022, "xyz", "0004f0e4d11314e03f04bc0ff0e4d10bf807"},
      {"xy", 'A', 1, "xy", "0004f0e409da0df807"},
      {"xy", 'A', 254, "xy", "0004f0e4090aac0f0b70c03f"},
      {"xy", 'A', 255, "xy", "0004f0e4090ab40ff0e405fc03"},
      {"the rain in spain stays mainly in the plain", 'A', 0, "",
       "0004e8a02903424e98346e40be980337a33974c2e49903a2ed2b3679d33515e0b07d0ff807"},
  };
  for (const Case& c : cases) {
    const Bytes data = text(c.head + std::string(static_cast<size_t>(c.runLength), c.run) + c.tail);
    const Bytes stream = fromHex(c.stream);
    SCOPED_TRACE(std::string(c.head) + " + " + std::to_string(c.runLength));
    Bytes decoded(data.size());
    EXPECT_TRUE(codec::explode(stream, decoded));
    EXPECT_EQ(decoded, data);
    Bytes encoded(data.size() + 64);
    const int32_t n = codec::implode(data, encoded);
    ASSERT_GT(n, 0);
    encoded.resize(static_cast<size_t>(n));
    EXPECT_EQ(encoded, stream);
  }
}

TEST(Codecs, ImplodeCopyBeforeTheOutputStartIsRefused) {
  // "A", then a 3-byte copy from distance 1 (valid) or 2 (one byte before
  // the first byte of output).
  Bytes out(4);
  EXPECT_TRUE(codec::explode(fromHex("0004823e04fc03"), out));
  EXPECT_EQ(out, text("AAAA"));
  EXPECT_FALSE(codec::explode(fromHex("0004827e04fc03"), out));
}

TEST(CompressHuffTest, KnownStreams) {
  CompressHuff huff;
  Bytes out(16);
  // The end code alone.
  ASSERT_EQ(huff.Compress(Bytes{}, out), 1);
  EXPECT_EQ(out[0], 0x00);
  // Escape (second child of the root), the byte, then the end code, which
  // the first update moved to the root's second child.
  ASSERT_EQ(huff.Compress(text("A"), out), 2);
  EXPECT_EQ(out[0], 0xA0);
  EXPECT_EQ(out[1], 0xC0);
  Bytes back(4);
  EXPECT_EQ(huff.Expand(Bytes{0xA0, 0xC0}, back), 1);
  EXPECT_EQ(back[0], 'A');
}

TEST(CompressHuffTest, KnownStreamAcrossTheTreeRebuild) {
  // 40000 bytes pass root weight 32768 once, so the tree is rebuilt mid-way.
  // The size and hash of the stream come from a separate implementation of
  // the coder; a rebuild one byte early or not at all changes the hash.
  Bytes data = randomBytes(40000, 11);
  for (size_t i = 0; i < data.size(); ++i)
    if (i % 5) data[i] &= 0x0F;
  CompressHuff huff;
  Bytes out(data.size());
  const int32_t n = huff.Compress(data, out);
  ASSERT_EQ(n, 27745);
  out.resize(static_cast<size_t>(n));
  uint32_t hash = 0x811C9DC5u;  // FNV-1a
  for (uint8_t b : out) hash = (hash ^ b) * 16777619u;
  EXPECT_EQ(hash, 0xB9F4CB06u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), fromHex("a5001e1a82d67a0a"));
  Bytes back(data.size());
  EXPECT_EQ(huff.Expand(out, back), static_cast<int32_t>(data.size()));
  EXPECT_EQ(back, data);
}

TEST(CompressHuffTest, HostilePacketsFailCleanly) {
  CompressHuff huff;
  Bytes out(64);
  // "A" escaped twice: a second leaf for one symbol is refused.
  EXPECT_EQ(huff.Expand(Bytes{0xA0, 0x88, 0x20}, out), -1);
  // Bits run out before the end code.
  EXPECT_EQ(huff.Expand(Bytes{0xA0}, out), -1);
  EXPECT_STREQ(huff.LastError(), "Fatal error in InputBit!");
  EXPECT_EQ(huff.Expand(Bytes{}, out), -1);
  // More output than room.
  Bytes packet(64);
  const int32_t n = huff.Compress(text("abcdefgh"), packet);
  ASSERT_GT(n, 0);
  Bytes room(7);
  EXPECT_EQ(huff.Expand(std::span<const uint8_t>(packet.data(), static_cast<size_t>(n)), room), -1);
  // All ones: escape, 0xFF, then the path that the update gave the end code.
  EXPECT_EQ(huff.Expand(Bytes(600, 0xFF), out), 1);
  EXPECT_EQ(out[0], 0xFF);
}

TEST(Codecs, MalformedStreamsFail) {
  Bytes out(1000);
  struct Case {
    const char* label;
    int32_t codec;
    Bytes stream;
    size_t size;
  } cases[] = {
      {"implode with ASCII literals", kCodecImplode, {1, 4, 0xFF, 0xFF}, 4},
      {"implode dictionary bits 3", kCodecImplode, {0, 3, 0xFF, 0xFF}, 4},
      {"implode dictionary bits 7", kCodecImplode, {0, 7, 0xFF, 0xFF}, 4},
      {"implode header only", kCodecImplode, {0, 4}, 4},
      // A copy (flag 1) as the very first token reaches before the output.
      {"implode copy before data", kCodecImplode, {0, 4, 0x01, 0x00, 0x00, 0x00}, 4},
      {"run-length repeat past the size", kCodecRle, {0x85, 'a'}, 4},
      {"run-length repeat without its byte", kCodecRle, {0x81}, 2},
      {"run-length literals cut short", kCodecRle, {0x03, 'a', 'b'}, 4},
      {"arith first above last", kCodecArith, {9, 3, 0}, 1},
      {"arith runs out of order", kCodecArith, {9, 9, 1, 4, 4, 1, 0}, 1},
      {"arith counts cut short", kCodecArith, {0, 200, 1, 1}, 1},
      {"arith no code bits", kCodecArith, {65, 65, 5, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(Decompress(c.codec, c.stream.data(), out.data(),
                            static_cast<int32_t>(c.stream.size()), static_cast<int32_t>(c.size)));
  }
  // Counts whose total passes what the 16-bit coder can divide.
  Bytes heavy = {0, 255};
  heavy.insert(heavy.end(), 256, 255);
  heavy.insert(heavy.end(), {0, 0, 0, 0});
  EXPECT_FALSE(
      Decompress(kCodecArith, heavy.data(), out.data(), static_cast<int32_t>(heavy.size()), 1));
}

TEST(Codecs, ArithKeepsEveryOccurringValueCodable) {
  // Scaling this many counts down by four would drop the rare values to a
  // count of 0, which no coder can represent.
  Bytes data;
  for (int v = 0; v < 256; ++v)
    data.insert(data.end(), v < 250 ? 4000 : 3, static_cast<uint8_t>(v));
  Bytes encoded(data.size() + 4096);
  const int32_t n = codec::arithEncode(data, encoded);
  ASSERT_GT(n, 0);
  Bytes decoded(data.size());
  EXPECT_TRUE(codec::arithDecode(std::span<const uint8_t>(encoded.data(), static_cast<size_t>(n)),
                                 decoded));
  EXPECT_EQ(decoded, data);
}

TEST(Codecs, ArithCountRunsBridgeUpToThreeZeros) {
  struct Case {
    const char* label;
    uint8_t a, b;
    Bytes header;
    Bytes splitHeader;  // the same counts in runs that stop at the gap
  } cases[] = {
      {"gap of 3", 10, 14, {10, 14, 3, 0, 0, 0, 3, 0}, {10, 10, 3, 14, 14, 3, 0}},
      {"gap of 4", 10, 15, {10, 10, 3, 15, 15, 3, 0}, {10, 10, 3, 15, 15, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes data = {c.a, c.b, c.a, c.b, c.a, c.b};
    Bytes encoded(256);
    const int32_t n = codec::arithEncode(data, encoded);
    ASSERT_GT(n, static_cast<int32_t>(c.header.size()));
    encoded.resize(static_cast<size_t>(n));
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + c.header.size()), c.header);
    Bytes decoded(data.size());
    EXPECT_TRUE(codec::arithDecode(encoded, decoded));
    EXPECT_EQ(decoded, data);
    // Streams written with the runs split decode all the same.
    Bytes split = c.splitHeader;
    split.insert(split.end(), encoded.begin() + c.header.size(), encoded.end());
    decoded.assign(data.size(), 0);
    EXPECT_TRUE(codec::arithDecode(split, decoded));
    EXPECT_EQ(decoded, data);
  }
}

}  // namespace
