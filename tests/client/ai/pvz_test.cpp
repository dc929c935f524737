/*
 * Covers the visibility tables. PvzTable is checked as it reads a packed zone file from memory and
 * decodes rows on demand, including zones stored against a reference zone. It is also checked on
 * eviction, on corrupt fields, on foreign headers and on the work file it writes. Pvs is checked
 * on finding the camera's zone and level over a fake ground, on building and parsing the altitude
 * table, and on building rows and counting shots. ShotHeights is checked on keeping heights apart
 * by a separation. PvsTest makes a temporary directory the working directory, because the code
 * writes .PVW and .ALT files there, and it resets Pvs and Pvz state around each test.
 */
#include "client/ai/pvz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "client/ai/ai_ground.h"
#include "client/ai/pvs.h"
#include "client/core/shutdown.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "platform/os/system.h"
#include "tests/support/temp_dir.h"
#include "tools/pvztool/pvz_writer.h"

namespace {

using pvz_writer::PatternZone;
using pvz_writer::Zone;

// Bytes per row in every table here; a PvzTable built for a different size refuses the file.
constexpr uint32_t kBytes = 16;

// Zone rows are stored back to back, kBytes each, so row r is the slice from r * kBytes.
std::vector<uint8_t> Row(const Zone& z, uint32_t row) {
  return {z.bits.begin() + row * kBytes, z.bits.begin() + (row + 1) * kBytes};
}
// A missing row becomes an empty vector, which never equals a real row.
std::vector<uint8_t> Got(const uint8_t* p) { return p ? std::vector<uint8_t>(p, p + kBytes) : std::vector<uint8_t>{}; }

// Both helpers use little-endian 32-bit words, the layout the packed and work files are patched
// in.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
// The arrays follow a 16-byte header, each 4096 bytes long: 1024 zones of 4 bytes, which is why
// zone 1024 is outside the table.
constexpr size_t kRowsAt = 16, kOffsetsAt = 16 + 4096, kRefsAt = 16 + 8192;

class PvzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetShutdownGame();
    zones = pvz_writer::EmptyZones();
    // Zones 34 and 35 are stored against zone 33, and zone 35 has the same row count as 33.
    zones[33] = PatternZone(3, kBytes, 1);
    zones[34] = PatternZone(4, kBytes, 2);
    zones[34].reference = 33;
    zones[35] = PatternZone(3, kBytes, 5);
    zones[35].reference = 33;
  }
  PvzTable::Open open(PvzTable& t, std::vector<uint8_t> bytes) {
    return t.OpenPvz(MemoryPvzSource(std::move(bytes)));
  }
  std::vector<Zone> zones;
};

TEST_F(PvzTest, LookupsDecodeOnceAndUndoTheReference) {
  PvzTable t(kBytes);
  ASSERT_EQ(open(t, pvz_writer::Pvz(kBytes, zones)), PvzTable::Open::kOk);
  // Two rows of zone 33 cost a single decode, because the decoded rows are kept.
  EXPECT_EQ(Got(t.Lookup(33, 0)), Row(zones[33], 0));
  EXPECT_EQ(Got(t.Lookup(33, 2)), Row(zones[33], 2));
  EXPECT_EQ(t.Decodes(), 1);
  // The first reference decode fills the reference buffer; a second zone
  // of the same reference costs one decode.
  EXPECT_EQ(Got(t.Lookup(34, 3)), Row(zones[34], 3));
  EXPECT_EQ(t.Decodes(), 3);
  EXPECT_EQ(Got(t.Lookup(35, 1)), Row(zones[35], 1));
  EXPECT_EQ(t.Decodes(), 4);
  std::vector<uint8_t> merged = Row(zones[34], 0);
  for (uint32_t i = 0; i < kBytes; ++i) merged[i] |= zones[34].bits[kBytes + i] | zones[34].bits[2 * kBytes + i];
  // Several row numbers return the OR of those rows; this lookup counts one more decode, bringing
  // the total to 5.
  EXPECT_EQ(Got(t.Lookup(34, 0, 1, 2)), merged);
  EXPECT_EQ(t.Decodes(), 5);
  // No row: rows 0, past the zone's rows, outside the table.
  for (auto [zone, row] : {std::pair{40, 0}, {33, 3}, {-1, 0}, {1024, 0}, {33, -1}})
    EXPECT_EQ(t.Lookup(zone, row), nullptr) << zone << " " << row;
}

TEST_F(PvzTest, TheThirtyThirdZoneEvictsTheFirstLoaded) {
  std::vector<Zone> many = pvz_writer::EmptyZones();
  for (int z = 0; z <= 32; ++z) many[z] = PatternZone(1, kBytes, z);
  PvzTable t(kBytes);
  ASSERT_EQ(open(t, pvz_writer::Pvz(kBytes, many)), PvzTable::Open::kOk);
  for (int z = 0; z < 32; ++z) ASSERT_NE(t.Lookup(z, 0), nullptr);
  // Using zone 0 again does not move it in the load order. Zone 32 therefore evicts zone 0, and
  // reloading zone 0 then evicts zone 1, the next oldest.
  ASSERT_NE(t.Lookup(0, 0), nullptr);  // used last, still loaded first
  EXPECT_EQ(t.Loads(), 32);
  EXPECT_EQ(Got(t.Lookup(32, 0)), Row(many[32], 0));
  EXPECT_FALSE(t.Loaded(0));
  EXPECT_TRUE(t.Loaded(1));
  EXPECT_EQ(Got(t.Lookup(0, 0)), Row(many[0], 0));  // loaded again on demand
  EXPECT_FALSE(t.Loaded(1));
}

TEST_F(PvzTest, CorruptFieldsAnswerNoRowWithoutAFault) {
  const std::vector<uint8_t> good = pvz_writer::Pvz(kBytes, zones);
  // Zone 33's offset is read from the good file so the cases below can spoil the stored-size word
  // at the start of its data.
  const uint32_t offset33 = GetU32(good, kOffsetsAt + 4 * 33);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    int32_t zone;
  } cases[] = {
      {"rows above the maximum", [](auto& b) { PutU32(b, kRowsAt + 4 * 33, 9); }, 33},
      {"offset past the end", [](auto& b) { PutU32(b, kOffsetsAt + 4 * 33, 0x7FFFFFF0); }, 33},
      {"stored size past the end", [&](auto& b) { PutU32(b, offset33, 0xFFFFFFF0); }, 33},
      {"stored size zero", [&](auto& b) { PutU32(b, offset33, 0); }, 33},
      {"data cut short", [&](auto& b) { PutU32(b, offset33, 2); }, 33},
      {"reference to itself", [](auto& b) { PutU32(b, kRefsAt + 4 * 34, 35); }, 34},
      {"reference outside the table", [](auto& b) { PutU32(b, kRefsAt + 4 * 34, 5000); }, 34},
      {"reference with a reference", [](auto& b) { PutU32(b, kRefsAt + 4 * 33, 36); }, 34},
      {"reference without rows", [](auto& b) { PutU32(b, kRefsAt + 4 * 34, 41); }, 34},
      {"rows beyond the stored data", [](auto& b) { PutU32(b, kRowsAt + 4 * 35, 4); }, 35},
  };
  // Each case spoils a fresh copy. Opening still succeeds because the damage lies in per-zone
  // fields; it shows only at lookup. The second lookup checks that the refusal repeats.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    PvzTable t(kBytes);
    ASSERT_EQ(open(t, bytes), PvzTable::Open::kOk) << c.what;
    EXPECT_EQ(t.Lookup(c.zone, 0), nullptr) << c.what;
    EXPECT_EQ(t.Lookup(c.zone, 0), nullptr) << c.what;
  }
}

TEST_F(PvzTest, HeadersOfAnotherTableAreRefused) {
  const std::vector<uint8_t> good = pvz_writer::Pvz(kBytes, zones);
  PvzTable other(kBytes + 1);
  // A table built for 17-byte rows calls the 16-byte file a mismatch, as it does when either
  // header word at 0 or 4 is changed.
  EXPECT_EQ(open(other, good), PvzTable::Open::kMismatch);
  for (size_t field : {0, 4}) {
    std::vector<uint8_t> b = good;
    PutU32(b, field, 100);
    PvzTable t(kBytes);
    EXPECT_EQ(open(t, b), PvzTable::Open::kMismatch) << field;
  }
  PvzTable shortHeader(kBytes);
  // Ten bytes cannot hold the header, which gives a mismatch. A hundred bytes hold the header but
  // cut the arrays, and a huge value in the word at 12 is refused; both of these give kBad
  // instead.
  EXPECT_EQ(open(shortHeader, {good.begin(), good.begin() + 10}), PvzTable::Open::kMismatch);
  PvzTable shortArrays(kBytes);
  EXPECT_EQ(open(shortArrays, {good.begin(), good.begin() + 100}), PvzTable::Open::kBad);
  std::vector<uint8_t> huge = good;
  PutU32(huge, 12, 0x10000000);
  PvzTable hugeRows(kBytes);
  EXPECT_EQ(open(hugeRows, huge), PvzTable::Open::kBad);
}

TEST_F(PvzTest, ExtraRowsOutsideTheZoneStopTheGame) {
  // Turns a process exit into a ProcessExit exception. Asking for row 3 of a three-row zone as an
  // extra row stops the game, whereas a primary row out of range only returns nullptr.
  // resetShutdownGame clears the stopped state between the checks.
  platform::ScopedExitThrows exits;
  PvzTable packed(kBytes);
  ASSERT_EQ(open(packed, pvz_writer::Pvz(kBytes, zones)), PvzTable::Open::kOk);
  EXPECT_THROW(packed.Lookup(33, 0, 3), platform::ProcessExit);
  resetShutdownGame();
  PvzTable raw(kBytes);
  // Rows set directly, with no file: two rows, so extra row 1 is served and extra row 2 exits.
  raw.SetRows(7, 2);
  EXPECT_NE(raw.Lookup(7, 0, 1), nullptr);
  EXPECT_THROW(raw.Lookup(7, 0, 1, 2), platform::ProcessExit);
  resetShutdownGame();
}

TEST_F(PvzTest, WorkFileRoundTripAndChecks) {
  test_support::TempDir dir;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  PvzTable t(kBytes);
  EXPECT_EQ(t.NextPending(), 0);
  t.SetCityName("town");
  t.SetRows(0, 3);
  t.BuildRow(0, 2)[1] = 0x5A;
  // Marking zone 0 built writes town.PVW in the working directory and moves NextPending from 0 to
  // 1. The directory is restored before the ASSERT so that a failure cannot leave it changed.
  t.MarkBuilt(0);
  EXPECT_EQ(t.NextPending(), 1);
  const auto bytes = platform::readWholeFile("town.PVW");
  std::filesystem::current_path(old);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, t.WorkFileBytes());

  PvzTable back(kBytes);
  ASSERT_TRUE(back.ReadWorkFile(*bytes));
  EXPECT_EQ(back.NextPending(), 1);
  ASSERT_NE(back.Lookup(0, 2), nullptr);
  EXPECT_EQ(back.Lookup(0, 2)[1], 0x5A);

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {{"zone count", 0, 1023}, {"row size", 4, kBytes + 1}, {"rows past the end", 8 + 4 * 5, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = *bytes;
    PutU32(b, c.at, c.value);
    if (c.at == 8 + 4 * 5) PutU32(b, 8 + 4096 + 4 * 5, 0);  // zone 5 built
    PvzTable r(kBytes);
    EXPECT_FALSE(r.ReadWorkFile(b)) << c.what;
    EXPECT_FALSE(r.HasTable()) << c.what;
  }
  PvzTable cut(kBytes);
  // A file one byte short is refused.
  EXPECT_FALSE(cut.ReadWorkFile({bytes->data(), bytes->size() - 1}));
}

// A ground of the same spans everywhere, or none.
class FlatGround : public AiGround {
 public:
  std::vector<int32_t> spans;  // (top, bottom) pairs
  std::function<void(int32_t x, int32_t z, std::vector<int32_t>&)> at;
  int32_t SurfacesAt(int32_t* out, int32_t x, int32_t z) override {
    std::vector<int32_t> s = spans;
    if (at) at(x, z, s);
    std::copy(s.begin(), s.end(), out);
    return static_cast<int32_t>(s.size() / 2);
  }
  int32_t HeightAt(int32_t, int32_t) override { return spans.size() >= 2 ? spans[1] : 0; }
  int32_t Probe(int32_t, int32_t, int32_t, int32_t* h, bool* found) override {
    *h = 0;
    *found = true;
    return 1;
  }
  bool TraceSegment(const WorldPoint&, const WorldPoint&) override { return false; }
  bool WorldAccepts(int32_t, int32_t, int32_t) override { return true; }
};

// Keeps the last row pointer and the call count so the tests can see what Pvs handed to the mesh;
// its bitset size matches kBytes.
class RecordingMesh : public ZonedMesh {
 public:
  int32_t PolyBitsetSize() const override { return kBytes; }
  void SetVisZone(const uint8_t* row) override {
    last = row;
    ++calls;
  }
  const uint8_t* last = nullptr;
  int calls = 0;
};

// The top of the first span, used as the open sky above the ground.
constexpr int32_t kSky = -999999;

class PvsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old = std::filesystem::current_path();
    // LoadAlt, LoadForCity and BuildEntry write their files into this directory.
    std::filesystem::current_path(dir.path());
    SetAiGround(&ground);
    Pvs::Reset();
    Pvz::Free();
  }
  void TearDown() override {
    SetAiGround(nullptr);
    Pvs::Reset();
    Pvz::Free();
    std::filesystem::current_path(old);
  }
  test_support::TempDir dir;
  std::filesystem::path old;
  FlatGround ground;
  RecordingMesh mesh;
};

TEST_F(PvsTest, CameraZoneAndRows) {
  // A deck at -3000 over the ground at 0; zone 528 (the centre) has two
  // levels, the second enclosing the space under the deck.
  ground.spans = {kSky, -3000, -2900, 0};
  AltTable& alt = Pvs::Alt();
  alt.entries = {{-9000, -8000}, {-3300, 400}};
  alt.count[528] = 2;
  alt.first[528] = 0;
  struct Case {
    int32_t x, y, z, status;
  } cases[] = {
      {200000, 0, 0, -2}, {0, 0, -95000, -2},  // outside the columns; row 0 of zones is never used
      {0, -3100, 0, 0},   {0, -100, 0, 4},    {0, -1500, 0, -1},
      {0, -7000, 0, 1},   {0, -7001, 0, 2},   {0, -3341, 0, 1},   {0, -3340, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t zone = -5;
    EXPECT_EQ(Pvs::CameraStatus(c.x, c.y, c.z, &zone), c.status) << c.x << "," << c.y << "," << c.z;
    if (c.status != -2) {
      EXPECT_EQ(zone, 528);
    }
  }
  alt.entries = {{-9000, -8000}};
  alt.count[528] = 1;
  int32_t zone = 0;
  // With the second level removed, a camera at -100 gives -3; with no spans at all it gives -4.
  EXPECT_EQ(Pvs::CameraStatus(0, -100, 0, &zone), -3);
  ground.spans.clear();
  EXPECT_EQ(Pvs::CameraStatus(0, 0, 0, &zone), -4);
}

TEST_F(PvsTest, TheCameraRowReachesTheMesh) {
  ground.spans = {kSky, 0};
  Pvz::LoadForCity("nocity", &mesh);
  PvzTable* table = Pvz::Table();
  ASSERT_NE(table, nullptr);
  table->SetRows(528, 3);
  // Row r holds only bit r, so last[0] shows which rows were merged: 1, then 3 (rows 0 and 1),
  // then 7 (all three).
  for (int32_t r = 0; r < 3; ++r) table->BuildRow(528, r)[0] = uint8_t(1u << r);
  table->MarkBuilt(528);
  Pvs::UpdateForCamera(0, -100, 0);  // on the ground: row 0
  ASSERT_NE(mesh.last, nullptr);
  EXPECT_EQ(mesh.last[0], 1);
  Pvs::UpdateForCamera(0, -1000, 0);  // jumping: rows 0 and 1
  EXPECT_EQ(mesh.last[0], 3);
  Pvs::UpdateForCamera(0, -5000, 0);  // flying: rows 0, 1 and 2
  EXPECT_EQ(mesh.last[0], 7);
  const int calls = mesh.calls;
  // The same zone and row set skips SetVisZone, and ResetCamera forces the next update through. A
  // camera under the ground hands the mesh nullptr.
  Pvs::UpdateForCamera(0, -5100, 0);  // same zone and rows: nothing to do
  EXPECT_EQ(mesh.calls, calls);
  Pvs::ResetCamera();
  Pvs::UpdateForCamera(0, -5100, 0);
  EXPECT_EQ(mesh.calls, calls + 1);
  Pvs::UpdateForCamera(0, 1000, 0);  // under the ground: everything
  EXPECT_EQ(mesh.last, nullptr);
}

TEST_F(PvsTest, LevelsMergeWhenTheyOverlapOrTouch) {
  // Free spans under a deck: one whose widened range ends at 400, one that
  // starts (after widening) at 401 or 402.
  for (auto [secondTop, levels] : {std::pair{801, 1}, {802, 2}}) {
    ground.spans = {kSky, -3000};
    // Each span is widened by 400, so -1000..0 becomes -1400..400. A second span starting at 801
    // becomes 401, which touches 400 and merges into one level. Starting at 802 it becomes 402,
    // which leaves a gap and makes two levels. The top level ends at 2000 + 400 = 2400.
    ground.at = [secondTop = secondTop](int32_t x, int32_t, std::vector<int32_t>& s) {
      if (x < 3000)
        s.insert(s.end(), {-1000, 0});
      else
        s.insert(s.end(), {secondTop, 2000});
    };
    AltTable table;
    // The arguments (16, 16) land on zone 528 and (17, 16) below lands on 529.
    Pvs::BuildAltZone(table, 16, 16);
    EXPECT_EQ(table.count[528], uint32_t(levels)) << secondTop;
    ASSERT_FALSE(table.entries.empty());
    EXPECT_EQ(table.entries.front().low, -1400);
    EXPECT_EQ(table.entries.back().high, 2400);
  }
}

TEST_F(PvsTest, AltFileIsBuiltWrittenAndCheckedOnLoad) {
  ground.spans = {kSky, -3000, -1000, 0};
  // With no city.ALT present, the table is built (one level per zone, 1024 entries) and written
  // out byte for byte.
  Pvs::LoadAlt("city");
  EXPECT_EQ(Pvs::Alt().entries.size(), 1024u);
  EXPECT_EQ(Pvs::Alt().Levels(1023).size(), 1u);
  auto bytes = platform::readWholeFile("city.ALT");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, Pvs::Alt().Bytes());

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {{"entry count", 8192, 1025}, {"levels past the entries", 8 * 1023, 2},
               {"first past the entries", 8 * 1023 + 4, 1024}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = *bytes;
    PutU32(b, c.at, c.value);
    AltTable t;
    const char* fault = nullptr;
    EXPECT_FALSE(t.Parse(b, &fault)) << c.what;
    EXPECT_TRUE(t.entries.empty()) << c.what;
  }
  AltTable cut;
  EXPECT_FALSE(cut.Parse({bytes->data(), 8195}));
}

TEST_F(PvsTest, ZonesGetThreeRowsAndOneMorePerLevel) {
  ground.spans = {kSky, 0};
  Pvz::LoadForCity("city", &mesh);
  Pvs::ClearShotCounts();
  Pvs::BuildEntry(16, 16);
  // Flat ground gives 3 rows and 81 shots, one per block of the 9 x 9. NextPending stays 0 because
  // zone 0 is never built.
  EXPECT_EQ(Pvz::Table()->Rows(528), 3);
  // Flat ground: one ground shot per block of the 9 x 9.
  EXPECT_EQ(Pvs::ShotCount(0), 81);
  EXPECT_EQ(Pvz::Table()->NextPending(), 0);

  // Two levels, and a lower floor in the second: one shot per block for it.
  ground.spans = {kSky, -3000, -2900, 0};
  AltTable& alt = Pvs::Alt();
  alt.entries = {{-9000, -8000}, {-3300, 400}};
  alt.count[529] = 2;
  alt.first[529] = 0;
  Pvs::ClearShotCounts();
  Pvs::BuildEntry(17, 16);
  // Two levels give 3 + 2 = 5 rows; the lower floor's 81 shots are counted for row 4, and row 3
  // gets none.
  EXPECT_EQ(Pvz::Table()->Rows(529), 5);
  EXPECT_EQ(Pvs::ShotCount(4), 81);
  EXPECT_EQ(Pvs::ShotCount(3), 0);
  EXPECT_TRUE(std::filesystem::exists("city.PVW"));
}

TEST_F(PvsTest, HeightsWithinTheSeparationShareAShot) {
  // Top surfaces differ by 100 inside a block: one shot per block; 2500
  // apart: two.
  for (auto [step, perBlock] : {std::pair{100, 1}, {2500, 2}}) {
    ground.spans = {kSky, 0};
    ground.at = [step = step](int32_t x, int32_t, std::vector<int32_t>& s) {
      // 64-unit grid columns alternate in height.
      const int32_t column = static_cast<int32_t>((int64_t{x} * 256 / 384) / 64);
      // Grid columns alternate between height 0 and -step; a difference of 100 lies within the
      // separation and shares one shot, while 2500 needs two.
      s[1] = (column % 2 == 0) ? 0 : -step;
    };
    Pvz::LoadForCity("city", &mesh);
    Pvs::ClearShotCounts();
    Pvs::BuildEntry(16, 16);
    EXPECT_EQ(Pvs::ShotCount(0), 81 * perBlock) << step;
  }
}

TEST_F(PvsTest, TheCityTableIsReadThroughTheResourceManager) {
  platform::writeFileAtomic("town.PVZ", pvz_writer::Pvz(kBytes, [] {
                              auto zones = pvz_writer::EmptyZones();
                              zones[528] = PatternZone(3, kBytes, 4);
                              return zones;
                            }()));
  ASSERT_TRUE(SLAPI::Init(2, 2));
  ASSERT_GE(SLAPI::LogDirectory(dir.str()), 0);
  // The .PVZ file is found through the resource manager in the logged directory; a mesh whose
  // bitset is one byte wider stops the game.
  Pvz::LoadForCity("town", &mesh);
  ASSERT_NE(Pvz::Table(), nullptr);
  EXPECT_EQ(Got(Pvz::Table()->Lookup(528, 2)), Row(PatternZone(3, kBytes, 4), 2));
  // A table made for another mesh stops the game.
  class WiderMesh : public RecordingMesh {
   public:
    int32_t PolyBitsetSize() const override { return kBytes + 1; }
  } wider;
  platform::ScopedExitThrows exits;
  resetShutdownGame();
  EXPECT_THROW(Pvz::LoadForCity("town", &wider), platform::ProcessExit);
  resetShutdownGame();
  SLAPI::Shutdown();
}

TEST(ShotHeightsTest, KeysAndSeparation) {
  ShotHeights s;
  // At the same key, 2999 lies within 2000 of 1000 and is refused, while exactly 3000 is accepted.
  // Key 1 is separate, so the count is 3.
  EXPECT_TRUE(s.TryAdd(0, 1000, 2000));
  EXPECT_FALSE(s.TryAdd(0, 2999, 2000));
  EXPECT_TRUE(s.TryAdd(0, 3000, 2000));
  EXPECT_TRUE(s.TryAdd(1, 1000, 2000));
  EXPECT_EQ(s.Count(), 3);
}

}  // namespace
