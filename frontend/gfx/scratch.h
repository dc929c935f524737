// Shared use of the scratch buffer by nested jobs: a caller that keeps data
// at the top end of the buffer (the converted points of an integer polygon)
// reserves it, and every job checks that its own bytes fit below that before
// writing. A job that does not fit takes the library's fatal path.
#pragma once
#include <cstddef>

// The start of the buffer, checked to hold bytes below the reserved top.
void* ZVG_scratchFront(size_t bytes);

// Reserves bytes at the top end while it lives and returns their start.
class ZVGScratchTop {
 public:
  explicit ZVGScratchTop(size_t bytes);
  ~ZVGScratchTop();
  ZVGScratchTop(const ZVGScratchTop&) = delete;
  ZVGScratchTop& operator=(const ZVGScratchTop&) = delete;
  void* data() const { return data_; }

 private:
  size_t saved_;
  void* data_;
};
