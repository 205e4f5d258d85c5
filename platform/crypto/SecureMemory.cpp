#include "platform/crypto/SecureMemory.h"

#include <string.h>

namespace sixths {

void SecureMemory::Wipe(void* data, std::size_t size) {
  // glibc's explicit_bzero is never optimised away, and needs no cryptography library loaded.
  if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

}  // namespace sixths
