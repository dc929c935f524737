#include "platform/os/large_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {
namespace {
constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedSize(size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
}  // namespace

void* allocateLargeBlock(size_t bytes) {
  if (bytes < kLargeBlockThreshold) return ::operator new(bytes == 0 ? 1 : bytes);
  if (bytes > size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  const size_t size = mappedSize(bytes);
  // Map one huge page more than needed and cut the block out on a huge-page
  // boundary, so that every page of it can be a huge one.
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t tail = aligned + size;
  const uintptr_t end = start + size + kHugePage;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void freeLargeBlock(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kLargeBlockThreshold) {
    ::operator delete(block);
    return;
  }
  munmap(block, mappedSize(bytes));
}

}  // namespace platform
