/*
 * Keeps one process-wide table of texture records filled from .TX3 database files, each Load
 * appending its file's records after those already loaded. Names resolve to indices through an
 * upper-case hash map and a one-entry cache of the last name looked up. A record's image is
 * decoded and its device texture made only when Select first reaches it, and the decoded size and
 * palette then replace what the record held. A pool of placeholder device textures is built when
 * the table is initialised and again after ResetSurfaces. The host callbacks set by SetHost decide
 * hi-res sizes and the city number; without them hi-res is assumed and the city is 0.
 */
#include "client/render/obj3d/texture_db.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "client/render/glide/glide.h"
#include "client/render/kit/image_file.h"
#include "client/render/kit/texture_remap.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/tx3_file.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/util/debug_log.h"
#include "platform/os/file.h"

namespace {
// Source label passed with every fatal report and texture creation.
constexpr const char* kSource = "GameClient\\obj3d\\texture";

struct OpenDatabase {
  SLAPI::SlFilePtr file;
  // Image reads from this file are refused past this position.
  int64_t end = 0;  // where the file's bytes end, in the file's positions
};

struct State {
  TextureDbHost host;
  int32_t count = 0;
  int32_t firstIndex = 0;
  std::vector<OpenDatabase> files;
  bool poolBuilt = false;
  // The pool's placeholder textures, given back when the pool is built
  // again.
  std::vector<int32_t> poolHandles;
  bool missingCity = false;
  // Upper-case form of the last name found, kept with its index for the lookup cache.
  char lastName[17] = {};
  // The last name as the caller spelled it, to answer runs without
  // upper-casing again.
  char lastRaw[17] = {};
  int32_t lastIndex = -1;
  platform::File usageLog;
  // Upper-case name to the first index holding it; looked up by view.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
  };
  // emplace keeps the first index, so a name repeated in a later database still finds the earlier
  // record.
  std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> byName;
};
State& state() {
  static State s;
  return s;
}
TextureRecord* table() {
  // Load refuses any database that would take the count past this size.
  static TextureRecord t[kTextureTableSize];
  return t;
}

int32_t hires() {
  return state().host.hiresTextures ? state().host.hiresTextures() : 1;
}
int32_t cityNumber() {
  return state().host.cityNumber ? state().host.cityNumber() : 0;
}

// Upper-cases at most 16 characters into out (ASCII, as the files hold);
// the length.
size_t upperName(const char* name, char out[17]) {
  size_t i = 0;
  // Stops at a null name, the string's end or 16 characters, so "game01" becomes "GAME01" with
  // length 6.
  for (; name && name[i] && i < 16; ++i) {
    const char c = name[i];
    out[i] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
  }
  out[i] = 0;
  return i;
}

void createPoolTexture(int32_t w, int32_t h, bool half, bool* failed) {
  // Halved only when hi-res is off: a 256 pool texture is then made 128 by 128.
  if (half && hires() == 0) {
    w /= 2;
    h /= 2;
  }
  Renderer& r = ActiveRenderer();
  int32_t handle;
  if (GlideRendererChosen()) {
    // Glide gets no pixels; the other renderer gets black pixels with a grey-ramp palette.
    handle = r.CreateTexture(nullptr, w, h, nullptr, 0, false, false, kSource, 407);
  } else {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h), 0);
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
    handle = r.CreateTexture(pixels.data(), w, h, palette, 0, false, false, kSource, 407);
  }
  // Only created handles are kept, so ResetSurfaces releases nothing that failed.
  if (handle >= 0) state().poolHandles.push_back(handle);
  if (failed) *failed = handle < 0;
}

void buildPool() {
  // Set first so Load does not build the pool a second time.
  state().poolBuilt = true;
  createPoolTexture(32, 32, false, nullptr);
  for (int i = 0; i < 3; ++i) createPoolTexture(256, 256, false, nullptr);
  for (int i = 0; i < 5; ++i) createPoolTexture(128, 128, false, nullptr);
  if (hires() == 0)
    for (int i = 0; i < 8; ++i) createPoolTexture(128, 128, false, nullptr);
  switch (cityNumber()) {
    case 3: case 5: case 7: case 8: case 14: case 15: case 16: case 17: case 20:
      for (int i = 0; i < 5; ++i) createPoolTexture(256, 256, true, nullptr);
      break;
    default:
      break;
  }
  for (int i = 0; i < 4; ++i) createPoolTexture(256, 256, true, nullptr);
  // The last stage adds a 128 texture every round and a 64 texture every other round, stopping at
  // the first 64 that fails: at most 512 and 256 more.
  for (int round = 0; round < 512; ++round) {
    createPoolTexture(128, 128, true, nullptr);
    if (round % 2 == 0) {
      bool failed = false;
      createPoolTexture(64, 64, true, &failed);
      if (failed) break;
    }
  }
}

[[noreturn]] void brokenDatabase(const char* detail) {
  RenderFatal("Invalid texture database found.", detail, kSource, 208);
  // Ends the process even if the fatal report returns, as [[noreturn]] requires.
  std::abort();
}

// Reads the entry's image from its database; false (the texture stays
// without a device texture) when there is none to read.
bool readImage(TextureRecord& t, ImageFile& image) {
  State& s = state();
  if (t.file < 0 || t.file >= int32_t(s.files.size()) || !s.files[size_t(t.file)].file) return false;
  OpenDatabase& db = s.files[size_t(t.file)];
  // The image needs at least 8 bytes before the file's end and a successful seek.
  if (int64_t(t.imageOffset) + 8 > db.end || !db.file->seek(t.imageOffset, SEEK_SET)) {
    DebugPrint("Texture '%s' has its image outside its database\n", t.name);
    return false;
  }
  // The stream stops at the database's end, so a bad image cannot read past its file.
  SlFileImageStream stream(*db.file, db.end);
  if (!image.LoadFromStream(stream) || !image.pixels || image.width <= 0 || image.height <= 0) {
    DebugPrint("Texture '%s' has no readable image: %s\n", t.name,
               image.fault().empty() ? "not decoded" : image.fault().c_str());
    return false;
  }
  return true;
}

int32_t select(int32_t index, bool glide) {
  State& s = state();
  Renderer& r = ActiveRenderer();
  // An index outside the table is passed to the renderer unchanged, and -1 is returned.
  if (index < 0 || index >= s.count) {
    r.SelectTexture(index);
    return -1;
  }
  TextureRecord& t = table()[index];
  if (!t.loaded) {
    // Marked before reading so a failed image is not read again; its handle stays -1.
    t.loaded = 1;
    ImageFile image;
    if (readImage(t, image)) {
      if (t.flip) image.FlipVertical();
      // The record keeps the palette as decoded, copied before the non-Glide remap.
      std::memcpy(t.palette, image.palette, 768);
      // The decoded picture's size wins over what the record says.
      t.width = uint32_t(image.width);
      t.height = uint32_t(image.height);
      if (glide) {
        t.handle = r.CreateTexture(image.pixels.get(), image.width, image.height, image.palette,
                                   t.creationFlags, false, false, kSource, 592);
      } else {
        RemapTexturePalette(image.pixels.get(), image.width, image.height, image.palette);
        t.handle = r.CreateTexture(image.pixels.get(), image.width, image.height, image.palette,
                                   t.creationFlags, false, false, kSource, 592);
      }
    } else {
      t.handle = -1;
    }
  }
  r.SelectTexture(t.handle);
  return t.handle;
}
}  // namespace

namespace TextureDb {

void SetHost(const TextureDbHost& host) {
  state().host = host;
}

// Empties the name index, the lookup cache and every record, then builds a new pool.
void Init() {
  State& s = state();
  s.count = 0;
  s.firstIndex = 0;
  s.files.clear();
  s.byName.clear();
  s.lastName[0] = 0;
  s.lastRaw[0] = 0;
  s.lastIndex = -1;
  s.missingCity = false;
  for (int32_t i = 0; i < kTextureTableSize; ++i) table()[i] = TextureRecord{};
  s.poolHandles.clear();
  buildPool();
}

namespace {
// "GAME.TX3" for "game", "GAMEA.TX3" with "HiresTextures" 0.
std::string databaseFileName(const char* name) {
  std::string fileName;
  for (const char* c = name ? name : ""; *c; ++c)
    fileName += char(std::toupper(static_cast<unsigned char>(*c)));
  if (hires() == 0) fileName += "A";
  fileName += ".TX3";
  return fileName;
}
}  // namespace

bool DatabasePresent(const char* name) {
  int32_t size = 0;
  // Only opens and closes the file; nothing is read or added to the table.
  SLAPI::SlFilePtr file = SLAPI::FOPEN(databaseFileName(name), &size);
  if (!file) return false;
  SLAPI::FCLOSE(file);
  return true;
}

bool Load(const char* name, uint8_t flip, uint8_t creationFlags) {
  State& s = state();
  // A Load before Init still builds the pool.
  if (!s.poolBuilt) buildPool();
  const std::string fileName = databaseFileName(name);
  // "city3" gives "CITY3.TX3": a missing city database only sets missingCity, while any other
  // missing database is fatal.
  const bool city = fileName.rfind("CITY", 0) == 0;

  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(fileName, &size);
  if (!file) {
    if (city) {
      s.missingCity = true;
      return false;
    }
    RenderFatal("Missing texture database.", "Failed to load texture database", kSource, 178);
    return false;
  }
  if (int32_t(s.files.size()) >= kTextureDatabaseFiles)
    brokenDatabase("Too many texture databases are open.");
  // Image offsets in the records count from this position, and end bounds later image reads.
  const int64_t start = file->tell();
  const int64_t end = start + size;
  uint8_t head[kTx3HeaderSize];
  Tx3Header header;
  if (size < int32_t(kTx3HeaderSize) || file->read(head, sizeof head) != sizeof head || !ParseTx3Header(head, &header) ||
      (header.version != kTx3Version && header.version != kTx3OldVersion)) {
    // Not a database this game reads: closed and forgotten.
    SLAPI::FCLOSE(file);
    return false;
  }
  if (header.version == kTx3OldVersion) {
    SLAPI::FCLOSE(file);
    RenderFatal("Invalid texture database found.", "No longer support old texture format.",
                kSource, 208);
    return false;
  }
  // Done in 64 bits so a huge count cannot wrap; size is already at least the header size, so the
  // subtraction cannot wrap either.
  if (uint64_t(header.count) * kTx3RecordSize > uint64_t(size) - kTx3HeaderSize) {
    SLAPI::FCLOSE(file);
    brokenDatabase("The texture database is cut short.");
  }
  if (int64_t(s.count) + header.count > kTextureTableSize) {
    SLAPI::FCLOSE(file);
    brokenDatabase("Too many textures in the texture databases.");
  }
  std::vector<uint8_t> records(size_t(header.count) * kTx3RecordSize);
  if (!records.empty() && file->read(records.data(), records.size()) != records.size()) {
    SLAPI::FCLOSE(file);
    brokenDatabase("The texture database is cut short.");
  }
  const int32_t fileIndex = int32_t(s.files.size());
  s.files.push_back({std::move(file), end});
  // firstIndex becomes the first index of this file's records, which BindPolygonTexture counts
  // from when it gets no names.
  s.firstIndex = s.count;
  for (uint32_t i = 0; i < header.count; ++i) {
    const Tx3Record rec = ParseTx3Record(
        std::span<const uint8_t>(records).subspan(i * kTx3RecordSize).first<kTx3RecordSize>());
    TextureRecord& t = table()[s.count];
    t = TextureRecord{};
    std::memcpy(t.name, rec.name, 17);
    std::memcpy(t.linkedName, rec.linked, 17);
    t.value = rec.value;
    t.remap = rec.flags;
    // Clamped so the 32-bit field cannot wrap; readImage then refuses an offset past the file's
    // end.
    t.imageOffset = uint32_t(std::min<int64_t>(int64_t(rec.imageOffset) + start, UINT32_MAX));
    t.file = fileIndex;
    t.width = rec.width;
    t.height = rec.height;
    t.flip = flip;
    t.creationFlags = creationFlags;
    char upper[17];
    upperName(t.name, upper);
    s.byName.emplace(upper, s.count);
    ++s.count;
  }
  return true;
}

int32_t Find(const char* name, int32_t* frameCount, int32_t* width, int32_t* height,
             bool* found) {
  State& s = state();
  // The quickest path: with no outputs asked for, the exact spelling of the last name (case
  // counts, first 16 characters) returns its index at once.
  if (s.lastIndex >= 0 && name && !width && !height && !frameCount &&
      std::strncmp(name, s.lastRaw, sizeof s.lastRaw) == 0) {
    if (found) *found = true;
    return s.lastIndex;
  }
  char upper[17];
  const size_t length = upperName(name, upper);
  int32_t index = -1;
  // The same name spelled in another case still hits the cache.
  if (s.lastIndex >= 0 && std::strcmp(upper, s.lastName) == 0) {
    index = s.lastIndex;
  } else {
    auto it = s.byName.find(std::string_view(upper, length));
    if (it != s.byName.end()) index = it->second;
  }
  if (found) *found = index >= 0;
  if (index < 0) {
    DebugPrint("Failed to locate texture '%s'\n", name ? name : "");
    // Not found gives 0, which is also the first record's index, so only found tells the two
    // apart.
    return 0;
  }
  const TextureRecord& t = table()[index];
  if (width) *width = int32_t(t.width);
  if (height) *height = int32_t(t.height);
  if (frameCount) {
    // Counts the record found and the records after it that share the name less its last three
    // characters: "FIRE001" followed by "FIRE002", "FIRE003" and "SMOKE" gives 3. Names of three
    // characters or fewer leave the frame count unchanged.
    if (length > 3) {
      const size_t stem = length - 3;
      int32_t n = 1;
      for (int32_t i = index + 1; i < s.count; ++i) {
        char other[17];
        upperName(table()[i].name, other);
        if (std::strncmp(other, upper, stem) != 0) break;
        ++n;
      }
      *frameCount = n;
    }
  }
  // The cache is updated only after a successful lookup.
  std::memcpy(s.lastName, upper, sizeof upper);
  size_t n = 0;
  for (; n < 16 && name[n]; ++n) s.lastRaw[n] = name[n];
  s.lastRaw[n] = 0;
  s.lastIndex = index;
  return index;
}

// Each entry point forces one renderer's path; Select chooses by the active renderer.
int32_t SelectD3D(int32_t index) {
  return select(index, false);
}
int32_t SelectGlide(int32_t index) {
  return select(index, true);
}
int32_t Select(int32_t index) {
  return GlideRendererChosen() ? SelectGlide(index) : SelectD3D(index);
}

// Decodes a fresh copy, flipped as Select would flip it, without making a device texture or
// marking the record loaded.
bool ReadImage(int32_t index, ImageFile* out) {
  if (!out || index < 0 || index >= state().count) return false;
  TextureRecord& t = table()[index];
  if (!readImage(t, *out)) return false;
  if (t.flip) out->FlipVertical();
  return true;
}

int32_t GetInfo(int32_t index, float* value) {
  if (index < 0 || index >= state().count) return 0;
  if (value) *value = table()[index].value;
  // The linked index is 0 until Relink sets it.
  return table()[index].linked;
}

void GetPalette(uint8_t out[768], int32_t index) {
  if (index < 0 || index >= state().count) return;
  // The palette is the decoded one only after the texture has first been selected.
  std::memcpy(out, table()[index].palette, 768);
}

void Relink() {
  for (int32_t i = 0; i < state().count; ++i) {
    TextureRecord& t = table()[i];
    // Goes through Find, so a linked name the table lacks gives 0 and also moves the lookup cache.
    t.linked = t.linkedName[0] ? Find(t.linkedName) : 0;
  }
}

void ResetSurfaces() {
  // The textures the database made go back to the renderer before the pool
  // and the images are made again: slots kept across restores would run
  // out after a few of them. Textures others made (the HUD's) stay theirs.
  State& s = state();
  Renderer& r = ActiveRenderer();
  for (const int32_t handle : s.poolHandles) r.ReleaseTexture(handle);
  s.poolHandles.clear();
  for (int32_t i = 0; i < s.count; ++i) {
    TextureRecord& t = table()[i];
    if (t.loaded && t.handle >= 0) r.ReleaseTexture(t.handle);
    t.handle = -1;
    t.loaded = 0;
  }
  // Cleared so buildPool makes every pool texture again.
  s.poolBuilt = false;
  buildPool();
}

void Report(const char* label, int32_t handle) {
  const char* name = "noname";
  for (int32_t i = 0; i < state().count; ++i) {
    // The first record with this handle gives the name; "noname" when none has it.
    if (table()[i].handle == handle) {
      name = table()[i].name;
      break;
    }
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s (%d)(%s)\n", label ? label : "", handle, name);
  // Nothing is shown unless the host gives a message callback.
  if (state().host.message) state().host.message(text);
}

void BindPolygonTexture(MeshPoly& polygon, const char* const* names, int32_t nameCount,
                        bool select) {
  State& s = state();
  const int32_t material = polygon.number;
  int32_t texture;
  if (names) {
    // Materials count from 1 into the names; one outside them gets texture 0.
    if (material < 1 || material > nameCount) {
      DebugPrint("Polygon material %d has no texture name (%d names)\n", material, nameCount);
      texture = 0;
    } else {
      texture = Find(names[material - 1]);
    }
    if (select) {
      // The first selection after a missing city database writes all the names to the usage log,
      // once.
      if (s.missingCity) {
        for (int32_t i = 0; i < nameCount; ++i) LogCityTexture(names[i]);
        s.missingCity = false;
      }
      Select(texture);
    }
  } else {
    // Without names the material counts into the database loaded last; an
    // index outside the table selects no texture, and the polygon draws in
    // its colours.
    const int64_t index = int64_t{material} - 1 + s.firstIndex;
    texture = index >= 0 && index < s.count ? int32_t(index) : -1;
  }
  // Three vertices wins over four and eight; a polygon with none of the flags counts as three.
  const int32_t corners = polygon.flags & kPolyThree   ? 3
                          : polygon.flags & kPolyFour  ? 4
                          : polygon.flags & kPolyEight ? 8
                                                       : 3;
  if (polygon.uv) {
    float minU = polygon.uv[0].u, minV = polygon.uv[0].v;
    for (int32_t i = 1; i < corners; ++i) {
      minU = std::min(minU, polygon.uv[i].u);
      minV = std::min(minV, polygon.uv[i].v);
    }
    auto shift = [](float m) -> float {
      if (!std::isfinite(m)) return 0.0f;
      // Moves the lowest u or v by a whole number, so the texture repeats the same way: -0.3
      // becomes 0.7 and 2.5 becomes 0.5. A non-finite minimum is left unmoved.
      if (m < 0.0f) return std::floor(1.0f - m);
      if (m >= 1.0f) return -std::floor(m);
      return 0.0f;
    };
    const float du = shift(minU), dv = shift(minV);
    float su = 1.0f, sv = 1.0f;
    // Glide's scale is applied after the shift, and only for an index inside the table.
    if (GlideRendererChosen() && texture >= 0 && texture < s.count)
      GlideTextureScale(int32_t(table()[texture].width), int32_t(table()[texture].height), &su, &sv);
    for (int32_t i = 0; i < corners; ++i) {
      polygon.uv[i].u = (polygon.uv[i].u + du) * su;
      polygon.uv[i].v = (polygon.uv[i].v + dv) * sv;
    }
  }
  polygon.texture = texture;
}

void LogCityTexture(const char* name) {
  State& s = state();
  // The log is opened on first use and begins with one "begin" line; a failed open drops this name
  // and is tried again on the next call.
  if (!s.usageLog) {
    char fileName[32];
    std::snprintf(fileName, sizeof fileName, "CITY%d.MSH", cityNumber());
    s.usageLog = platform::File::open(fileName, "w");
    if (!s.usageLog) return;
    s.usageLog.printf("begin city%d\n", cityNumber());
  }
  s.usageLog.printf("texture %s\n", name ? name : "");
}

void CloseUsageLog() {
  State& s = state();
  if (!s.usageLog) return;
  s.usageLog.write("end\n");
  s.usageLog.close();
  // Reset so the next logged name opens the file again, which starts it empty.
  s.usageLog = platform::File();
}

// Closes the open databases and forgets the records and lookups; device textures already made and
// the pool are left as they are.
void FreeAll() {
  State& s = state();
  for (auto& db : s.files)
    if (db.file) SLAPI::FCLOSE(db.file);
  s.files.clear();
  s.byName.clear();
  s.count = 0;
  s.firstIndex = 0;
  s.lastName[0] = 0;
  s.lastRaw[0] = 0;
  s.lastIndex = -1;
}

int32_t Count() {
  return state().count;
}
const TextureRecord* Record(int32_t index) {
  // Null for any index outside the loaded records.
  return index >= 0 && index < state().count ? &table()[index] : nullptr;
}
int32_t FirstIndexOfLastDatabase() {
  return state().firstIndex;
}
bool MissingCity() {
  return state().missingCity;
}

}  // namespace TextureDb
