// Least stand-ins of the renderer's assets (see render_assets.h).
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "client/util/call_probe.h"
#include "client/sim/render_assets.h"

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

namespace VisTest {
static_assert(sizeof(WorldPoint) == 3 * sizeof(int32_t), "a position is three words");
VisEntry* NewEntry(const WorldPoint& position) {
  return Alloc(&position.x);
}
void FreeEntry(VisEntry* entry) {
  Free(entry);
}
}  // namespace VisTest
