// An animated, camera-facing textured quad: its frames are cells of one
// texture laid out in a grid (continuing into the following textures of the
// database when one is full) or whole consecutive textures.
#pragma once

#include <cstdint>

#include "client/render/obj3d/mesh.h"

class Sprite {
 public:
  Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // Cell width, height and frame count below 1 are refused (false, the
  // sprite stays not created).
  bool Create(const char* textureName, int32_t textureWidth, int32_t textureHeight,
              int32_t cellWidth, int32_t cellHeight, int32_t firstFrame, int32_t frameCount,
              bool frameTextures, uint32_t colour);
  // Frames are the named texture and the ones after it that share its name
  // less the last three characters. A texture the database lacks ends the
  // game.
  int32_t BindTexture(const char* textureName);
  // Play mode 0 once (false past the last frame), 1 loop, 2 back and forth.
  // Orientation 4 insets the cell; for frame-texture sprites 1 mirrors, 2
  // flips and 3 swaps the axes.
  bool SelectFrame(int32_t frame, int32_t playMode, int32_t orientation);
  void SetColour(uint32_t argb);
  void SetSecondColour(uint32_t word) { secondColour = word; }
  void UseFrameTextures(int32_t count);
  void SetTextureOffset(int32_t n) { textureOffset = n; }
  const char* Name() const { return textureName; }

  uint8_t valid = 0;
  float ua = 0, va = 0, ub = 0.999f, vb = 0.999f;
  int32_t currentFrame = 0;
  uint32_t colour = 0;
  int32_t baseTexture = 0;
  uint8_t created = 0;
  uint32_t secondColour = 0;
  ColourRecord cornerRecords[4];
  const ColourRecord* corners[4] = {};
  int32_t texture = 0;
  int32_t textureOffset = 0;
  int32_t frameCount = 0, halfCount = 0, firstFrame = 0;
  int32_t textureWidth = 0, textureHeight = 0, cellWidth = 0, cellHeight = 0;
  int32_t cellsPerRow = 0, cellsPerColumn = 0, cellsPerTexture = 0;
  float cellU = 0, cellV = 0, invWidth = 0, invHeight = 0;
  uint8_t frameTextures = 0;
  char textureName[17] = {};
  uint8_t flip = 0;
  // Kept for the drawing code.
  int32_t orientation = 0;

 private:
  void setup(int32_t texture, int32_t textureWidth, int32_t textureHeight, int32_t cellWidth,
             int32_t cellHeight, int32_t firstFrame, int32_t frameCount, bool frameTextures,
             uint32_t colour);
  void writeCorners();
};
