#include "platform/os/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {
namespace {
constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedSize(size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// Blocks given back are kept for the next of the same size, up to a bound:
// a world loads and drops its meshes in waves, and mapping and clearing
// fresh pages costs more than the loading itself.
constexpr size_t kKeptBytes = size_t(64) << 20;
struct Kept {
  std::mutex lock;
  std::vector<std::pair<size_t, void*>> blocks;
  size_t bytes = 0;
};
Kept& kept() {
  static Kept* k = new Kept;  // outlives every static that frees a block
  return *k;
}

void* takeKept(size_t size) {
  Kept& k = kept();
  std::lock_guard<std::mutex> guard(k.lock);
  for (size_t i = 0; i < k.blocks.size(); ++i) {
    if (k.blocks[i].first != size) continue;
    void* block = k.blocks[i].second;
    k.blocks[i] = k.blocks.back();
    k.blocks.pop_back();
    k.bytes -= size;
    return block;
  }
  return nullptr;
}

bool keep(void* block, size_t size) {
  Kept& k = kept();
  std::lock_guard<std::mutex> guard(k.lock);
  if (k.bytes + size > kKeptBytes) return false;
  k.blocks.emplace_back(size, block);
  k.bytes += size;
  return true;
}
}  // namespace

void* allocateLargeBlock(size_t bytes) {
  if (bytes < kLargeBlockThreshold) return ::operator new(bytes == 0 ? 1 : bytes);
  if (bytes > size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  const size_t size = mappedSize(bytes);
  if (void* block = takeKept(size)) return block;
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
  const size_t size = mappedSize(bytes);
  if (!keep(block, size)) munmap(block, size);
}

}  // namespace platform
