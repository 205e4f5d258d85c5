// Feeds arbitrary text to the readers of the embedded server's remote-configuration files (the
// exported template with conditions, and the plain key-to-text map): they must never crash, and
// resolving the same template twice gives the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "tools/devserver/RemoteConfigTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A few condition names a template might use, so that condition values are chosen too.
  const std::set<std::string> conditions{"android", "ios", "new_users", "a"};
  const auto resolved = RemoteConfigTemplate::Resolve(text, conditions);
  if (resolved) {
    const auto again = RemoteConfigTemplate::Resolve(text, conditions);
    if (!again || again.Value() != resolved.Value()) std::abort();
  }
  (void)RemoteConfigTemplate::Resolve(text, {});
  (void)RemoteConfigTemplate::ParseMap(text);
  return 0;
}
