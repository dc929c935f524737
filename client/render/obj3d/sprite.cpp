/*
 * Keeps one sprite's frame selection as texture coordinates and a texture index. Create or
 * BindTexture runs setup, which fixes the grid of cells and marks the sprite created. SelectFrame
 * then maps a frame number, play mode and orientation to a texture and a u/v rectangle. SetColour
 * unpacks an ARGB word into the four shared corner records the corners pointers point at.
 */
#include "client/render/obj3d/sprite.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "client/render/obj3d/texture_db.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"

Sprite::Sprite() {
  for (int i = 0; i < 4; ++i) corners[i] = &cornerRecords[i];
  // Forces the colour to differ from white, so SetColour below is not skipped and really writes
  // the corner records.
  colour = 0;
  SetColour(0xFFFFFFFF);
}

void Sprite::writeCorners() {
  for (ColourRecord& c : cornerRecords) {
    // For 0x80FF4020 this gives a=128, r=255, g=64, b=32, with the packed word kept as given.
    c.a = float(colour >> 24);
    c.r = float((colour >> 16) & 0xFF);
    c.g = float((colour >> 8) & 0xFF);
    c.b = float(colour & 0xFF);
    c.packed = colour;
  }
}

void Sprite::SetColour(uint32_t argb) {
  // An unchanged colour leaves the corner records as they are.
  if (argb == colour) return;
  colour = argb;
  writeCorners();
}

void Sprite::setup(int32_t index, int32_t texW, int32_t texH, int32_t cellW, int32_t cellH,
                   int32_t first, int32_t count, bool frames, uint32_t argb) {
  currentFrame = 0;
  textureOffset = 0;
  created = 1;
  SetColour(argb);
  baseTexture = index;
  texture = index;
  frameCount = count;
  halfCount = count / 2;
  firstFrame = first;
  textureWidth = texW;
  textureHeight = texH;
  cellWidth = cellW;
  cellHeight = cellH;
  frameTextures = frames ? 1 : 0;
  // For a 256-wide texture with 64-wide cells this is 4 cells per row and cellU 0.25.
  cellsPerRow = texW / cellW;
  cellsPerColumn = texH / cellH;
  cellsPerTexture = cellsPerRow * cellsPerColumn;
  cellU = texW > 0 ? float(cellW) / float(texW) : 0.0f;
  cellV = texH > 0 ? float(cellH) / float(texH) : 0.0f;
  invWidth = texW > 0 ? 1.0f / float(texW) : 0.0f;
  invHeight = texH > 0 ? 1.0f / float(texH) : 0.0f;
  valid = 1;
}

bool Sprite::Create(const char* name, int32_t texW, int32_t texH, int32_t cellW, int32_t cellH,
                    int32_t first, int32_t count, bool frames, uint32_t argb) {
  // The name is kept (cut to 16 characters) even when the sizes are refused below.
  std::snprintf(textureName, sizeof textureName, "%s", name ? name : "");
  // A zero cell or frame count would divide by zero when a frame is chosen.
  if (cellW < 1 || cellH < 1 || count < 1) return false;
  setup(TextureDb::Find(textureName), texW, texH, cellW, cellH, first, count, frames, argb);
  return true;
}

int32_t Sprite::BindTexture(const char* name) {
  std::snprintf(textureName, sizeof textureName, "%s", name ? name : "");
  int32_t frames = 1, w = 0, h = 0;
  bool found = false;
  const int32_t index = TextureDb::Find(textureName, &frames, &w, &h, &found);
  if (!found) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "Failed to locate texture '%s'", textureName);
    RenderFatal("Invalid texture database encountered.", detail, "GameClient\\obj3d\\anim", 0);
    return 1;
  }
  // One frame per texture, each the whole texture, tinted light grey; a zero size from the
  // database is raised to 1 so the cell divisions in setup stay defined.
  setup(index, w, h, w > 0 ? w : 1, h > 0 ? h : 1, 0, frames > 0 ? frames : 1, true, 0xFFC0C0C0);
  return 1;
}

void Sprite::UseFrameTextures(int32_t count) {
  frameTextures = 1;
  // A frame count below 1 would leave no frame to choose.
  if (count >= 1) {
    // A count below 1 keeps the frame count already set.
    frameCount = count;
    halfCount = count / 2;
  }
}

bool Sprite::SelectFrame(int32_t frame, int32_t playMode, int32_t newOrientation) {
  if (!created || frameCount < 1) return false;
  int32_t index;
  if (playMode == 0) {
    if (frame >= frameCount) {
      valid = 0;
      return false;
    }
    // Frames before the first play as the first.
    index = frame < 0 ? 0 : frame;
  } else {
    // Wraps negative frames too: frame -1 of 5 gives 4.
    index = ((frame % frameCount) + frameCount) % frameCount;
    // Back and forth mirrors the upper half: with 8 frames index 6 becomes 2, so the run is
    // 0,1,2,3,4,3,2,1.
    if (playMode == 2 && index > frameCount / 2) index = 2 * (frameCount / 2) - index;
  }
  int32_t n = index + firstFrame;
  currentFrame = n;
  orientation = newOrientation;
  if (frameTextures) {
    texture = baseTexture + n;
    ua = 0.0f;
    va = 0.0f;
    ub = 0.999f;
    vb = 0.999f;
  } else {
    // Cells past one texture continue in the following textures: with 16 cells per texture, cell
    // 18 is cell 2 of baseTexture + 1.
    if (cellsPerTexture > 0 && n >= cellsPerTexture) {
      texture = baseTexture + n / cellsPerTexture;
      n %= cellsPerTexture;
    } else {
      texture = baseTexture;
    }
    const int32_t perRow = cellsPerRow > 0 ? cellsPerRow : 1;
    const int32_t column = n % perRow, row = n / perRow;
    ua = float(column) * cellU;
    ub = ua + cellU;
    va = float(row) * cellV;
    vb = va + cellV;
    if (flip) {
      // Flipped sprites count v from the bottom.
      va = 0.999f - va;
      vb = 0.999f - vb;
    }
  }
  if (newOrientation == 4) {
    constexpr float inset = 1.0f / 64.0f;
    ua += inset;
    ub -= inset;
    va += inset;
    vb -= inset;
  } else if (frameTextures) {
    if (newOrientation == 1) std::swap(ua, ub);
    if (newOrientation == 2) std::swap(va, vb);
    if (newOrientation == 3) {
      std::swap(ua, va);
      std::swap(ub, vb);
    }
  }
  if (GlideRendererChosen()) {
    // Under Glide the coordinates are scaled by 256.
    ua *= 256.0f;
    ub *= 256.0f;
    va *= 256.0f;
    vb *= 256.0f;
  }
  valid = 1;
  return true;
}
