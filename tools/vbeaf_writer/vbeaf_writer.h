// Writes accelerator driver files of our own format
// (frontend/gfx/drivers/vbeaf_file.md).
#pragma once
#include <cstdint>
#include <vector>

namespace vbeaf {

struct Options {
  uint32_t version = 0x200;
  bool linear = true;        // a linear framebuffer
  bool accel = true;         // 2D acceleration
  bool directAccess = true;  // enable and disable direct-access entries
  bool initRefuses = false;  // the initialisation refuses
  bool bankCode = true;      // a bank routine (for the virtual framebuffer)
  uint32_t memoryKB = 4096;
};

// Header offsets the writer fills (tests cut files at these).
inline constexpr uint32_t kHeaderBytes = 816;

// The default driver: 640x480 and 800x600 at 8, 15, 16, 24 and 32 bits.
std::vector<uint8_t> driverFile(const Options& options = {});

// Where the mode list, the mode table and the bank routine start in a file
// the writer made (for cutting files at every boundary).
struct Layout {
  uint32_t modeList, modeTable, bankCode, end;
};
Layout layoutOf(const std::vector<uint8_t>& file);

// The mode numbers of the default modes, in list order.
std::vector<uint16_t> defaultModeNumbers();

}  // namespace vbeaf
