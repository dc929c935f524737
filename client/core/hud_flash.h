// Flashing HUD elements and the numbered help cards shown over the view.
#pragma once

#include <cstdint>

namespace HudFlash {

inline constexpr int32_t kRowCount = 43;
inline constexpr int32_t kElementRows = 9;   // rows 0..8 can flash; bit = row
inline constexpr uint32_t kCardBit = 0x200;  // bit 9: the help cards
inline constexpr int32_t kQueueSize = 4;

struct Row {
  int32_t index;
  int32_t anchor;  // HUD panel the position is anchored to
  const char* image;
  int32_t x;
  int32_t y;
};
extern const Row kRows[kRowCount];

void Init();  // clears the flash state
// The game's end: clears the flash state and forgets the rows' images and
// positions, whose textures go with the game.
void Shutdown();
void Load();  // images and screen positions of every row
// Lights the elements of the mask until now + duration; returns the end tick.
uint32_t Set(uint32_t mask, int32_t duration);
void ShowHelp(int32_t row);
void HideHelp(int32_t row);
void OnKey(int32_t character);
void Draw();

uint32_t litMask();
uint32_t endTick();
int32_t queuedCount();
int32_t queueEntry(int32_t i);  // 0 when empty
// The grey level of the lit elements at the current tick.
int32_t intensity();
void screenPosition(int32_t row, int32_t* x, int32_t* y);

}  // namespace HudFlash
