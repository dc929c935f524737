// Memory for large, long-lived arrays (the meshes of a city, a sky dome).
// Blocks of a megabyte or more are mapped directly and offered to the
// kernel for huge pages, so that filling them costs a few page faults
// instead of one per 4 KB; smaller ones come from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

inline constexpr size_t kLargeBlockThreshold = size_t(1) << 20;

// Never null: throws std::bad_alloc as operator new does.
void* allocateLargeBlock(size_t bytes);
// bytes must be what the block was allocated with.
void freeLargeBlock(void* block, size_t bytes) noexcept;

// A stateless allocator over those blocks for std::vector.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() noexcept = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocateLargeBlock(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { freeLargeBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform
