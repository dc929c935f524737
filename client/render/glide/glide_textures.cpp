#include "client/render/glide/glide_textures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "client/render/glide/glide.h"
#include "client/render/glide/glide_calls.h"

using namespace platform::glide;

namespace {

constexpr uint32_t kTwoMegabytes = 0x200000;

struct TextureRecord {
  GrTexInfo info;
  std::array<uint32_t, 256> palette{};
  int32_t width = 0, height = 0;
  // The row length of the pixel copy: the width, or the side the
  // description covers for ratios the codes cannot say.
  int32_t pitch = 0;
  int32_t address = -1;
  uint32_t lastUse = 0;
  std::unique_ptr<uint8_t[]> pixels;
  // Neighbours in the resident list of its size.
  int32_t prev = -1, next = -1;
};

// The resident records of one size: those with pixels from the least to
// the most recently used (equal uses by index), and those without pixels.
struct SizeList {
  int32_t head = -1, tail = -1;
  std::set<int32_t> bare;
};

struct Cache {
  std::vector<std::unique_ptr<TextureRecord>> records;
  int32_t current = -1;
  uint32_t frame = 0;
  bool boundsRead = false;
  uint32_t lowest = 0, highest = 0, next = 0;
  // Resident records by size: eviction looks only among the records of the
  // size that needs room, and finds its victim at the head of a list.
  std::array<SizeList, 81> resident;
};

Cache gCache3, gCache2;

Cache& cache() {
  return GlideUsingVersion2() ? gCache2 : gCache3;
}

int log2Side(int32_t side) {
  return std::countr_zero(uint32_t(side));
}

SizeList& sizeList(Cache& c, const TextureRecord& r) {
  return c.resident[size_t(log2Side(r.width) * 9 + log2Side(r.height))];
}

void unlink(Cache& c, int32_t index) {
  TextureRecord& r = *c.records[size_t(index)];
  SizeList& l = sizeList(c, r);
  if (!r.pixels) {
    l.bare.erase(index);
    return;
  }
  (r.prev >= 0 ? c.records[size_t(r.prev)]->next : l.head) = r.next;
  (r.next >= 0 ? c.records[size_t(r.next)]->prev : l.tail) = r.prev;
  r.prev = r.next = -1;
}

// Enters a resident record at its place by last use: nearly always the end.
void link(Cache& c, int32_t index) {
  TextureRecord& r = *c.records[size_t(index)];
  SizeList& l = sizeList(c, r);
  if (!r.pixels) {
    l.bare.insert(index);
    return;
  }
  int32_t after = l.tail;
  while (after >= 0) {
    const TextureRecord& a = *c.records[size_t(after)];
    if (a.lastUse < r.lastUse || (a.lastUse == r.lastUse && after < index)) break;
    after = a.prev;
  }
  r.prev = after;
  r.next = after >= 0 ? c.records[size_t(after)]->next : l.head;
  (r.prev >= 0 ? c.records[size_t(r.prev)]->next : l.head) = index;
  (r.next >= 0 ? c.records[size_t(r.next)]->prev : l.tail) = index;
}

bool validSide(int32_t side) {
  return side >= 1 && side <= 256 && std::has_single_bit(uint32_t(side));
}

// Level and aspect codes of both versions; ratios the codes cannot say
// take the square code.
void describe(TextureRecord& r, bool version2) {
  const int32_t larger = std::max(r.width, r.height);
  const int lod = log2Side(larger);
  const int ratio = log2Side(r.width) - log2Side(r.height);  // log2(w / h)
  int32_t aspect3 = 0;
  if (ratio >= -2 && ratio <= 2) aspect3 = ratio;
  r.info.smallLod = r.info.largeLod = version2 ? 8 - lod : lod;
  r.info.aspectRatio = version2 ? 3 - aspect3 : aspect3;
  r.info.format = kFormatPalette8;
}

// Width and height of what the description covers.
void coveredSize(const TextureRecord& r, int32_t& width, int32_t& height) {
  const int32_t larger = std::max(r.width, r.height);
  const int ratio = log2Side(r.width) - log2Side(r.height);
  if (ratio >= -2 && ratio <= 2) {
    width = r.width;
    height = r.height;
  } else {
    width = height = larger;
  }
}

uint32_t memRequired(const GrTexInfo* info) {
  return GlideUsingVersion2()
             ? GR2(GrTexTextureMemRequiredFn, "_grTexTextureMemRequired@8")(3, info)
             : GR3(GrTexTextureMemRequiredFn, "_grTexTextureMemRequired@8")(3, info);
}

bool download(TextureRecord& r) {
  if (r.address < 0 || !r.pixels || !GlideIsOpen()) return false;
  r.info.data = r.pixels.get();
  if (GlideUsingVersion2())
    GR2(GrTexDownloadMipMapFn, "_grTexDownloadMipMap@16")(0, uint32_t(r.address), 3, &r.info);
  else
    GR3(GrTexDownloadMipMapFn, "_grTexDownloadMipMap@16")(0, uint32_t(r.address), 3, &r.info);
  return true;
}

TextureRecord* at(Cache& c, int32_t index) {
  if (index < 0 || index >= int32_t(c.records.size())) return nullptr;
  return c.records[size_t(index)].get();
}

// The victim for a record of this size: a resident one without pixels at
// once (the lowest index), else the least recently used.
int32_t findVictim(Cache& c, const TextureRecord& r) {
  const SizeList& l = sizeList(c, r);
  if (!l.bare.empty()) return *l.bare.begin();
  return l.head;
}

}  // namespace

int32_t GlideCreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                           const uint8_t* palette, bool noPixels) {
  // Without an open device there is no texture memory to ask about.
  if (!GlideIsOpen()) return -1;
  Cache& c = cache();
  if (int32_t(c.records.size()) >= kGlideMaxTextures) return -1;
  if (!validSide(width) || !validSide(height)) return -1;
  if (!noPixels && (!pixels || !palette)) return -1;
  if (!c.boundsRead) {
    c.boundsRead = true;
    if (GlideUsingVersion2()) {
      c.lowest = GR2(GrTexAddressFn, "_grTexMinAddress@4")(0);
      c.highest = GR2(GrTexAddressFn, "_grTexMaxAddress@4")(0);
    } else {
      c.lowest = GR3(GrTexAddressFn, "_grTexMinAddress@4")(0);
      c.highest = GR3(GrTexAddressFn, "_grTexMaxAddress@4")(0);
    }
    c.next = c.lowest;
  }
  auto record = std::unique_ptr<TextureRecord>(new (std::nothrow) TextureRecord);
  if (!record) return -1;
  TextureRecord& r = *record;
  r.width = width;
  r.height = height;
  r.lastUse = c.frame;
  describe(r, GlideUsingVersion2());
  int32_t coveredW = 0, coveredH = 0;
  coveredSize(r, coveredW, coveredH);
  r.pitch = coveredW;
  if (!noPixels) {
    // Sized to what the description covers, so that no download reads
    // past the copy.
    r.pixels.reset(new (std::nothrow) uint8_t[size_t(coveredW) * size_t(coveredH)]());
    if (!r.pixels) return -1;
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(r.pixels.get() + size_t(y) * size_t(coveredW), pixels + size_t(y) * size_t(width),
                  size_t(width));
    for (int i = 0; i < 256; ++i)
      r.palette[size_t(i)] = 0xFF000000u | uint32_t(palette[3 * i]) << 16 |
                             uint32_t(palette[3 * i + 1]) << 8 | uint32_t(palette[3 * i + 2]);
  }
  const uint32_t size = memRequired(&r.info);
  if (c.next < kTwoMegabytes && uint64_t(c.next) + size > kTwoMegabytes) c.next = kTwoMegabytes;
  if (size > 0 && uint64_t(c.next) + size <= c.highest) {
    r.address = int32_t(c.next);
    c.next += size;
    download(r);
  }
  const int32_t index = int32_t(c.records.size());
  const bool resident = r.address >= 0;
  c.records.push_back(std::move(record));
  if (resident) link(c, index);
  return index;
}

void GlideSelectTexture(int32_t index) {
  if (!GlideIsOpen()) return;
  Cache& c = cache();
  TextureRecord* r = at(c, index);
  if (!r) {
    if (GlideCombineMode() != 0) GlideSetCombine(0);
    return;
  }
  if (index == c.current && GlideCombineMode() != 0) return;
  if (GlideCombineMode() == 0) GlideSetCombine(1);
  c.current = index;
  if (r->address < 0) {
    const int32_t victim = findVictim(c, *r);
    if (victim < 0) {
      if (GlideCombineMode() != 0) GlideSetCombine(0);
      return;
    }
    unlink(c, victim);
    TextureRecord& v = *c.records[size_t(victim)];
    r->address = v.address;
    v.address = -1;
    r->lastUse = c.frame;
    link(c, index);
    download(*r);
  } else if (r->lastUse != c.frame) {
    unlink(c, index);
    r->lastUse = c.frame;
    link(c, index);
  }
  r->info.data = r->pixels.get();
  if (GlideUsingVersion2()) {
    GR2(Gr2TexDownloadTableFn, "_grTexDownloadTable@12")(0, kTablePalette, r->palette.data());
    GR2(GrTexSourceFn, "_grTexSource@16")(0, uint32_t(r->address), 3, &r->info);
  } else {
    GR3(Gr3TexDownloadTableFn, "_grTexDownloadTable@8")(kTablePalette, r->palette.data());
    GR3(GrTexSourceFn, "_grTexSource@16")(0, uint32_t(r->address), 3, &r->info);
  }
}

bool GlideLockTexture(int32_t index, uint8_t** pixels, int32_t* pitch) {
  TextureRecord* r = at(cache(), index);
  if (!r || !r->pixels) return false;
  if (pixels) *pixels = r->pixels.get();
  if (pitch) *pitch = r->pitch;
  return true;
}

bool GlideUnlockTexture(int32_t index) {
  TextureRecord* r = at(cache(), index);
  return r && download(*r);
}

bool GlideTextureAt(int32_t index, GlideTextureInfo* out) {
  const TextureRecord* r = at(cache(), index);
  if (!r || !out) return false;
  *out = {r->width, r->height, r->address, r->lastUse, r->info.largeLod, r->info.aspectRatio};
  return true;
}

int32_t GlideTextureCount() {
  return int32_t(cache().records.size());
}
int32_t GlideCurrentTexture() {
  return cache().current;
}
uint32_t GlideFrameCounter() {
  return cache().frame;
}
uint32_t GlideNextFreeAddress() {
  return cache().next;
}

void GlideTexturesInit() {
  Cache& c = cache();
  c.records.reserve(kGlideMaxTextures);
}

void GlideTexturesNextFrame() {
  ++cache().frame;
}

void GlideTexturesReset() {
  gCache3 = {};
  gCache2 = {};
}
