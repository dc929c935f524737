/*
 * Writes the back end's scene dump and plays it back. DirectDumpOpen creates the next numbered
 * file, and while it is open DirectDumpLine and DirectDumpPolygon append text lines to it until
 * DirectDumpClose. The replay reads a whole file into memory and walks it with TokenFile line by
 * line. It turns POLYGON/POINT/POLYOUT groups and one-value state lines back into back-end calls
 * inside a single BeginScene/EndScene pair.
 */
#include "client/render/direct_dump.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <strings.h>

#include "client/render/direct_textures.h"
#include "client/util/token_file.h"
#include "platform/os/file.h"

namespace {

// Every writer checks gDumpOpen first, so with no open dump they return at once.
platform::File gDump;
bool gDumpOpen = false;
// Numbers the next dump file; it advances on each open, even one whose file fails to open.
int32_t gDumpCounter = 0;

// Most vertices a replayed polygon can hold, and so the width of the pointsSet bit mask.
constexpr int32_t kReplayVertices = 10;

// Matching ignores case, so a "polygon" keyword also matches the POLYGON lines that are written.
bool is(const char* token, const char* keyword) {
  return strcasecmp(token, keyword) == 0;
}

// Saturates instead of wrapping: "5000000000" gives INT32_MAX; text without digits gives 0.
int32_t toInt(const char* token) {
  const long long v = std::strtoll(token, nullptr, 10);
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(v);
}

float toFloat(const char* token) {
  return std::strtof(token, nullptr);
}

void replay(TokenFile& file) {
  DirectBeginScene(false);
  DirectVertex vertices[kReplayVertices] = {};
  int32_t vertexCount = 0;
  // The points given since the last POLYGON line: one with gaps is not
  // drawn.
  uint32_t pointsSet = 0;
  int32_t slotTurn = 0;
  int32_t alphaState = 0;
  for (int n; (n = file.NextLine()) > 0;) {
    const char* key = file.Token(0);
    if (is(key, "polygon")) {
      if (n != 2) continue;
      // A negative or oversized count is clamped into 0..10, and the record of given points starts
      // empty.
      vertexCount = std::clamp(toInt(file.Token(1)), 0, kReplayVertices);
      pointsSet = 0;
    } else if (is(key, "POINT")) {
      // Ten tokens: the keyword, the index and the eight vertex fields, in DirectDumpPolygon's
      // order.
      if (n != 10) continue;
      const int32_t i = toInt(file.Token(1));
      if (i < 0 || i >= kReplayVertices) continue;
      pointsSet |= 1u << i;
      DirectVertex& v = vertices[i];
      v.x = toFloat(file.Token(2));
      v.y = toFloat(file.Token(3));
      v.z = toFloat(file.Token(4));
      v.rhw = toFloat(file.Token(5));
      // Colours are written with %d, so 0xFFFFFFFF is read back as -1 and the cast restores
      // 0xFFFFFFFF.
      v.diffuse = static_cast<uint32_t>(toInt(file.Token(6)));
      v.specular = static_cast<uint32_t>(toInt(file.Token(7)));
      v.u = toFloat(file.Token(8));
      v.v = toFloat(file.Token(9));
    } else if (is(key, "POLYOUT")) {
      // The low vertexCount bits: 4 vertices give 0b1111. Each of these points must have arrived
      // since the POLYGON line, and fewer than 3 draw nothing.
      const uint32_t needed = (1u << vertexCount) - 1;
      if (vertexCount >= 3 && (pointsSet & needed) == needed)
        DirectDrawPolygon(vertexCount, vertices);
    } else if (n == 2) {
      const int32_t value = toInt(file.Token(1));
      if (is(key, "TextureState")) {
        DirectSetTextureState(value);
      } else if (is(key, "SetTexture")) {
        // Slots of the recorded run mean nothing here: take 0..3 in turn,
        // 4 while blending.
        if (value == -1) {
          DirectSetTexture(-1);
        } else if (alphaState != 0) {
          DirectSetTexture(4);
        } else {
          DirectSetTexture(slotTurn);
          slotTurn = (slotTurn + 1) & 3;
        }
      } else if (is(key, "Zmode")) {
        DirectSetZMode(value);
      } else if (is(key, "AlphaState")) {
        // Kept so that later SetTexture lines take slot 4 while blending.
        alphaState = value;
        DirectSetAlphaState(value);
      } else if (is(key, "Filter")) {
        DirectSetFilter(value);
      } else if (is(key, "ColorKey")) {
        DirectSetColorKey(value);
      } else if (is(key, "CullMode")) {
        DirectSetCullMode(value);
      } else if (is(key, "SetSpecular")) {
        DirectSetSpecular(value);
      }
    }
  }
  DirectEndScene();
  file.Close();
}

}  // namespace

void DirectDumpOpen() {
  if (gDumpOpen) DirectDumpClose();
  // Files run scene0.txt, scene1.txt and onward in the working directory; any open dump is closed
  // first.
  const std::string name = "scene" + std::to_string(gDumpCounter) + ".txt";
  ++gDumpCounter;
  gDump = platform::File::open(name, "w");
  gDumpOpen = gDump.isOpen();
}

void DirectDumpClose() {
  if (gDumpOpen) gDump.close();
  gDumpOpen = false;
}

bool DirectDumping() {
  return gDumpOpen;
}

void DirectDumpLine(const char* format, ...) {
  if (!gDumpOpen) return;
  // vsnprintf cuts anything beyond 511 characters, and each line gets its own newline.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gDump.write(std::string_view(line));
  gDump.write(std::string_view("\n"));
}

void DirectDumpPolygon(int32_t count, const DirectVertex* vertices) {
  if (!gDumpOpen) return;
  DirectDumpLine("POLYGON %d", count);
  // With null vertices only POLYGON and POLYOUT are written, and the replay has no points to draw
  // for them.
  for (int32_t i = 0; vertices != nullptr && i < count; ++i) {
    const DirectVertex& v = vertices[i];
    DirectDumpLine("POINT %d %f %f %f %f %d %d %f %f", i, v.x, v.y, v.z, v.rhw,
                   static_cast<int32_t>(v.diffuse), static_cast<int32_t>(v.specular), v.u, v.v);
  }
  DirectDumpLine("POLYOUT");
}

int32_t DirectDumpCounter() {
  return gDumpCounter;
}

void DirectDumpReset() {
  DirectDumpClose();
  gDumpCounter = 0;
}

void DirectReplayScene(const char* fileName) {
  // Dumps are written in the working directory; they are read back from
  // there (a missing file replays as an empty scene).
  std::vector<uint8_t> bytes;
  // The file is read whole in 64 KiB chunks. If it cannot be opened, the byte vector stays empty
  // and the replay still opens and ends a scene.
  platform::File in = platform::File::open(fileName != nullptr ? fileName : "", "rb");
  if (in) {
    uint8_t chunk[65536];
    for (size_t got; (got = in.read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
  }
  DirectReplaySceneBytes(bytes.data(), bytes.size());
}

void DirectReplaySceneBytes(const uint8_t* data, size_t size) {
  TokenFile file;
  file.OpenMemory(data, size);
  replay(file);
}
