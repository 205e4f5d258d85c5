// Feeds arbitrary bytes, Base64-encoded so that they get past the decoder, to the string decryption
// under a fixed pass phrase: it must never crash; whatever it accepts encrypts and decrypts back to
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "kit/core/CryptographyHelper.h"
#include "platform/crypto/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  constexpr const char* PASS = "fuzzing pass phrase";
  const std::string cipher = Base64::Encode(std::span<const std::uint8_t>(data, size));
  const auto plain = CryptographyHelper::DecryptString(cipher, PASS);
  if (!plain) return 0;
  const auto again = CryptographyHelper::EncryptString(plain.Value(), PASS);
  if (!again) std::abort();
  const auto back = CryptographyHelper::DecryptString(again.Value(), PASS);
  if (!back || back.Value() != plain.Value()) std::abort();
  return 0;
}
