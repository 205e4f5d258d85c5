#include "platform/crypto/SecureMemory.h"

#include <openssl/crypto.h>

namespace sixths {

void SecureMemory::Wipe(void* data, std::size_t size) {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

}  // namespace sixths
