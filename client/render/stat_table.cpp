/*
 * Collects per-frame statistics into a fixed table of records, each keeping up to kStatSamples
 * samples and a running total, and names them for the report header. Add feeds a record,
 * WriteHeader starts a report by zeroing counts and totals, and Record and Name read the table.
 */
#include "client/render/stat_table.h"

#include <cstring>

namespace {

StatRecord gStats[kStatCount];

// Indexed by statistic id. The null at id 14 makes Name fall back to its default text.
constexpr const char* kNames[kStatCount] = {
    "Framerate",      "CYC:Physics",    "CYC:Robot",      "CYC:Snapshot",  "CYC:Energy",
    "CYC:Rpos",       "CYC:Aicore",     "CYC:THING",      "CYC:RAYTRACE",  "CYC:THREAT",
    "CYC:IMOTION",    "RAY:Aware",      "RAY:Projectile", "RAY:Glow",      nullptr,
    "CYC:Huds",       "CYC:World",      "CYC:Physics",    "CYC:Projectile", "CYC:Entities",
    "CYC:Fragment",   "CYC:Particle",   "CYC:Smoke",      "CYC:Rain",      "MPLANNER",
    "MESSAGE",        "STATUS",         "TARGETHUD",      "MODS",          "RETICULE",
    "CYC:Motion",     "CYC:Fcontrol",   "CYC:Engage",     "CYC:Formation", "CYC:Pfollow",
    "CYC:TRIDRAW",    "CYC:QLINE",      "CYC:TRIFRAG",    "CYC:LIGHT",     "CYC:GLOW",
    "CYC:MAKERAIN",   "CYC:TEVENT",     "CYC:VMANAGE",    "R:Robots",      "R:projectiles",
    "R:entities",     "R:fragments",    "R:particles",    "R:smoke",       "R:rain",
    "R:glows",        "RT:Awareness",   "RT:projectiles", "RT:glows",      "Projectiles",
    "Modules",        "Fragments",      "Smoke",          "Htanks",        "Base Defenses",
    "Towers",         "Ravens",         "Mines",          "Static objects", "Raindrops",
    "Glows",          "Colorkey polys", "Overlay polys",  "Alpha polys",   "Sky polys",
    "Normal polys",
};

// The render buckets' polygon counts add up over a frame without taking
// sample slots.
constexpr int32_t kFirstBucketStat = 66;

}  // namespace

namespace StatTable {

uint32_t Add(int32_t id, uint32_t value) {
  if (id < 0 || id >= kStatCount) return 0;
  StatRecord& r = gStats[id];
  // A sample is stored at the current count only while the count is inside 0..59. Later adds still
  // grow the total, which wraps as a uint32. Bucket ids never advance count, so each of their adds
  // rewrites the same sample slot.
  if (r.count >= 0 && r.count < kStatSamples) r.samples[r.count] = value;
  if (id < kFirstBucketStat) ++r.count;
  r.total += value;
  return r.total;
}

const char* Name(int32_t id) {
  if (id < 0 || id >= kStatCount || kNames[id] == nullptr) return "Unknown statistic type";
  return kNames[id];
}

void WriteHeader(std::FILE* out) {
  for (int32_t id = 0; id < kStatCount; ++id) {
    StatRecord& r = gStats[id];
    r.count = 0;
    r.total = 0;
    r.extra[0] = r.extra[1] = 0;
    // %10.10s pads or cuts each name to exactly ten characters, so the columns line up.
    if (out != nullptr) std::fprintf(out, "%10.10s ", Name(id));
  }
  if (out != nullptr) std::fprintf(out, "\n");
}

const StatRecord& Record(int32_t id) {
  // Out-of-range ids get one shared empty record instead of an out-of-bounds read.
  static const StatRecord kEmpty{};
  if (id < 0 || id >= kStatCount) return kEmpty;
  return gStats[id];
}

void Reset() {
  // Unlike WriteHeader, this also clears the samples.
  std::memset(gStats, 0, sizeof gStats);
}

}  // namespace StatTable

void ProfilerShutdown() {}
