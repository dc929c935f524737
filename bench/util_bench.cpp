// Decode throughput of every codec on one fixed corpus, side by side with
// zlib's inflate of the same data; Huffman packet expansion; FOPEN in a
// library of 10,000 members.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "client/util/codecs.h"
#include "client/util/compress_huff.h"
#include "client/util/compressed_file.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "tools/slb/slb_writer.h"

namespace {

const bench::Pairs kPairs("2_explode 3_huffman 4_rle 5_arith library", "zlib_inflate loose");

using Bytes = std::vector<uint8_t>;
constexpr size_t kCorpusSize = 1 << 20;

// Linear congruential generator. next() keeps bits 16 to 30 of the new state, so each result lies
// in 0..32767. Each corpus seeds its own instance, so every corpus comes out identical from run to
// run.
struct Rng {
  uint32_t state;
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }
};

// Draws words from the list at random. Each word is followed by a separator, which is a newline
// when the draw is divisible by 12 and a space otherwise. The final resize may cut the last word.
Bytes textCorpus() {
  static const char* words[] = {"the",   "pod",    "walks",  "towards", "tower",   "and",
                                "fires", "at",     "a",      "unit",    "near",    "city",
                                "wall",  "shield", "rocket", "of",      "mission", "team",
                                "enemy", "bay",    "module", "power",   "drop",    "zone"};
  Rng rng{1};
  Bytes out;
  while (out.size() < kCorpusSize) {
    const char* w = words[rng.next() % std::size(words)];
    out.insert(out.end(), w, w + std::strlen(w));
    out.push_back(rng.next() % 12 == 0 ? '\n' : ' ');
  }
  out.resize(kCorpusSize);
  return out;
}

// Mesh-like records: small integers, coordinates and flags, little-endian.
Bytes binaryCorpus() {
  // Each record is four 32-bit fields written low byte first, 16 bytes in all. Since 1 << 20 is a
  // multiple of 16, the loop stops at exactly kCorpusSize and the resize changes nothing.
  Rng rng{2};
  Bytes out;
  int32_t x = 0;
  while (out.size() < kCorpusSize) {
    // Random walk: the step is 0..63 minus 32, so x moves by -32..31 per record and neighbouring
    // records share most high bytes.
    x += static_cast<int32_t>(rng.next() % 64) - 32;
    const int32_t fields[4] = {x, x / 3, static_cast<int32_t>(rng.next() % 8),
                               static_cast<int32_t>(rng.next() % 1000)};
    // Shifting the unsigned copy yields the two's-complement bytes of negative fields.
    for (int32_t f : fields)
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(f) >> (8 * i)));
  }
  out.resize(kCorpusSize);
  return out;
}

// Builds runs of 1..300 copies of a byte value from 0..15. The resize truncates the last run.
Bytes runsCorpus() {
  Rng rng{3};
  Bytes out;
  while (out.size() < kCorpusSize)
    out.insert(out.end(), 1 + rng.next() % 300, static_cast<uint8_t>(rng.next() % 16));
  out.resize(kCorpusSize);
  return out;
}

Bytes randomCorpus() {
  Rng rng{4};
  Bytes out(kCorpusSize);
  // Keeps the low 8 bits of each 15-bit draw.
  for (auto& b : out) b = static_cast<uint8_t>(rng.next());
  return out;
}

struct Corpus {
  const char* name;
  Bytes data;
};

// Built once on first call and never changed afterwards, so the &c.data pointers handed to
// registered benchmarks stay valid for the whole run.
const std::vector<Corpus>& corpora() {
  static const std::vector<Corpus> all = {{"text", textCorpus()},
                                          {"binary", binaryCorpus()},
                                          {"runs", runsCorpus()},
                                          {"random", randomCorpus()}};
  return all;
}

void decodeCodec(benchmark::State& state, const Bytes* data, int32_t codec) {
  // Encoding happens once, outside the timed loop. The output buffer is twice the input plus 4096
  // so that codecs which expand their input still fit. A result of zero or less counts as failure.
  Bytes encoded(data->size() * 2 + 4096);
  const int32_t n =
      Compress(nullptr, data->data(), encoded.data(), static_cast<int32_t>(data->size()),
               static_cast<int32_t>(encoded.size()), codec, false);
  if (n <= 0) {
    state.SkipWithError("cannot encode");
    return;
  }
  Bytes out(data->size());
  // Only decoding is timed, into the same output buffer every iteration.
  for (auto _ : state) {
    if (!Decompress(codec, encoded.data(), out.data(), n, static_cast<int32_t>(out.size())))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->size()));
  // Reports encoded size as a percentage of input: 262144 encoded bytes from a 1 MiB corpus
  // reports 25.
  state.counters["ratio%"] = 100.0 * n / static_cast<double>(data->size());
}

void decodeInflate(benchmark::State& state, const Bytes* data) {
  // compressBound gives the worst-case size. compress2 then overwrites bound with the actual
  // deflated length, which serves both as the input length for uncompress and for the ratio.
  uLongf bound = compressBound(data->size());
  Bytes encoded(bound);
  if (compress2(encoded.data(), &bound, data->data(), data->size(), Z_DEFAULT_COMPRESSION) !=
      Z_OK) {
    state.SkipWithError("cannot deflate");
    return;
  }
  Bytes out(data->size());
  for (auto _ : state) {
    // Reset every iteration because uncompress writes the decoded length back into it. A short
    // result is reported as a failure.
    uLongf outSize = out.size();
    if (uncompress(out.data(), &outSize, encoded.data(), bound) != Z_OK || outSize != out.size())
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->size()));
  state.counters["ratio%"] = 100.0 * static_cast<double>(bound) / static_cast<double>(data->size());
}

// Packet payloads: a few header words and small coordinates, as game
// packets carry.
void expandPackets(benchmark::State& state) {
  // state.range(0) is the raw packet size, 64 to 512 as registered below. 64 packets are built
  // outside the timed loop and expanded round-robin.
  const size_t size = static_cast<size_t>(state.range(0));
  Rng rng{5};
  std::vector<Bytes> packets;
  for (int p = 0; p < 64; ++p) {
    Bytes raw(size);
    // Byte i % 4 == 3 is always zero and byte i % 4 == 2 is 0..3, which skews the byte
    // distribution; the remaining bytes can take any value.
    for (size_t i = 0; i < size; ++i)
      raw[i] =
          static_cast<uint8_t>(i % 4 == 3 ? 0 : (i % 4 == 2 ? rng.next() % 4 : rng.next() % 256));
    Bytes packed(size * 4 + 64);
    CompressHuff huff;
    // The buffer is shrunk to the length Compress returns, so Expand sees only the packed bytes.
    packed.resize(static_cast<size_t>(huff.Compress(raw, packed)));
    packets.push_back(std::move(packed));
  }
  CompressHuff huff;
  // One coder and one output buffer, ten times the raw size, are reused for every expansion.
  Bytes out(size * 10);
  size_t i = 0;
  for (auto _ : state) {
    const Bytes& p = packets[i++ % packets.size()];
    benchmark::DoNotOptimize(huff.Expand(p, out));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

struct LibraryFixture {
  std::filesystem::path dir;
  std::vector<std::string> names;
  // Builds a library of 10,000 members of 64 bytes each, every member filled with the low byte of
  // its index, plus one loose file. Both go in a directory named with the process id.
  LibraryFixture() {
    dir = std::filesystem::temp_directory_path() /
          ("vorantis_util_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<slb_writer::Member> members;
    for (int i = 0; i < 10000; ++i) {
      // 7919 shares no factor with 100000, so i * 7919 % 100000 is distinct for each i below
      // 100000. All names are therefore unique, but out of index order: i = 13 gives 102947 %
      // 100000, so Member2947.dat.
      std::string name = "Member" + std::to_string(i * 7919 % 100000) + ".dat";
      members.push_back({name, Bytes(64, static_cast<uint8_t>(i))});
      // Asked for in another case than stored, as callers do.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Only the lookup copy is upper-cased, as MEMBER2947.DAT; the member itself was pushed
      // earlier with the mixed-case name.
      names.push_back(name);
    }
    slb_writer::writeLibrary((dir / "big.slb").string(), members);
    platform::writeFileAtomic((dir / "loose.dat").string(), Bytes(64, 1));
  }
  // Removes the whole directory when the function-local static is destroyed at exit.
  ~LibraryFixture() { std::filesystem::remove_all(dir); }
};

LibraryFixture& library() {
  // Created on first use by either fopen benchmark. fopenLooseFile calls this too, so loose.dat
  // exists even when that benchmark runs alone.
  static LibraryFixture fixture;
  return fixture;
}

void fopenInLibrary(benchmark::State& state) {
  LibraryFixture& lib = library();
  // The library system is initialised and the library logged on each benchmark run, then shut down
  // afterwards, so setup and teardown stay outside the timed loop.
  SLAPI::Init(20, 1);
  if (SLAPI::LogLib((lib.dir / "big.slb").string()) < 0) state.SkipWithError("cannot log");
  size_t i = 0;
  for (auto _ : state) {
    int32_t size = 0;
    // Steps 7 names per iteration, starting at index 7. Because 7 and 10000 are coprime, every
    // name is visited once before any repeats.
    SLAPI::SlFilePtr f = SLAPI::FOPEN(lib.names[(i += 7) % lib.names.size()], &size);
    if (!f) state.SkipWithError("not found");
    SLAPI::FCLOSE(f);
  }
  SLAPI::Shutdown();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The reference: opening one loose file by its exact path.
void fopenLooseFile(benchmark::State& state) {
  const std::string path = (library().dir / "loose.dat").string();
  for (auto _ : state) {
    platform::File f = platform::File::open(path, "rb");
    if (!f) state.SkipWithError("not found");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Any codec value other than the first three is labelled 5_arith.
const char* codecName(int32_t codec) {
  switch (codec) {
    case kCodecImplode:
      return "2_explode";
    case kCodecHuff:
      return "3_huffman";
    case kCodecRle:
      return "4_rle";
    default:
      return "5_arith";
  }
}

void registerAll() {
  for (const Corpus& c : corpora()) {
    // For each corpus, registers every codec value from kCodecImplode through kCodecArith, passing
    // the corpus bytes by pointer.
    for (int32_t codec = kCodecImplode; codec <= kCodecArith; ++codec)
      benchmark::RegisterBenchmark(
          (std::string("decode/") + c.name + "/" + codecName(codec)).c_str(), decodeCodec, &c.data,
          codec)
          ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("decode/") + c.name + "/zlib_inflate").c_str(),
                                 decodeInflate, &c.data)
        ->Unit(benchmark::kMillisecond);
  }
  // RangeMultiplier 2 over 64..512 runs packet sizes 64, 128, 256 and 512.
  benchmark::RegisterBenchmark("huff_packet_expand", expandPackets)
      ->RangeMultiplier(2)
      ->Range(64, 512);
  benchmark::RegisterBenchmark("fopen/library", fopenInLibrary);
  benchmark::RegisterBenchmark("fopen/loose", fopenLooseFile);
}

}  // namespace

int main(int argc, char** argv) {
  // Every benchmark is registered before RunSpecifiedBenchmarks, which runs those matching the
  // flags that Initialize parses.
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
