// Turns short texts into encrypted Base64 texts and back with a pass phrase, and offers two small
// encodings (a Base64 variant and an MD5 hex digest). Part of the kit's public surface: kit code and
// the game may call it from any thread; calls are serialised inside.
//
// Cipher: AES-256-CBC with PKCS#7 padding, key = SHA-256 of the pass phrase's UTF-8 bytes, IV = 16
// zero bytes, so equal texts under one pass phrase give equal cipher texts. One cipher is kept per
// pass phrase for the life of the process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

class CryptographyHelper {
 public:
  // Length of the default pass phrase that the application's settings supply.
  static constexpr std::size_t PASS_DEFAULT_LENGTH = 33;

  // Sets `PASS_DEFAULT`, the pass phrase of the one-argument operations. The application calls it at
  // start-up with the value from its settings; until then those operations fail. Never logged.
  static void SetPassDefault(std::string passPhrase);
  [[nodiscard]] static bool HasPassDefault();

  // Standard Base64 of the encrypted UTF-8 bytes of `plainText`.
  [[nodiscard]] static Result<std::string> EncryptString(std::string_view plainText, std::string_view password);
  // Fails with a clear error, and keeps no decrypted byte, for text that is not Base64, whose length
  // is not a whole number of blocks, that was encrypted under another pass phrase (bad padding), or
  // whose decrypted bytes are not UTF-8 text.
  [[nodiscard]] static Result<std::string> DecryptString(std::string_view cipherText, std::string_view password);

  // The same with `PASS_DEFAULT`.
  [[nodiscard]] static Result<std::string> EncryptString(std::string_view plainText);
  [[nodiscard]] static Result<std::string> DecryptString(std::string_view cipherText);
  [[nodiscard]] static Result<std::string> Encrypt(std::string_view s);
  [[nodiscard]] static Result<std::string> Decrypt(std::string_view s);

  // Standard Base64 of the UTF-8 bytes of `str` with every "/" replaced by "-" ("+" and "=" stay).
  [[nodiscard]] static std::string ToBase64(std::string_view str);

  // MD5 of the ASCII form of `input` (each character outside ASCII becomes "?", one per UTF-16 unit),
  // as 32 upper-case hexadecimal digits.
  [[nodiscard]] static std::string CalculateMD5Hash(std::string_view input);
  // Two upper-case hexadecimal digits per byte, in byte order.
  [[nodiscard]] static std::string StringComposer(std::span<const std::uint8_t> hash);
};

}  // namespace sixths
