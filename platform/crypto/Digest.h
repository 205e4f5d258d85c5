// Message digests the kit needs: SHA-256 (key derivation) and MD5 (short fingerprints of texts).
// Thin wrappers over the platform's cryptography library; they cannot fail for in-memory input.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sixths {

class Digest {
 public:
  static constexpr std::size_t SHA256_SIZE = 32;
  static constexpr std::size_t MD5_SIZE = 16;
  using Sha256Hash = std::array<std::uint8_t, SHA256_SIZE>;
  using Md5Hash = std::array<std::uint8_t, MD5_SIZE>;

  [[nodiscard]] static Sha256Hash Sha256(std::span<const std::uint8_t> bytes);
  [[nodiscard]] static Sha256Hash Sha256(std::string_view bytes);
  [[nodiscard]] static Md5Hash Md5(std::span<const std::uint8_t> bytes);
  [[nodiscard]] static Md5Hash Md5(std::string_view bytes);
};

}  // namespace sixths
