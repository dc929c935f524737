// Shared use of the scratch buffer by nested jobs: a caller that keeps data
// at the top end of the buffer (the converted points of an integer polygon)
// reserves it, and every job checks that its own bytes fit below that before
// writing. A job that does not fit takes the library's fatal path.
#pragma once
#include <cstddef>

// The start of the buffer, checked to hold bytes below the reserved top.
void* ZVG_scratchFront(size_t bytes);

// The start of the buffer for count records of recordBytes each, for a job
// that walks items (stride bytes apart) in order and writes record i only
// after it has read item i. When the items are the innermost reservation at
// the top, the records may run on into the items already read, so the job
// is checked against the whole buffer and against overtaking the next
// unread item; any other items are left alone as with ZVG_scratchFront.
void* ZVG_scratchBehindItems(size_t count, size_t recordBytes, const void* items, size_t stride);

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
