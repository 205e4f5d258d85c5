// Feeds arbitrary text to the strict Base64 decoder: it must never crash, and whatever it accepts
// must encode back to exactly the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/crypto/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = Base64::Decode(text);
  if (!decoded) return 0;
  if (Base64::Encode(decoded.Value()) != text) std::abort();
  return 0;
}
