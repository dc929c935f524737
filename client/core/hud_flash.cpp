/*
 * Lights HUD elements and queues help cards for a while. Load resolves each row's image by name
 * and turns its 640 x 480 position into a screen point through the client services. Set ORs bits
 * into the lit mask and restarts one shared timer; ShowHelp queues a card row and lights the card
 * bit; OnKey hides cards when their key is pressed. Draw paints the lit rows and stacked cards in
 * a grey that fades over the last 64 ticks, then clears everything once the timer has passed.
 */
#include "client/core/hud_flash.h"

#include <cctype>

#include "client/core/client_services.h"

namespace HudFlash {

// The element rows' anchors and positions in the 640 x 480 layout are ours:
// each sits over the panel whose figure it points at.
const Row kRows[kRowCount] = {
    {0, 1, "HUDbatt", 0, 352},    {1, 1, "HUDhull", 64, 352},   {2, 3, "HUDquant", 512, 0},
    {3, 3, "HUDquick", 512, 128}, {4, 2, "HUDradar", 512, 352}, {5, 1, "HUDshld", 128, 352},
    {6, 6, "HUDtpi", 256, 176},   {7, 3, "HUDweap", 512, 256},  {8, 3, "modbays", 512, 64},
    {9, 6, "help01", 253, 140},   {10, 6, "help02", 253, 140},  {11, 6, "help03", 253, 140},
    {12, 6, "help04", 253, 140},  {13, 6, "help05", 253, 140},  {14, 6, "help06", 253, 140},
    {15, 6, "help07", 253, 140},  {16, 6, "help08", 253, 140},  {17, 6, "help09", 253, 140},
    {18, 6, "help10", 253, 140},  {19, 6, "help11", 253, 140},  {20, 6, "help12", 253, 140},
    {21, 6, "help13", 253, 140},  {22, 6, "help14", 253, 140},  {23, 6, "help15", 253, 140},
    {24, 6, "help16", 253, 140},  {25, 6, "help17", 253, 140},  {26, 6, "help18", 253, 140},
    {27, 6, "help19", 253, 140},  {28, 6, "help20", 253, 140},  {29, 6, "help21", 253, 140},
    {30, 6, "help22", 253, 140},  {31, 6, "help23", 253, 140},  {32, 6, "help24", 253, 140},
    {33, 6, "help25", 253, 140},  {34, 6, "help26", 253, 140},  {35, 6, "help27", 253, 140},
    {36, 6, "help28", 253, 140},  {37, 6, "help29", 253, 140},  {38, 6, "help30", 253, 140},
    {39, 6, "help31", 253, 140},  {40, 6, "help32", 253, 140},  {41, 6, "help33", 253, 140},
    {42, 6, "hat", 253, 140},
};

namespace {

// A row's resolved screen point and image, filled by Load. Shutdown resets them, so Load must run
// again afterwards.
struct Placed {
  int32_t x = 0;
  int32_t y = 0;
  const void* image = nullptr;
};

Placed gPlaced[kRowCount];
uint32_t gMask = 0;
uint32_t gEnd = 0;
// Only ShowHelp appends and only Init empties. HideHelp zeroes entries in place, so gQueued counts
// slots used, not cards showing.
int32_t gQueue[kQueueSize] = {};
int32_t gQueued = 0;

constexpr int32_t kQuadSize = 128;
constexpr int32_t kCardStep = 48;

}  // namespace

// Clears the lit state and the queue but keeps the loaded placements; Draw calls it once the timer
// runs out.
void Init() {
  gMask = 0;
  gEnd = 0;
  gQueued = 0;
  for (int32_t& entry : gQueue) entry = 0;
}

void Shutdown() {
  Init();
  for (Placed& placed : gPlaced) placed = Placed{};
}

void Load() {
  ClientServices& services = clientServices();
  for (int32_t i = 0; i < kRowCount; ++i) {
    gPlaced[i].image = services.TextureDbFind(kRows[i].image);
    services.HudPanelPoint(kRows[i].anchor, kRows[i].x, kRows[i].y, &gPlaced[i].x, &gPlaced[i].y);
  }
}

// One end tick serves every bit: at tick 1000, Set with duration 960 ends at 1960, and a later,
// shorter Set brings the end earlier for bits already lit.
uint32_t Set(uint32_t mask, int32_t duration) {
  gMask |= mask;
  gEnd = clientServices().GameTicks() + static_cast<uint32_t>(duration);
  return gEnd;
}

void ShowHelp(int32_t row) {
  // A full queue drops the card silently. Each queued card restarts the shared timer.
  if (gQueued >= kQueueSize) return;
  gQueue[gQueued++] = row;
  Set(kCardBit, 960);
}

// Zeroes every queued copy of the row; Draw skips zero entries.
void HideHelp(int32_t row) {
  for (int32_t& entry : gQueue) {
    if (entry == row) entry = 0;
  }
}

void OnKey(int32_t character) {
  if (gQueued == 0) return;
  // Upper-cases characters 0 to 255 first, so w and W both hide row 25; other values pass
  // unchanged.
  int32_t key = character >= 0 && character < 256 ? std::toupper(character) : character;
  switch (key) {
    case 13:
      HideHelp(26);
      break;
    case '*':
      HideHelp(24);
      break;
    case '1':
      HideHelp(35);
      break;
    case '2':
      HideHelp(37);
      break;
    case 'A':
      HideHelp(33);
      break;
    case 'C':
      HideHelp(39);
      HideHelp(38);
      break;
    case 'D':
      HideHelp(32);
      break;
    case 'E':
      HideHelp(27);
      break;
    case 'M':
      HideHelp(31);
      break;
    case 'P':
      HideHelp(36);
      break;
    case 'W':
      HideHelp(25);
      break;
    default:
      break;
  }
}

int32_t intensity() {
  // A signed difference, so the tick counter wrapping round still gives the right count. With 10
  // ticks left it gives 128 + 20 = 148; at or past the end, 128; with 64 or more left, 255.
  int32_t remaining = static_cast<int32_t>(gEnd - clientServices().GameTicks());
  if (remaining >= 64) return 255;
  if (remaining < 0) remaining = 0;
  return 128 + 2 * remaining;
}

void Draw() {
  if (gMask == 0) return;
  ClientServices& services = clientServices();
  int32_t level = intensity();
  // Opaque, with the same level in red, green and blue.
  uint32_t grey = 0xFF000000u | static_cast<uint32_t>(level) << 16 |
                  static_cast<uint32_t>(level) << 8 | static_cast<uint32_t>(level);
  for (int32_t row = 0; row < kElementRows; ++row) {
    // Bit r of the mask lights row r, for the first kElementRows rows.
    if (!(gMask & (1u << row))) continue;
    services.DrawScreenQuad(gPlaced[row].image, gPlaced[row].x, gPlaced[row].y, kQuadSize,
                            kQuadSize, grey);
  }
  // Cards stack upward 48 pixels per card drawn, so the third sits 96 above its row's point;
  // cleared or out-of-range entries take no place.
  if ((gMask & kCardBit) && gQueued > 0) {
    int32_t drawn = 0;
    for (int32_t i = 0; i < gQueued; ++i) {
      int32_t row = gQueue[i];
      if (row <= 0 || row >= kRowCount) continue;
      services.DrawScreenQuad(gPlaced[row].image, gPlaced[row].x,
                              gPlaced[row].y - kCardStep * drawn, kQuadSize, kQuadSize, grey);
      ++drawn;
    }
  }
  // A signed comparison: everything clears on the first Draw after the end tick, not at it.
  if (static_cast<int32_t>(services.GameTicks() - gEnd) > 0) Init();
}

uint32_t litMask() {
  return gMask;
}
uint32_t endTick() {
  return gEnd;
}
int32_t queuedCount() {
  return gQueued;
}
int32_t queueEntry(int32_t i) {
  // Out-of-range indexes read 0, the same as a hidden card.
  return i >= 0 && i < kQueueSize ? gQueue[i] : 0;
}

void screenPosition(int32_t row, int32_t* x, int32_t* y) {
  // An out-of-range row leaves x and y untouched.
  if (row < 0 || row >= kRowCount) return;
  *x = gPlaced[row].x;
  *y = gPlaced[row].y;
}

}  // namespace HudFlash
