// Wiping of secret bytes (keys, plain texts) that a compiler may not optimise away. Callers that
// hold key material or decrypted text in their own buffers wipe them before release.
#pragma once

#include <cstddef>

namespace sixths {

class SecureMemory {
 public:
  static void Wipe(void* data, std::size_t size);
};

}  // namespace sixths
