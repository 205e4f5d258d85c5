// Feeds arbitrary header values to the Retry-After reader: it must never crash, and whatever it
// accepts is a count of seconds within its limit that reads back the same from its own digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/net/HttpResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const auto seconds = HttpResponse::ParseRetryAfter(value);
  if (!seconds) return 0;
  if (seconds->count() < 0 || seconds->count() > HttpResponse::MAX_RETRY_AFTER_SECONDS) std::abort();
  if (HttpResponse::ParseRetryAfter(std::to_string(seconds->count())) != seconds) std::abort();
  return 0;
}
