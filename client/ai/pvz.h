// Visibility zones: for each of 1024 squares of the city, a few rows of
// visibility bits with one bit per polygon of the city mesh. The city
// drawing asks for the row of the camera's zone and draws only the
// polygons whose bits are set.
//
// The table comes from the city's ".PVZ" file (zones compressed with the
// implode codec, optionally as the XOR difference to a reference zone,
// loaded on demand and at most 32 at a time) or from the builder's ".PVW"
// work file (raw rows). Both files are untrusted: every count, offset and
// size is checked before it is used, and a zone that fails a check answers
// no row (the city is then drawn whole) after one debug line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Object3D;

// The mesh whose polygons the rows describe.
class ZonedMesh {
 public:
  virtual ~ZonedMesh() = default;
  virtual int32_t PolyBitsetSize() const = 0;
  // Null draws every polygon.
  virtual void SetVisZone(const uint8_t* row) = 0;
};

// Random access to the bytes of a ".PVZ" file, kept open while the table
// lives.
class PvzSource {
 public:
  virtual ~PvzSource() = default;
  virtual uint64_t Size() const = 0;
  virtual bool ReadAt(uint64_t offset, void* out, size_t bytes) = 0;
};
std::unique_ptr<PvzSource> MemoryPvzSource(std::vector<uint8_t> bytes);

class PvzTable {
 public:
  static constexpr int32_t kZones = 1024;
  static constexpr int32_t kVersion = 101;
  static constexpr int32_t kCacheSlots = 32;
  static constexpr int32_t kHeaderBytes = 16 + 12 * kZones + 4;
  // The largest decode buffer (rows x bytes per row) a file may ask for.
  static constexpr uint64_t kMaxZoneBytes = 32u << 20;
  static constexpr uint32_t kMaxRows = 4096;

  enum class Open { kOk, kMismatch, kBad };

  explicit PvzTable(uint32_t bytesPerRow);
  ~PvzTable();
  PvzTable(const PvzTable&) = delete;
  PvzTable& operator=(const PvzTable&) = delete;

  // Reads the ".PVZ" header and the per-zone arrays. kMismatch: version,
  // zone count or row size differ (the game stops on that); kBad: the
  // header does not fit its file or asks for too much memory.
  Open OpenPvz(std::unique_ptr<PvzSource> source, std::string* fault = nullptr);
  // Reads ".PVW" bytes; false (table untouched) when they do not fit.
  bool ReadWorkFile(std::span<const uint8_t> bytes, std::string* fault = nullptr);
  // The ".PVW" bytes of the table.
  std::vector<uint8_t> WorkFileBytes() const;

  // The zone's row, with rows a and b (-1: none) OR-ed in; null when there
  // is no such row or the zone is unusable.
  const uint8_t* Lookup(int32_t zone, int32_t row, int32_t a = -1, int32_t b = -1);
  // The first zone not built yet; -1 when all are; 0 without a table.
  int32_t NextPending() const;
  // Gives the zone `rows` zeroed raw rows (making the table first).
  void SetRows(int32_t zone, int32_t rows);
  // The zone's raw row for the builder to set bits in; null when absent.
  uint8_t* BuildRow(int32_t zone, int32_t row);
  // Marks the zone built and writes the work file, whole or not at all.
  void MarkBuilt(int32_t zone);

  bool HasTable() const { return present_; }
  uint32_t BytesPerRow() const { return bytesPerRow_; }
  int32_t Rows(int32_t zone) const;
  void SetCityName(std::string_view name) { city_ = std::string(name); }

  // Counters for tests and benchmarks.
  int32_t Decodes() const { return decodes_; }
  int32_t Loads() const { return loads_; }
  bool Loaded(int32_t zone) const;

 private:
  struct Zone {
    uint32_t rows = 0;
    uint32_t offset = 0;
    uint32_t reference = 0;  // reference zone + 1, 0: none
    int32_t state = -1;      // >0 compressed, 0 raw, -1 not built
    bool bad = false;
    std::vector<uint8_t> data;
    bool loaded = false;
  };
  void MakeEmpty();
  bool Load(int32_t zone);
  bool Decode(int32_t zone, uint8_t* out);
  void MarkBad(int32_t zone, const char* why);
  const uint8_t* Combine(const uint8_t* rows, int32_t zone, int32_t row, int32_t a, int32_t b);

  uint32_t bytesPerRow_;
  uint32_t maxRows_ = 0;
  uint64_t bufferSize_ = 0;
  bool present_ = false;
  bool compressed_ = false;
  std::vector<Zone> zones_;
  int32_t decoded_ = -1;
  int32_t decodedReference_ = -1;
  std::vector<uint8_t> decodeBuffer_, current_, referenceRows_, result_;
  std::unique_ptr<PvzSource> source_;
  std::string city_;
  struct Slot {
    int32_t zone = -1;
    uint32_t stamp = 0;
  };
  Slot cache_[kCacheSlots];
  uint32_t nextStamp_ = 0;
  int32_t decodes_ = 0;
  int32_t loads_ = 0;
};

namespace Pvz {
// Makes the city's table from NAME.PVZ, else NAME.PVW, else empty, with the
// mesh's bitset size as the row size. A ".PVZ" of another version, zone
// count or mesh stops the game. The mesh is kept for the camera's rows.
void LoadForCity(const char* cityName, ZonedMesh* cityMesh);
// The same for the renderer's city object.
void LoadForCity(const char* cityName, Object3D* cityMesh);
// The table of the city loaded last; null before.
PvzTable* Table();
ZonedMesh* Mesh();
// Makes the table (read by the caller) and mesh the city's.
void Install(std::unique_ptr<PvzTable> table, ZonedMesh* cityMesh);
void Free();
}  // namespace Pvz
