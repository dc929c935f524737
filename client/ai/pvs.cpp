/*
 * Keeps a table of altitude levels for each of 32×32 zones, loaded from a ".ALT" file or built
 * from the ground surfaces. It uses that table in two places. CameraStatus sorts a camera position
 * into a zone and a status, and UpdateForCamera picks the matching visibility row for the zoned
 * mesh. BuildEntry fills those rows by taking shots through the installed renderer from sampled
 * eye points. Everything shares gPvs: the level table, the renderer, the last zone and status, and
 * per-row shot counts. LoadAlt has to run before the levels mean anything.
 */
#include "client/ai/pvs.h"

#include <cstdlib>
#include <string>

#include "client/ai/ai_ground.h"
#include "client/ai/pvz.h"
#include "client/core/game_message.h"
#include "client/util/debug_log.h"
#include "client/util/interval_list.h"
#include "client/util/random.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"

namespace {

// Grid units along one zone side. Column c covers grid x from (c-16)*4096 to (c-15)*4096, and rows
// work the same way on z.
constexpr int32_t kZoneSide = 4096;

// Little-endian: byte 0 is the lowest. PutU32 writes the same order, so Bytes output parses back.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The fallback renderer, so gPvs.renderer is never null.
class NoShots final : public PvsShotRenderer {
 public:
  void Shot(const WorldPoint&, int32_t, int32_t, uint8_t*, uint32_t) override {}
};
NoShots gNoShots;

struct PvsState {
  AltTable alt;
  PvsShotRenderer* renderer = &gNoShots;
  int32_t lastZone = -1;
  // No CameraStatus result equals -100, so the first UpdateForCamera always sets the mesh.
  int32_t lastStatus = -100;
  int32_t shots[64] = {};
};
PvsState gPvs;

// Grid units back to world units, truncating toward zero.
int32_t ToWorld(int32_t grid) {
  return static_cast<int32_t>(int64_t{Pvs::kBuildScale} * grid / 256);
}

// The result is clamped to -1..32, and CameraStatus refuses anything outside its accepted range
// with -2.
int32_t GridZone(int32_t world) {
  const int64_t grid = (int64_t{Pvs::kCameraScale} * world) >> 8;
  const int64_t zone = (grid + 0x10000) / kZoneSide;
  return zone < -1 ? -1 : zone > 32 ? 32 : static_cast<int32_t>(zone);
}

}  // namespace

// Refuses a height closer than separation to one already kept under the same key. For example,
// with 1000 kept and a separation of 2000, 2500 is refused (difference 1500) while 3000 is kept
// (2000 is not < 2000). Different keys never block each other.
bool ShotHeights::TryAdd(int32_t key, int32_t height, int32_t separation) {
  for (const ShotHeightNode* n = list_.head(); n; n = PooledList<ShotHeightNode>::after(n))
    if (n->key == key && std::llabs(int64_t{height} - n->height) < separation) return false;
  ShotHeightNode* n = list_.NewNode();
  n->key = key;
  n->height = height;
  return true;
}

// Gives an empty span for a zone outside 0..1023 or for levels that run past entries. The sum is
// taken in 64 bits so it cannot wrap.
std::span<const AltLevel> AltTable::Levels(int32_t zone) const {
  if (zone < 0 || zone >= 1024) return {};
  const uint64_t end = uint64_t{first[zone]} + count[zone];
  if (end > entries.size()) return {};
  return std::span<const AltLevel>(entries).subspan(first[zone], count[zone]);
}

// Layout: 1024 (count, first) pairs fill bytes 0..8191, the entry count sits at 8192, and each
// entry then takes 8 bytes. That is why 8196 is the header size.
std::vector<uint8_t> AltTable::Bytes() const {
  std::vector<uint8_t> out;
  out.reserve(8196 + 8 * entries.size());
  for (int32_t z = 0; z < 1024; ++z) {
    PutU32(out, count[z]);
    PutU32(out, first[z]);
  }
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const AltLevel& e : entries) {
    PutU32(out, static_cast<uint32_t>(e.low));
    PutU32(out, static_cast<uint32_t>(e.high));
  }
  return out;
}

// Every zone is checked against the entry count before entries are filled, so every span Levels
// returns lies inside entries. Any refusal empties the whole table.
bool AltTable::Parse(std::span<const uint8_t> bytes, const char** fault) {
  auto refuse = [&](const char* text) {
    if (fault) *fault = text;
    *this = AltTable{};
    return false;
  };
  if (bytes.size() < 8196) return refuse("table cut short");
  const uint64_t e = U32(bytes.data() + 8192);
  if (8196 + 8 * e > bytes.size()) return refuse("entry count exceeds the file");
  for (int32_t z = 0; z < 1024; ++z) {
    count[z] = U32(bytes.data() + 8 * z);
    first[z] = U32(bytes.data() + 8 * z + 4);
    if (uint64_t{count[z]} + first[z] > e) return refuse("a zone's levels run past the entries");
  }
  entries.resize(e);
  const uint8_t* p = bytes.data() + 8196;
  for (uint64_t i = 0; i < e; ++i) {
    entries[i].low = static_cast<int32_t>(U32(p + 8 * i));
    entries[i].high = static_cast<int32_t>(U32(p + 8 * i + 4));
  }
  return true;
}

namespace Pvs {

AltTable& Alt() { return gPvs.alt; }

// The zone is set before the surfaces are checked, so -3 and -4 still report it. A surface value
// within about 340 of y picks the result: the first span gives 0, a later one gives 3 plus the
// index of the level holding y, or -3 when no level holds it. With no surface that close, y >= top
// gives -1; otherwise top 10000 with y 5000 gives 2 (difference over 4000), and y 8000 gives 1.
int32_t CameraStatus(int32_t x, int32_t y, int32_t z, int32_t* zone) {
  *zone = -1;
  const int32_t zx = GridZone(x), zz = GridZone(z);
  if (zx < 0 || zx > 31 || zz < 1 || zz > 31) return -2;
  *zone = zz * 32 + zx;
  int32_t spans[2 * kMaxGroundSpans];
  const int32_t n = CurrentAiGround().SurfacesAt(spans, x, z);
  if (n <= 0) return -4;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t d = int64_t{spans[2 * i + 1]} - y;
    if (d < -340 || d >= 341) continue;
    if (i == 0) return 0;
    const std::span<const AltLevel> levels = gPvs.alt.Levels(*zone);
    for (size_t k = 0; k < levels.size(); ++k)
      if (levels[k].low <= y && y <= levels[k].high) return 3 + static_cast<int32_t>(k);
    return -3;
  }
  const int32_t top = spans[1];
  if (y >= top) return -1;
  return int64_t{top} - y > 4000 ? 2 : 1;
}

// Statuses 1 and 2 pass several rows to Lookup, and statuses of 3 or more select row 3+k, the rows
// BuildEntry fills for level k. A negative status sets a null row.
void UpdateForCamera(int32_t x, int32_t y, int32_t z) {
  ZonedMesh* mesh = Pvz::Mesh();
  PvzTable* table = Pvz::Table();
  if (!mesh) return;
  int32_t zone = -1;
  const int32_t status = CameraStatus(x, y, z, &zone);
  if (zone == gPvs.lastZone && status == gPvs.lastStatus) return;
  gPvs.lastZone = zone;
  gPvs.lastStatus = status;
  const uint8_t* row = nullptr;
  if (table && status >= 0) {
    switch (status) {
      case 0: row = table->Lookup(zone, 0); break;
      case 1: row = table->Lookup(zone, 0, 1); break;
      case 2: row = table->Lookup(zone, 0, 1, 2); break;
      default: row = table->Lookup(zone, status); break;
    }
  }
  mesh->SetVisZone(row);
}

void ResetCamera() {
  gPvs.lastZone = -1;
  gPvs.lastStatus = -100;
}

// Samples every 64 grid units across the zone, edges included, and widens each non-sky span by 400
// on both sides. The zone's levels are appended to entries, so first is the entry count before
// this call. Once kBuildCapacity is reached, later zones get no levels.
void BuildAltZone(AltTable& table, int32_t column, int32_t row) {
  const int32_t zone = row * 32 + column;
  IntervalList ranges;
  AiGround& ground = CurrentAiGround();
  int32_t spans[2 * kMaxGroundSpans];
  for (int32_t gx = (column - 16) * kZoneSide; gx <= (column - 15) * kZoneSide; gx += 64) {
    for (int32_t gz = (row - 16) * kZoneSide; gz <= (row - 15) * kZoneSide; gz += 64) {
      const int32_t n = ground.SurfacesAt(spans, ToWorld(gx), ToWorld(gz));
      // The first span is the open sky down to the top surface.
      for (int32_t i = 1; i < n; ++i) ranges.Insert(spans[2 * i] - 400, spans[2 * i + 1] + 400);
    }
  }
  table.first[zone] = static_cast<uint32_t>(table.entries.size());
  table.count[zone] = 0;
  const int32_t number = ranges.ranges().count();
  if (number == 0) return;
  DebugPrint("Hash: %d has %d entries\n", zone, number);
  int32_t index = 0;
  for (const IntervalNode* r = ranges.ranges().head(); r; r = PooledList<IntervalNode>::after(r)) {
    if (static_cast<int32_t>(table.entries.size()) >= AltTable::kBuildCapacity) {
      DebugPrint("Level table full at %d entries; zone %d keeps %d levels.\n",
                 AltTable::kBuildCapacity, zone, index);
      break;
    }
    DebugPrint("Entry: %d (%d to %d)\n", index, r->low, r->high);
    table.entries.push_back({r->low, r->high});
    ++table.count[zone];
    ++index;
  }
}

// Builds all 1024 zones when the file is missing or refused, then writes the result so the next
// load can parse it.
void LoadAlt(std::string_view cityName) {
  const std::string name = std::string(cityName) + ".ALT";
  int32_t size = 0;
  if (std::unique_ptr<uint8_t[]> bytes = SLAPI::FLOAD(name, &size); bytes && size >= 0) {
    const char* fault = "";
    if (gPvs.alt.Parse({bytes.get(), static_cast<size_t>(size)}, &fault)) return;
    DebugPrint("%s refused: %s; building it again.\n", name.c_str(), fault);
  }
  gPvs.alt = AltTable{};
  gPvs.alt.entries.reserve(AltTable::kBuildCapacity);
  for (int32_t c = 0; c < 32; ++c)
    for (int32_t r = 0; r < 32; ++r) BuildAltZone(gPvs.alt, c, r);
  DebugPrint("ecount: %d", static_cast<int32_t>(gPvs.alt.entries.size()));
  if (!platform::writeFileAtomic(name, gPvs.alt.Bytes())) DebugPrint("Cannot write %s.\n", name.c_str());
}

namespace {

struct ZoneBuild {
  PvzTable* table;
  int32_t zone;
};

// The count rises even when BuildRow gives no bits. Each of three pitches gets 8 shots 512 apart
// from a random start, masked to 0..4095: a start of 100 gives 100, 612 and so on up to 3684.
void TakeShot(const ZoneBuild& b, int32_t row, int32_t x, int32_t y, int32_t z) {
  DebugPrint("Hash: %d Offset: %d camera; %d,%d,%d\n", b.zone, row, x, y, z);
  if (row >= 0 && row < 64) ++gPvs.shots[row];
  uint8_t* bits = b.table->BuildRow(b.zone, row);
  if (!bits) return;
  const WorldPoint eye{x, y - 640, z};
  static constexpr int32_t kPitches[3] = {0, 682, 3414};
  for (int32_t pitch : kPitches) {
    const int32_t start = randomNext() & 0xFFF;
    for (int32_t k = 0; k < 8; ++k)
      gPvs.renderer->Shot(eye, pitch, (start + 512 * k) & 0xFFF, bits, b.table->BytesPerRow());
  }
}

}  // namespace

// Row 0 holds ground-top shots, row 1 jump shots, row 2 air shots, and row 3+k shots on level k.
// First come 10 jump shots (the centre and four corners at two offsets) and 16 air shots above the
// centre. Then each 512-unit block is sampled every 64 units, and a local ShotHeights keeps shots
// in the block 2000 apart.
void BuildEntry(int32_t column, int32_t row) {
  PvzTable* table = Pvz::Table();
  if (!table || column < 0 || column > 31 || row < 0 || row > 31) return;
  AiGround& ground = CurrentAiGround();
  const int32_t zone = row * 32 + column;
  const std::span<const AltLevel> levels = gPvs.alt.Levels(zone);
  const int32_t levelCount = static_cast<int32_t>(levels.size());
  DebugPrint("Building PVS entry %d.\n", zone);
  DebugPrint("There are %d suby divisions here.(index%d)\n", levelCount,
             static_cast<int32_t>(gPvs.alt.first[zone]));
  table->SetRows(zone, levelCount + 3);
  const ZoneBuild b{table, zone};

  const int32_t x0 = (column - 16) * kZoneSide, x1 = x0 + kZoneSide, xm = x0 + kZoneSide / 2;
  const int32_t z0 = (row - 16) * kZoneSide, z1 = z0 + kZoneSide, zm = z0 + kZoneSide / 2;
  ShotHeights jump, air;

  DebugPrint("Jump entries\n");
  const int32_t corners[5][2] = {{xm, zm}, {x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
  for (int32_t offset : {-2000, -4000}) {
    for (const auto& c : corners) {
      const int32_t x = ToWorld(c[0]), z = ToWorld(c[1]);
      const int32_t h = ground.HeightAt(x, z) + offset;
      TakeShot(b, 1, x, h, z);
      jump.TryAdd(0, h, 2000);
    }
  }
  DebugPrint("Air entries.\n");
  for (int32_t pass = 1; pass <= 16; ++pass) {
    const int32_t x = ToWorld(xm), z = ToWorld(zm);
    const int32_t h = ground.HeightAt(x, z) - 4000 - 12500 * pass;
    TakeShot(b, 2, x, h, z);
    air.TryAdd(0, h, 12500);
  }

  int32_t spans[2 * kMaxGroundSpans];
  for (int32_t bx = x0; bx <= x1; bx += 512) {
    for (int32_t bz = z0; bz <= z1; bz += 512) {
      ShotHeights local;
      for (int32_t sx = bx; sx <= bx + 512; sx += 64) {
        for (int32_t sz = bz; sz <= bz + 512; sz += 64) {
          const int32_t x = ToWorld(sx), z = ToWorld(sz);
          const int32_t n = ground.SurfacesAt(spans, x, z);
          if (n <= 0) continue;
          const int32_t h = spans[1];
          if (local.TryAdd(0, h, 2000)) TakeShot(b, 0, x, h, z);
          // A top height far from every jump or air shot so far earns an extra shot, and that
          // shot's own altitude is recorded too so later samples are spaced from it.
          if (jump.TryAdd(0, h, 2000)) {
            DebugPrint("Bonus jump shot at altitude %d.\n", h - 2000);
            TakeShot(b, 1, x, h - 2000, z);
            jump.TryAdd(0, h - 2000, 2000);
          }
          if (air.TryAdd(0, h, 12500)) {
            DebugPrint("Bonus air snap shot at altitude %d.\n", h - 4000);
            TakeShot(b, 2, x, h - 4000, z);
            air.TryAdd(0, h - 4000, 4000);
          }
          for (int32_t i = 1; i < n; ++i) {
            const int32_t u = spans[2 * i + 1];
            for (int32_t k = 0; k < levelCount; ++k) {
              if (levels[k].low > u || u > levels[k].high) continue;
              if (local.TryAdd(k + 1, u, 2000)) TakeShot(b, 3 + k, x, u, z);
              break;
            }
          }
        }
      }
    }
  }
  table->MarkBuilt(zone);
}

// Returns without the completion message when the renderer asks to stop; the zones still pending
// stay pending in the table.
void BuildAll() {
  PvzTable* table = Pvz::Table();
  if (!table) return;
  for (int32_t zone = table->NextPending(); zone != -1; zone = table->NextPending()) {
    if (gPvs.renderer->StopRequested()) return;
    BuildEntry(zone % 32, zone / 32);
  }
  GameMessage("PVS complete!\n");
}

void SetShotRenderer(PvsShotRenderer* renderer) { gPvs.renderer = renderer ? renderer : &gNoShots; }

int32_t ShotCount(int32_t row) { return row >= 0 && row < 64 ? gPvs.shots[row] : 0; }
void ClearShotCounts() {
  for (int32_t& s : gPvs.shots) s = 0;
}

// Only the installed renderer survives: the level table, the camera cache and the shot counts are
// all cleared.
void Reset() {
  PvsShotRenderer* renderer = gPvs.renderer;
  gPvs = PvsState{};
  gPvs.renderer = renderer;
}

}  // namespace Pvs
