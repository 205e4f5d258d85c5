// Whether the device can reach the network, in the engine's three levels. Derived from the interface
// list (any interface that carries traffic means the local network; a cellular modem interface means
// carrier data), or forced by the "sdk.network.reachability" setting and by tests.
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

class Reachability {
 public:
  // The forced value when one is set, else what the interfaces say.
  [[nodiscard]] static NetworkReachability Current();
  // Anything but NotReachable.
  [[nodiscard]] static bool IsReachable() { return Current() != NetworkReachability::NotReachable; }

  // Forces the answer (nullopt: derive it again); for settings and tests.
  static void Force(std::optional<NetworkReachability> value);
  [[nodiscard]] static std::optional<NetworkReachability> Forced();

  // The setting's text: "auto" (nullopt: derived), "none", "carrier" or "local"; another text is an error.
  [[nodiscard]] static Result<std::optional<NetworkReachability>> ParseSetting(std::string_view text);
  [[nodiscard]] static std::string_view Name(NetworkReachability value);
};

}  // namespace sixths
