#include "platform/engine/SmallObjectPool.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SIXTHS_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SIXTHS_POOL_DISABLED 1
#endif
#endif

namespace sixths {

#ifndef SIXTHS_POOL_DISABLED
namespace {

constexpr std::size_t CLASS_COUNT = SmallObjectPool::MAX_SIZE / SmallObjectPool::GRANULE;
// Memory taken from the global allocator at a time for one size class.
constexpr std::size_t CHUNK_BYTES = 16 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Plain pointers: constant-initialised, no guard or destructor per thread. Chunks are never handed
// back, so a block freed on another thread than it came from is simply reused there.
thread_local FreeBlock* freeLists[CLASS_COUNT] = {};

std::size_t ClassOf(std::size_t size) {
  return (size + SmallObjectPool::GRANULE - 1) / SmallObjectPool::GRANULE - 1;
}

FreeBlock* Refill(std::size_t cls) {
  const std::size_t blockSize = (cls + 1) * SmallObjectPool::GRANULE;
  const std::size_t count = CHUNK_BYTES / blockSize;
  auto* chunk = static_cast<std::byte*>(::operator new(count * blockSize));
  FreeBlock* head = nullptr;
  for (std::size_t i = count; i-- > 1;) {
    auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
    block->next = head;
    head = block;
  }
  freeLists[cls] = head;
  return reinterpret_cast<FreeBlock*>(chunk);
}

}  // namespace
#endif

void* SmallObjectPool::Allocate(std::size_t size) {
#ifndef SIXTHS_POOL_DISABLED
  if (size != 0 && size <= MAX_SIZE) {
    const std::size_t cls = ClassOf(size);
    FreeBlock* block = freeLists[cls];
    if (block == nullptr) return Refill(cls);
    freeLists[cls] = block->next;
    return block;
  }
#endif
  return ::operator new(size);
}

bool SmallObjectPool::IsPooling() noexcept {
#ifdef SIXTHS_POOL_DISABLED
  return false;
#else
  return true;
#endif
}

void SmallObjectPool::Deallocate(void* ptr, std::size_t size) noexcept {
  if (ptr == nullptr) return;
#ifndef SIXTHS_POOL_DISABLED
  if (size != 0 && size <= MAX_SIZE) {
    const std::size_t cls = ClassOf(size);
    auto* block = static_cast<FreeBlock*>(ptr);
    block->next = freeLists[cls];
    freeLists[cls] = block;
    return;
  }
#endif
  ::operator delete(ptr, size);
}

}  // namespace sixths
