// Least stand-ins of the renderer's assets (see render_assets.h).
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "client/sim/least_calls.h"
#include "client/sim/render_assets.h"

namespace {
// Stays null until setLeastDrawLog installs a log. While it is null, every draw passed to
// logLeastDraw is dropped.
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

namespace VisTest {
// NewEntry hands Alloc only the address of position.x. This check makes sure the whole position is
// three packed words with no padding, and the position must outlive the entry.
static_assert(sizeof(WorldPoint) == 3 * sizeof(int32_t), "a position is three words");
VisEntry* NewEntry(const WorldPoint& position) {
  return Alloc(&position.x);
}
void FreeEntry(VisEntry* entry) {
  Free(entry);
}
}  // namespace VisTest
