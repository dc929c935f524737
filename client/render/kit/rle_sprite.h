// Run-length sprites of the raster kit. A sprite set (little-endian words):
// an unused word, the sprite count, then per sprite the offsets of its
// sprite record and palette record from the set's start (palette 0: none).
// A sprite record: two user words; left, top, right, bottom (inclusive,
// relative to the sprite's origin); then one run of control bytes per row,
// c = 2n + f: f 0 and n > 0 the next byte n times; f 1 and n > 0 n literal
// bytes; f 1 and n 0 the next byte counts transparent pixels; 0 ends the row.
// A palette record: an entry count, then {index, red, green, blue} bytes.
// Sprite sets are built by the program itself (RleSpriteEncode).
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/render/kit/raster_kit.h"

// Draws sprite index with its origin at view point (x, y); transparent
// pixels stay. kRasterEmptyRect for an empty sprite, kRasterOutside when
// wholly outside.
int32_t RleSpriteDraw(const RasterView& view, const uint8_t* set, int32_t index, int32_t x,
                      int32_t y);
// The same through the sprite translation table.
int32_t RleSpriteDrawTranslated(const RasterView& view, const uint8_t* set, int32_t index,
                                int32_t x, int32_t y);
void RleSetTranslation(const uint8_t table[256]);
// A copy of the translation table.
void rleTranslationTable(uint8_t out[256]);
// Rewrites the sprite's pixel bytes in place through the translation table.
void RleSpriteTranslate(uint8_t* set, int32_t index);

// The rectangle {left, top, right + 1, bottom} of the pixels the sprite draws
// at (x, y); flag 1 mirrors it about x, flag 2 about y. All zero without rows.
void RleSpriteBounds(const uint8_t* set, int32_t index, int32_t x, int32_t y, int32_t flags,
                     int32_t rect[4]);

// Encodes the clip's pixels that differ from key as one sprite record whose
// origin is view point (hotX, hotY); returns its size (out null: measures).
int32_t RleSpriteEncode(const RasterView& view, uint8_t key, int32_t hotX, int32_t hotY,
                        uint8_t* out);

int32_t RleSpriteCount(const uint8_t* set);
int32_t RleSpriteUserWord0(const uint8_t* set, int32_t index);
int32_t RleSpriteUserWord1(const uint8_t* set, int32_t index);
// (width << 16) | height and (left << 16) | (top & 0xFFFF).
int32_t RleSpriteSize(const uint8_t* set, int32_t index);
int32_t RleSpriteOrigin(const uint8_t* set, int32_t index);
void RleSpriteApplyPalette(const uint8_t* set, int32_t index, uint8_t palette[768]);
// Palette entries as words (index | red << 8 | green << 16 | blue << 24);
// the entry count, 0 for none.
int32_t RleSpriteGetPaletteWords(const uint8_t* set, int32_t index, uint32_t* words);
int32_t RleSpritePutPaletteWords(uint8_t* set, int32_t index, const uint32_t* words);
// Distinct sprite (palette) records; lists the first index of each.
int32_t RleSpriteUniqueImages(const uint8_t* set, int32_t* firstIndices);
int32_t RleSpriteUniquePalettes(const uint8_t* set, int32_t* firstIndices);

// The sprite record of an index (for callers that build sets).
const uint8_t* rleSpriteRecord(const uint8_t* set, int32_t index);
inline constexpr size_t kRleSpriteHeader = 24;
