// Size-class free lists for the runtime's many small, short-lived records: objects, components and
// tween records allocate here through their class-level operator new/delete. Each thread keeps its
// own lists; under address or thread sanitizers every call goes to the global allocator instead.
#pragma once

#include <cstddef>
#include <new>

namespace sixths {

class SmallObjectPool {
 public:
  // Blocks are multiples of this (and aligned to it); larger requests go to the global allocator.
  static constexpr std::size_t GRANULE = alignof(std::max_align_t);
  static constexpr std::size_t MAX_SIZE = 512;

  // size is the exact size later passed to Deallocate (as a sized operator delete receives it).
  [[nodiscard]] static void* Allocate(std::size_t size);
  static void Deallocate(void* ptr, std::size_t size) noexcept;
  // False in sanitizer builds, where every block comes from the global allocator.
  [[nodiscard]] static bool IsPooling() noexcept;

  // A standard allocator over the pool, for std::allocate_shared and the like.
  template <typename T>
  struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>& /*other*/) {}  // NOLINT(google-explicit-constructor)
    [[nodiscard]] T* allocate(std::size_t n) {
      if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
      return static_cast<T*>(Allocate(n * sizeof(T)));
    }
    void deallocate(T* ptr, std::size_t n) noexcept { Deallocate(ptr, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>& /*other*/) const {
      return true;
    }
  };
};

}  // namespace sixths
