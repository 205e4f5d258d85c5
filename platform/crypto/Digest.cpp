#include "platform/crypto/Digest.h"

#include <cstdlib>
#include <string>

#include "platform/crypto/CryptoLibrary.h"
#include "platform/engine/Debug.h"

namespace sixths {

namespace {

// The library, or the end of the program with a line that says why: without it no digest exists,
// and a wrong one would be worse than none.
const CryptoLibrary& Library() {
  std::string error;
  const CryptoLibrary* library = CryptoLibrary::Get(&error);
  if (library == nullptr) {
    Debug::LogError("Digest: " + error);
    std::abort();
  }
  return *library;
}

template <std::size_t N>
std::array<std::uint8_t, N> Compute(const CryptoLibrary& library, const EVP_MD* md, std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, N> out{};
  unsigned int size = 0;
  // Only an exhausted heap or a broken library build makes a one-shot digest fail; neither can be
  // handled here, so it ends the program with a line that says which.
  if (library.Digest(bytes.data(), bytes.size(), out.data(), &size, md, nullptr) != 1 || size != N) {
    Debug::LogError("Digest: the cryptography library failed to compute a digest");
    std::abort();
  }
  return out;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Digest::Sha256Hash Digest::Sha256(std::span<const std::uint8_t> bytes) {
  const CryptoLibrary& library = Library();
  return Compute<SHA256_SIZE>(library, library.Sha256(), bytes);
}

Digest::Sha256Hash Digest::Sha256(std::string_view bytes) { return Sha256(AsBytes(bytes)); }

Digest::Md5Hash Digest::Md5(std::span<const std::uint8_t> bytes) {
  const CryptoLibrary& library = Library();
  return Compute<MD5_SIZE>(library, library.Md5(), bytes);
}

Digest::Md5Hash Digest::Md5(std::string_view bytes) { return Md5(AsBytes(bytes)); }

}  // namespace sixths
