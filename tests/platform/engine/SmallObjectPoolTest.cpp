#include "platform/engine/SmallObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace sixths {
namespace {

// Live blocks of one size never overlap, are aligned, and keep what was written into them, for
// sizes inside a class, on class edges and above the pool's bound.
TEST(SmallObjectPoolTest, LiveBlocksAreAlignedAndKeepTheirBytes) {
  struct Row {
    std::size_t size;
  };
  const Row rows[] = {{1}, {16}, {17}, {200}, {512}, {513}, {4096}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "size " << row.size);
    constexpr int COUNT = 2000;  // more than one chunk of every class
    std::vector<void*> blocks;
    std::set<void*> distinct;
    for (int i = 0; i < COUNT; ++i) {
      void* block = SmallObjectPool::Allocate(row.size);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % SmallObjectPool::GRANULE, 0u);
      std::memset(block, i & 0xff, row.size);
      blocks.push_back(block);
      distinct.insert(block);
    }
    EXPECT_EQ(distinct.size(), blocks.size());
    for (int i = 0; i < COUNT; ++i) {
      const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
      ASSERT_EQ(bytes[0], i & 0xff);
      ASSERT_EQ(bytes[row.size - 1], i & 0xff);
    }
    for (void* block : blocks) SmallObjectPool::Deallocate(block, row.size);
  }
}

constexpr const char* POOL_OFF =
    "the pool is off in sanitizer builds: every block comes from the global allocator, which the "
    "sanitizer checks instead";

// A freed block is what the next request of its size class gets, for any size inside the class.
TEST(SmallObjectPoolTest, FreedBlocksAreHandedOutAgain) {
  if (!SmallObjectPool::IsPooling()) GTEST_SKIP() << POOL_OFF;
  for (const std::size_t size : {std::size_t{8}, std::size_t{48}, SmallObjectPool::MAX_SIZE}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    void* first = SmallObjectPool::Allocate(size);
    SmallObjectPool::Deallocate(first, size);
    void* again = SmallObjectPool::Allocate(size - (size > SmallObjectPool::GRANULE ? 1 : 0));
    EXPECT_EQ(again, first);
    SmallObjectPool::Deallocate(again, size);
  }
}

// Blocks made on a worker thread may be freed on the main thread and are reused there.
TEST(SmallObjectPoolTest, BlocksFreedOnAnotherThreadAreReusable) {
  constexpr std::size_t SIZE = 48;
  std::vector<void*> blocks;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) blocks.push_back(SmallObjectPool::Allocate(SIZE));
  });
  worker.join();
  for (void* block : blocks) SmallObjectPool::Deallocate(block, SIZE);
  std::vector<void*> again;
  for (int i = 0; i < 100; ++i) {
    void* block = SmallObjectPool::Allocate(SIZE);
    std::memset(block, 0x5a, SIZE);
    again.push_back(block);
  }
  if (SmallObjectPool::IsPooling()) {
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(blocks.begin(), blocks.end()));
  }
  for (void* block : again) SmallObjectPool::Deallocate(block, SIZE);
}

}  // namespace
}  // namespace sixths
