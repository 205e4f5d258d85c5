#include "platform/crypto/Digest.h"

#include <cstdlib>

#include <openssl/evp.h>

#include "platform/engine/Debug.h"

namespace sixths {

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> Compute(const EVP_MD* md, std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, N> out{};
  unsigned int size = 0;
  // Only an exhausted heap or a broken library build makes a one-shot digest fail; neither can be
  // handled here, so it ends the program with a line that says which.
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, md, nullptr) != 1 || size != N) {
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
  return Compute<SHA256_SIZE>(EVP_sha256(), bytes);
}

Digest::Sha256Hash Digest::Sha256(std::string_view bytes) { return Sha256(AsBytes(bytes)); }

Digest::Md5Hash Digest::Md5(std::span<const std::uint8_t> bytes) { return Compute<MD5_SIZE>(EVP_md5(), bytes); }

Digest::Md5Hash Digest::Md5(std::string_view bytes) { return Md5(AsBytes(bytes)); }

}  // namespace sixths
