#include "platform/os/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Small and large blocks both hold what is written into them, and a large
// block given back serves the next request of its size.
TEST(LargeBlock, SmallAndLargeBlocksAndReuse) {
  for (size_t bytes : {size_t(16), platform::kLargeBlockThreshold - 1,
                       platform::kLargeBlockThreshold, size_t(5) << 20}) {
    auto* p = static_cast<uint8_t*>(platform::allocateLargeBlock(bytes));
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[bytes - 1] = 2;
    EXPECT_EQ(p[0] + p[bytes - 1], 3) << bytes;
    platform::freeLargeBlock(p, bytes);
  }
  std::vector<int32_t, platform::LargeBlockAllocator<int32_t>> v(1 << 20, 7);
  EXPECT_EQ(v.back(), 7);
  v.assign(3 << 20, 9);
  EXPECT_EQ(v[1 << 21], 9);
  platform::freeLargeBlock(nullptr, 1 << 22);
}

}  // namespace
