// Feeds arbitrary bytes to the reader of the remote configuration's state file: it must never crash,
// and whatever it accepts must be written out and read back as the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sdk/RemoteConfigState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const auto parsed = RemoteConfigState::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  const auto again = RemoteConfigState::Parse(parsed.Value().ToJson());
  if (!again || !(again.Value() == parsed.Value())) std::abort();
  return 0;
}
