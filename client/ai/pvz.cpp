/*
 * Keeps the visibility rows of one city, one run of rows per zone, and answers the row the city
 * drawing asks for. OpenPvz reads only the header and zone arrays of a compressed ".PVZ" and keeps
 * the source open. Lookup then loads a zone's compressed bytes on demand into one of 32 cache
 * slots, decodes them, undoes the XOR against a reference zone and ORs in up to two extra rows.
 * ReadWorkFile, SetRows, BuildRow and MarkBuilt instead hold raw rows for the builder, and each
 * MarkBuilt rewrites the ".PVW" work file. The Pvz namespace holds the single table and mesh of
 * the loaded city.
 */
#include "client/ai/pvz.h"

#include <algorithm>
#include <cstring>

#include "client/core/shutdown.h"
#include "client/render/obj3d/object3d.h"
#include "client/util/codecs.h"
#include "client/util/debug_log.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"

namespace {

constexpr const char* kSource = "GameClient\\game\\pvz";

// Little-endian 32-bit read, independent of host byte order; the caller must already have checked
// that four bytes are there.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Appends v as four little-endian bytes, the inverse of U32.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

class MemorySource final : public PvzSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    // Written as n > size - offset so that a huge offset plus n cannot wrap around; an offset
    // equal to the size with n of 0 succeeds.
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n) std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// A ".PVZ" opened through the resource manager: positions are relative to
// where its data starts (inside a library or at 0 on disk).
class SlSource final : public PvzSource {
 public:
  // base_ is taken from the file's position at construction, so the source must be made right
  // after FOPEN, before any read moves that position.
  SlSource(SLAPI::SlFilePtr file, int64_t size) : file_(std::move(file)), base_(file_->tell()), size_(size) {}
  uint64_t Size() const override { return static_cast<uint64_t>(size_); }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (offset > Size() || n > Size() - offset) return false;
    if (!file_->seek(base_ + static_cast<int64_t>(offset), SEEK_SET)) return false;
    return file_->read(out, n) == n;
  }

 private:
  SLAPI::SlFilePtr file_;
  int64_t base_;
  int64_t size_;
};

}  // namespace

std::unique_ptr<PvzSource> MemoryPvzSource(std::vector<uint8_t> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

// Until MakeEmpty runs, the table is absent: zones_ is empty and every query answers nothing.
PvzTable::PvzTable(uint32_t bytesPerRow) : bytesPerRow_(bytesPerRow) {}
PvzTable::~PvzTable() = default;

// Puts every zone back to not built with no rows and marks the table present and raw. result_ is
// sized to one row for Combine.
void PvzTable::MakeEmpty() {
  zones_.assign(kZones, Zone{});
  present_ = true;
  compressed_ = false;
  decoded_ = decodedReference_ = -1;
  result_.assign(bytesPerRow_, 0);
}

PvzTable::Open PvzTable::OpenPvz(std::unique_ptr<PvzSource> source, std::string* fault) {
  auto refuse = [&](Open why, const char* text) {
    if (fault) *fault = text;
    return why;
  };
  // The header is four u32 words: version, zone count, bytes per row and the largest row count of
  // any zone.
  uint8_t head[16];
  if (!source || !source->ReadAt(0, head, sizeof head))
    return refuse(Open::kMismatch, "header cut short");
  if (U32(head) != kVersion || U32(head + 4) != kZones || U32(head + 8) != bytesPerRow_)
    return refuse(Open::kMismatch, "version, zone count or row size differ");
  const uint32_t maxRows = U32(head + 12);
  // Example: 4096 rows of 8192 bytes make 32 MiB, exactly the limit; a file asking for more is
  // refused before the three buffers are allocated.
  const uint64_t bufferSize = uint64_t{maxRows} * bytesPerRow_;
  if (bufferSize > kMaxZoneBytes || maxRows > kMaxRows) return refuse(Open::kBad, "rows per zone too large");
  // Three u32 arrays of 1024 each follow the header: the rows, offset and reference of every zone,
  // 12 KiB in all.
  std::vector<uint8_t> arrays(12 * kZones);
  if (!source->ReadAt(16, arrays.data(), arrays.size()))
    return refuse(Open::kBad, "zone arrays cut short");

  // From here on the table is replaced; any refusal above leaves the previous table as it was.
  MakeEmpty();
  compressed_ = true;
  maxRows_ = maxRows;
  bufferSize_ = bufferSize;
  const uint64_t size = source->Size();
  for (int32_t z = 0; z < kZones; ++z) {
    Zone& zone = zones_[z];
    zone.rows = U32(&arrays[4 * z]);
    zone.offset = U32(&arrays[4 * (kZones + z)]);
    zone.reference = U32(&arrays[4 * (2 * kZones + z)]);
    // State 1 marks the zone compressed and built. A bad zone stays listed, but Rows and Lookup
    // answer nothing for it.
    zone.state = 1;
    // A zone with rows needs its stored size word inside the file.
    if (zone.rows == 0) continue;
    if (zone.rows > maxRows) zone.bad = true;
    // Only the size word is checked here; Load checks the stored length against the file when the
    // zone is first used.
    if (uint64_t{zone.offset} + 4 > size) zone.bad = true;
  }
  // References go one level deep: to another zone that is stored by itself.
  for (int32_t z = 0; z < kZones; ++z) {
    Zone& zone = zones_[z];
    if (zone.rows == 0 || zone.reference == 0) continue;
    // Example: reference 5 names zone 4, which is refused if zone 4 has a reference of its own,
    // has no rows, is bad, or is this zone.
    const uint32_t r = zone.reference - 1;
    if (r >= static_cast<uint32_t>(kZones) || static_cast<int32_t>(r) == z ||
        zones_[r].reference != 0 || zones_[r].rows == 0 || zones_[r].bad)
      zone.bad = true;
  }
  // All three buffers hold the largest zone, so any zone and its reference decode without
  // reallocating.
  decodeBuffer_.assign(bufferSize_, 0);
  current_.assign(bufferSize_, 0);
  referenceRows_.assign(bufferSize_, 0);
  source_ = std::move(source);
  return Open::kOk;
}

bool PvzTable::ReadWorkFile(std::span<const uint8_t> bytes, std::string* fault) {
  auto refuse = [&](const char* text) {
    if (fault) *fault = text;
    return false;
  };
  const uint64_t size = bytes.size();
  // Work file layout: zone count, row size, 1024 row counts, 1024 states (0 built, any other word
  // pending), then the built zones' raw rows back to back in zone order.
  const uint64_t tableBytes = 8 + 8ull * kZones;
  if (size < tableBytes) return refuse("work file cut short");
  if (U32(bytes.data()) != kZones) return refuse("zone count is not 1024");
  if (U32(bytes.data() + 4) != bytesPerRow_) return refuse("row size differs");
  // Every zone's rows are checked against the bytes there before anything
  // is allocated.
  uint64_t need = tableBytes;
  uint32_t maxRows = 0;
  for (int32_t z = 0; z < kZones; ++z) {
    const uint32_t rows = U32(bytes.data() + 8 + 4 * z);
    const uint32_t state = U32(bytes.data() + 8 + 4 * (kZones + z));
    // Pending zones have no bytes in the file, so their counts are neither summed nor bounded.
    if (state != 0) continue;
    if (rows > kMaxRows) return refuse("rows per zone too large");
    need += uint64_t{rows} * bytesPerRow_;
    // Checked after every zone; with at most 4096 rows of a u32 row size per zone, the sum over
    // 1024 zones cannot overflow 64 bits.
    if (need > size) return refuse("zone rows run past the end");
    maxRows = std::max(maxRows, rows);
  }
  if (uint64_t{maxRows} * bytesPerRow_ > kMaxZoneBytes || maxRows > kMaxRows)
    return refuse("rows per zone too large");

  MakeEmpty();
  // A work-file table reads no ".PVZ", so any open source is dropped; compressed_ stays false from
  // MakeEmpty.
  source_.reset();
  const uint8_t* p = bytes.data() + tableBytes;
  for (int32_t z = 0; z < kZones; ++z) {
    Zone& zone = zones_[z];
    zone.rows = U32(bytes.data() + 8 + 4 * z);
    zone.state = U32(bytes.data() + 8 + 4 * (kZones + z)) == 0 ? 0 : -1;
    if (zone.state != 0) {
      // An unbuilt zone gets its rows again when the builder reaches it.
      zone.rows = 0;
      continue;
    }
    const size_t n = static_cast<size_t>(zone.rows) * bytesPerRow_;
    zone.data.assign(p, p + n);
    p += n;
  }
  maxRows_ = maxRows;
  return true;
}

// The inverse of ReadWorkFile. Without a table it writes 1024 zero counts, every zone pending and
// no rows; compressed zones (state 1) are written as pending too.
std::vector<uint8_t> PvzTable::WorkFileBytes() const {
  std::vector<uint8_t> out;
  PutU32(out, kZones);
  PutU32(out, bytesPerRow_);
  for (int32_t z = 0; z < kZones; ++z) PutU32(out, present_ ? zones_[z].rows : 0);
  for (int32_t z = 0; z < kZones; ++z)
    PutU32(out, static_cast<uint32_t>(present_ && zones_[z].state == 0 ? 0 : -1));
  if (!present_) return out;
  for (const Zone& zone : zones_)
    if (zone.state == 0 && zone.rows != 0) out.insert(out.end(), zone.data.begin(), zone.data.end());
  return out;
}

int32_t PvzTable::Rows(int32_t zone) const {
  if (!present_ || zone < 0 || zone >= kZones || zones_[zone].bad) return 0;
  return static_cast<int32_t>(zones_[zone].rows);
}

bool PvzTable::Loaded(int32_t zone) const {
  return present_ && zone >= 0 && zone < kZones && zones_[zone].loaded;
}

// Answers 0 without a table so the builder starts at the first zone; a compressed table has no
// zone in state -1, so it answers -1.
int32_t PvzTable::NextPending() const {
  if (!present_) return 0;
  for (int32_t z = 0; z < kZones; ++z)
    if (zones_[z].state == -1) return z;
  return -1;
}

void PvzTable::SetRows(int32_t zone, int32_t rows) {
  if (zone < 0 || zone >= kZones || rows < 0) return;
  // Building works only on raw rows: an absent or compressed table is swapped for an empty raw
  // one, dropping any rows read from ".PVZ".
  if (!present_ || compressed_) {
    MakeEmpty();
    source_.reset();
  }
  // An oversized request gives the zone no rows instead of allocating.
  if (uint64_t(rows) * bytesPerRow_ > kMaxZoneBytes || uint32_t(rows) > kMaxRows) rows = 0;
  Zone& z = zones_[zone];
  z.rows = static_cast<uint32_t>(rows);
  z.data.assign(static_cast<size_t>(rows) * bytesPerRow_, 0);
  z.bad = false;
  maxRows_ = std::max(maxRows_, z.rows);
  // Forgets the decoded zone, since its rows may have changed.
  decoded_ = -1;
}

uint8_t* PvzTable::BuildRow(int32_t zone, int32_t row) {
  if (!present_ || compressed_ || zone < 0 || zone >= kZones) return nullptr;
  Zone& z = zones_[zone];
  if (row < 0 || static_cast<uint32_t>(row) >= z.rows) return nullptr;
  return z.data.data() + static_cast<size_t>(row) * bytesPerRow_;
}

// The whole table is written after each zone, so a stopped build resumes at NextPending from the
// ".PVW". A failed write is only logged, and the zone stays built in memory.
void PvzTable::MarkBuilt(int32_t zone) {
  if (!present_ || compressed_ || zone < 0 || zone >= kZones) return;
  zones_[zone].state = 0;
  if (!platform::writeFileAtomic(city_ + ".PVW", WorkFileBytes()))
    DebugPrint("Cannot write %s.PVW.\n", city_.c_str());
}

// Frees the zone's bytes; the debug line is printed once, when the zone first goes bad.
void PvzTable::MarkBad(int32_t zone, const char* why) {
  Zone& z = zones_[zone];
  if (!z.bad) DebugPrint("PVZ zone %d unusable: %s.\n", zone, why);
  z.bad = true;
  z.data.clear();
  z.data.shrink_to_fit();
}

// Reads the stored length word at the zone's offset, then that many bytes; it uses source_, so it
// runs only on a table made by OpenPvz.
bool PvzTable::Load(int32_t zone) {
  Zone& z = zones_[zone];
  if (z.loaded) return true;
  uint8_t word[4];
  if (!source_->ReadAt(z.offset, word, 4)) {
    MarkBad(zone, "stored size outside the file");
    return false;
  }
  const uint32_t stored = U32(word);
  // OpenPvz checked offset + 4 against the size, so the subtraction cannot wrap. The codec bound
  // refuses a length too short to expand to rows times row size.
  if (stored == 0 || uint64_t{stored} > source_->Size() - z.offset - 4 ||
      codec::maxDecodedSize(2, stored) < uint64_t{z.rows} * bytesPerRow_) {
    MarkBad(zone, "stored size does not fit");
    return false;
  }
  std::vector<uint8_t> data(stored);
  if (!source_->ReadAt(uint64_t{z.offset} + 4, data.data(), stored)) {
    MarkBad(zone, "data cut short");
    return false;
  }
  // The first free slot, else the one loaded longest ago; a lookup does not
  // renew a zone's stamp.
  Slot* slot = nullptr;
  for (Slot& s : cache_)
    if (s.zone < 0) {
      slot = &s;
      break;
    }
  // Evicting frees the older zone's compressed bytes; rows of it already decoded into current_ or
  // referenceRows_ stay in use through decoded_ and decodedReference_.
  if (!slot) {
    slot = &cache_[0];
    for (Slot& s : cache_)
      if (s.stamp < slot->stamp) slot = &s;
    Zone& old = zones_[slot->zone];
    old.data.clear();
    old.data.shrink_to_fit();
    old.loaded = false;
  }
  slot->zone = zone;
  slot->stamp = nextStamp_++;
  z.data = std::move(data);
  z.loaded = true;
  ++loads_;
  return true;
}

bool PvzTable::Decode(int32_t zone, uint8_t* out) {
  if (!Load(zone)) return false;
  const Zone& z = zones_[zone];
  ++decodes_;
  // The explode output is exactly the zone's rows, inside the decode buffer.
  if (!codec::explode(z.data, {out, static_cast<size_t>(z.rows) * bytesPerRow_})) {
    MarkBad(zone, "compressed rows do not decode");
    return false;
  }
  return true;
}

// rows points at the start of the zone's decoded or raw rows. With a = -1 the row itself is
// returned without copying; otherwise the OR goes into result_, which the next Combine overwrites.
const uint8_t* PvzTable::Combine(const uint8_t* rows, int32_t zone, int32_t row, int32_t a,
                                 int32_t b) {
  const int32_t count = static_cast<int32_t>(zones_[zone].rows);
  const uint8_t* at = rows + static_cast<size_t>(row) * bytesPerRow_;
  if (a == -1) return at;
  // An extra row outside the zone's rows ends the game instead of answering a row.
  if (a < 0 || a >= count) ShutdownGame("bad offset", "", kSource, 146);
  if (b != -1 && (b < 0 || b >= count)) ShutdownGame("bad offset", "", kSource, 156);
  const uint8_t* ra = rows + static_cast<size_t>(a) * bytesPerRow_;
  const uint8_t* rb = b == -1 ? nullptr : rows + static_cast<size_t>(b) * bytesPerRow_;
  uint8_t* out = result_.data();
  if (rb) {
    for (uint32_t i = 0; i < bytesPerRow_; ++i) out[i] = at[i] | ra[i] | rb[i];
  } else {
    for (uint32_t i = 0; i < bytesPerRow_; ++i) out[i] = at[i] | ra[i];
  }
  return out;
}

const uint8_t* PvzTable::Lookup(int32_t zone, int32_t row, int32_t a, int32_t b) {
  if (!present_ || zone < 0 || zone >= kZones) return nullptr;
  Zone& z = zones_[zone];
  if (row < 0 || static_cast<uint32_t>(row) >= z.rows || z.bad) return nullptr;
  if (!compressed_) {
    if (z.state == -1 && z.data.empty()) return nullptr;
    return Combine(z.data.data(), zone, row, a, b);
  }
  // Only one decoded zone is kept: asking for the same zone again reuses current_, asking for
  // another decodes again. decoded_ is cleared first so that a failure leaves no stale match.
  if (decoded_ != zone) {
    decoded_ = -1;
    const size_t n = static_cast<size_t>(z.rows) * bytesPerRow_;
    if (z.reference == 0) {
      if (!Decode(zone, current_.data())) return nullptr;
    } else {
      const int32_t r = static_cast<int32_t>(z.reference - 1);
      if (!Decode(zone, decodeBuffer_.data())) return nullptr;
      // The reference's rows are kept in their own buffer, so zones sharing one reference decode
      // it once while they are asked for in turn.
      if (decodedReference_ != r) {
        decodedReference_ = -1;
        if (!Decode(r, referenceRows_.data())) {
          MarkBad(zone, "reference zone unusable");
          return nullptr;
        }
        decodedReference_ = r;
      }
      // A reference with fewer rows differs from nothing past its end.
      const size_t common = std::min(n, static_cast<size_t>(zones_[r].rows) * bytesPerRow_);
      // A referencing zone stores its rows XOR-ed with the reference's rows; XOR-ing again gives
      // the rows back.
      for (size_t i = 0; i < common; ++i) current_[i] = decodeBuffer_[i] ^ referenceRows_[i];
      std::memcpy(current_.data() + common, decodeBuffer_.data() + common, n - common);
    }
    decoded_ = zone;
  }
  return Combine(current_.data(), zone, row, a, b);
}

namespace Pvz {
namespace {
std::unique_ptr<PvzTable> gTable;
ZonedMesh* gMesh = nullptr;

class ObjectMesh final : public ZonedMesh {
 public:
  Object3D* object = nullptr;
  int32_t PolyBitsetSize() const override { return object ? object->GetPolyBitsetSize() : 0; }
  void SetVisZone(const uint8_t* row) override {
    if (object) object->SetVisZone(row);
  }
};
ObjectMesh gObjectMesh;
}  // namespace

// The mesh's row is cleared first so the city is drawn whole while the table loads; a negative
// bitset size counts as a row size of 0.
void LoadForCity(const char* cityName, ZonedMesh* cityMesh) {
  const std::string city = cityName ? cityName : "";
  gMesh = cityMesh;
  if (gMesh) gMesh->SetVisZone(nullptr);
  const int32_t bytesPerRow = cityMesh ? std::max(0, cityMesh->PolyBitsetSize()) : 0;
  gTable = std::make_unique<PvzTable>(static_cast<uint32_t>(bytesPerRow));
  gTable->SetCityName(city);
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(city + ".PVZ", &size);
  // When a ".PVZ" opens, the work file is never read: an accepted file is kept, and a refused one
  // leaves an absent table.
  if (file && size >= 0) {
    std::string fault;
    const PvzTable::Open result =
        gTable->OpenPvz(std::make_unique<SlSource>(std::move(file), size), &fault);
    if (result == PvzTable::Open::kMismatch) ShutdownGame("PVZ doesn't match!", "", kSource, 91);
    if (result == PvzTable::Open::kBad) {
      DebugPrint("%s.PVZ refused: %s.\n", city.c_str(), fault.c_str());
      // With no table every zone answers no row, so the city is drawn whole.
      gTable = std::make_unique<PvzTable>(static_cast<uint32_t>(bytesPerRow));
      gTable->SetCityName(city);
    }
    return;
  }
  if (auto bytes = platform::readWholeFile(city + ".PVW")) {
    std::string fault;
    if (!gTable->ReadWorkFile(*bytes, &fault))
      DebugPrint("%s.PVW refused: %s.\n", city.c_str(), fault.c_str());
  }
}

// The mesh adapter is a single static object, so it holds only the object of the city loaded last.
void LoadForCity(const char* cityName, Object3D* cityMesh) {
  gObjectMesh.object = cityMesh;
  LoadForCity(cityName, cityMesh ? &gObjectMesh : nullptr);
}

PvzTable* Table() { return gTable.get(); }
void Install(std::unique_ptr<PvzTable> table, ZonedMesh* cityMesh) {
  gTable = std::move(table);
  gMesh = cityMesh;
}
ZonedMesh* Mesh() { return gMesh; }

// Also drops the object held by the mesh adapter, so no row reaches a freed mesh.
void Free() {
  gTable.reset();
  gMesh = nullptr;
  gObjectMesh.object = nullptr;
}
}  // namespace Pvz
