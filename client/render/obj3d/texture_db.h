// The texture database: every texture of the 3D world, known everywhere by
// its index in one table that the .TX3 databases append to. Images are read
// from the database file when a texture is first selected; the files stay
// open for the whole game.
#pragma once

#include <cstdint>

#include "client/util/slapi.h"

class ImageFile;
struct MeshPoly;

inline constexpr int32_t kTextureTableSize = 2000;
inline constexpr int32_t kTextureDatabaseFiles = 11;

struct TextureRecord {
  uint8_t loaded = 0;
  uint32_t width = 0, height = 0;
  int32_t handle = -1;
  int32_t linked = 0;
  uint8_t creationFlags = 0;
  uint8_t palette[768] = {};
  char name[17] = {};
  char linkedName[17] = {};
  float value = 0.0f;
  uint8_t remap = 0;
  uint8_t flip = 0;
  int32_t file = -1;  // index in the open-database list
  uint32_t imageOffset = 0;
};

// What the database asks of the client above the renderer.
struct TextureDbHost {
  // The "HiresTextures" setting.
  int32_t (*hiresTextures)() = nullptr;
  // The current city's number.
  int32_t (*cityNumber)() = nullptr;
  // A line in the message window.
  void (*message)(const char* text) = nullptr;
};

namespace TextureDb {
// Null hooks answer hires 1, city 0 and no message.
void SetHost(const TextureDbHost& host);

void Init();
// Reads a database's records ("game" reads GAME.TX3, or GAMEA.TX3 with
// "HiresTextures" 0). A missing city database answers false; any other
// missing or broken one ends the game.
bool Load(const char* name, uint8_t flip, uint8_t creationFlags);
// Whether the database file Load would read is there.
bool DatabasePresent(const char* name);
// The index of a texture by name; 0 (with a debug line) when it is not
// there. found, when given, says which.
int32_t Find(const char* name, int32_t* frameCount = nullptr, int32_t* width = nullptr,
             int32_t* height = nullptr, bool* found = nullptr);
// Makes the texture current on the back end, reading its image on first
// use; its device handle, or -1.
int32_t SelectD3D(int32_t index);
int32_t SelectGlide(int32_t index);
// SelectD3D or SelectGlide, by the chosen back end.
int32_t Select(int32_t index);
int32_t GetInfo(int32_t index, float* value);
// The texture's picture as its database holds it (turned as the texture
// is); false when there is none to read.
bool ReadImage(int32_t index, ImageFile* out);
void GetPalette(uint8_t out[768], int32_t index);
void Relink();
void ResetSurfaces();
void Report(const char* label, int32_t handle);
void BindPolygonTexture(MeshPoly& polygon, const char* const* names, int32_t nameCount,
                        bool select);
void LogCityTexture(const char* name);
void CloseUsageLog();
// Closes the database files and empties the table (the end of a game).
void FreeAll();

// For tests and tools.
int32_t Count();
const TextureRecord* Record(int32_t index);
int32_t FirstIndexOfLastDatabase();
bool MissingCity();
}  // namespace TextureDb

