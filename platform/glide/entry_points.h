// The entry points of each library that do real work, by decorated name,
// and the devices behind them.
#pragma once

#include <vector>

#include "platform/glide/device.h"
#include "platform/os/library.h"

namespace platform::glide {

Device& device3();
Device& device2();

std::vector<LibraryExport> glide3Exports();
std::vector<LibraryExport> glide2Exports();

template <typename Fn>
LibraryExport exportOf(const char* name, Fn* fn) {
  return {name, reinterpret_cast<LibraryProc>(fn)};
}

// Vertex pointers of a draw: the fog table and the entry points shared by
// both versions.
void fogGenerateExp2(uint8_t* table, float density);
float fogTableIndexToW(int32_t index);

}  // namespace platform::glide
