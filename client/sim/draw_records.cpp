// The log of what the world asked the renderer to draw, and the world's
// visibility entries (see render_assets.h).
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "client/sim/render_assets.h"
#include "client/util/call_probe.h"

namespace {
std::vector<DrawRecord>* gDrawLog = nullptr;

void logDraw(const DrawRecord& draw) {
  if (gDrawLog) gDrawLog->push_back(draw);
}
}  // namespace

void logDrawRecord(const DrawRecord& draw) {
  logDraw(draw);
}

void setDrawRecordLog(std::vector<DrawRecord>* log) {
  gDrawLog = log;
}

static_assert(sizeof(WorldPoint) == 3 * sizeof(int32_t), "a position is three words");
VisEntry* NewVisEntry(const WorldPoint& position) {
  return VisTest::Alloc(&position.x);
}
void FreeVisEntry(VisEntry* entry) {
  VisTest::Free(entry);
}
