// Feeds arbitrary bytes to the remote-configuration reply parser: it must never crash; whatever it
// accepts must respect the service's limits, read back the same after writing it out again, and
// every value must survive the service's typed readings (which may refuse it, never crash).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sdk/ConfigValue.h"
#include "platform/sdk/RemoteConfigReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto parsed = RemoteConfigReply::Parse(body);
  if (!parsed) return 0;
  const auto& values = parsed.Value();
  if (values.size() > RemoteConfigReply::MAX_PARAMETERS) std::abort();
  nlohmann::json again = nlohmann::json::object();
  for (const auto& [key, text] : values) {
    if (key.empty() || key.size() > RemoteConfigReply::MAX_KEY_LENGTH) std::abort();
    again[key] = text;
    (void)ConfigValue::ReadLong(text);
    (void)ConfigValue::ReadDouble(text);
    (void)ConfigValue::ReadBoolean(text);
  }
  const auto reparsed = RemoteConfigReply::Parse(again.dump());
  if (!reparsed || reparsed.Value() != values) std::abort();
  return 0;
}
