// Feeds arbitrary text to the settings parser: it must never crash; a refusal names the file, and a
// settings file it accepts is accepted again unchanged (parsing depends on nothing but the text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto settings = Settings::Parse(text, "settings.json");
  if (!settings) {
    if (settings.ErrorMessage().find("settings.json") == std::string::npos) std::abort();
    return 0;
  }
  if (!Settings::Parse(text, "settings.json")) std::abort();
  return 0;
}
