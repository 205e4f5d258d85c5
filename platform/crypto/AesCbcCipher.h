// AES-256 in CBC mode with PKCS#7 padding, keyed once and reused for many texts. The kit's string
// encryption keeps one per pass phrase; an instance is not safe for concurrent use, so its owner
// serialises the calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths {

class AesCbcCipher {
 public:
  static constexpr std::size_t KEY_SIZE = 32;
  static constexpr std::size_t BLOCK_SIZE = 16;
  using Key = std::array<std::uint8_t, KEY_SIZE>;
  using Iv = std::array<std::uint8_t, BLOCK_SIZE>;

  // Sets up the encrypting and decrypting contexts. The key is copied into the library's contexts
  // only; the caller wipes its own copy.
  [[nodiscard]] static Result<std::unique_ptr<AesCbcCipher>> Create(const Key& key, const Iv& iv);

  ~AesCbcCipher();
  AesCbcCipher(const AesCbcCipher&) = delete;
  AesCbcCipher& operator=(const AesCbcCipher&) = delete;

  // Every call starts again from the IV given at creation, so equal texts give equal cipher texts.
  [[nodiscard]] Result<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> plain);

  // Fails for an empty input, a length that is not a whole number of blocks, and bad padding (the
  // usual sign of another key). On failure no decrypted byte survives: the buffer is wiped.
  [[nodiscard]] Result<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> cipher);

 private:
  struct Contexts;
  explicit AesCbcCipher(std::unique_ptr<Contexts> contexts);
  std::unique_ptr<Contexts> contexts_;
};

}  // namespace sixths
