// Bytes the allocator has handed out and not yet been given back: the memory tests' measure of
// growth, which (unlike the resident size) means the same under the sanitizers, whose allocators
// hold freed memory back for a while.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC ships the sanitizer runtimes but not their interface headers: declare the one function used.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define SIXTHS_SANITIZED_HEAP 1
#endif

namespace sixths::testing {

inline std::size_t HeapInUse() {
#ifdef SIXTHS_SANITIZED_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace sixths::testing
