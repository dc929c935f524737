// Least stand-ins of the renderer's assets (see render_assets.h).
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "client/sim/least_calls.h"
#include "client/sim/render_assets.h"

namespace {
std::vector<LeastDraw>* gDrawLog = nullptr;

void logDraw(const LeastDraw& draw) {
  if (gDrawLog) gDrawLog->push_back(draw);
}
}  // namespace

void logLeastDraw(const LeastDraw& draw) {
  logDraw(draw);
}

void setLeastDrawLog(std::vector<LeastDraw>* log) {
  gDrawLog = log;
}

namespace RenderPipe {
bool DrawSprite(Sprite* sprite, int32_t, int32_t, int32_t, float size, int32_t kind) {
  if (sprite) {
    LeastDraw d;
    d.call = "RenderPipe::DrawSprite";
    d.asset = sprite;
    d.kind = kind;
    d.colour = sprite->colour;
    d.secondColour = sprite->secondColour;
    d.frame = sprite->currentFrame;
    d.orientation = sprite->orientation;
    d.size = size;
    logDraw(d);
  }
  return leastCall("RenderPipe::DrawSprite", sprite, false);
}
}  // namespace RenderPipe

namespace VisTest {
static_assert(sizeof(WorldPoint) == 3 * sizeof(int32_t), "a position is three words");
VisEntry* NewEntry(const WorldPoint& position) {
  return Alloc(&position.x);
}
void FreeEntry(VisEntry* entry) {
  Free(entry);
}
}  // namespace VisTest
