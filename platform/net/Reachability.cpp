/*
 * Answers how the device can reach the network: a forced value wins, otherwise the interfaces that
 * carry traffic decide. The forced value is one atomic int, so threads can set and read it without
 * a lock. ParseSetting() returns the same optional form that Force() takes.
 */
#include "platform/net/Reachability.h"

#include <atomic>

#include "platform/net/NetworkInterfaces.h"

namespace sixths {
namespace {

// -1: not forced; otherwise the forced enum value.
std::atomic<int> forced{-1};

// Cellular modems on Linux: "wwan0", "rmnet_data0", "ccmni0".
bool IsCarrierInterface(const NetworkInterface& interface) {
  return interface.name.starts_with("wwan") || interface.name.starts_with("rmnet") ||
         interface.name.starts_with("ccmni");
}

}  // namespace

NetworkReachability Reachability::Current() {
  if (const auto value = Forced()) return *value;
  bool carrier = false;
  for (const auto& interface : NetworkInterfaces::List()) {
    if (!interface.CarriesTraffic()) continue;
    // The first interface that is not a modem settles the answer. A modem is only noted, since a
    // later entry may outrank it: wwan0 followed by eth0 gives the local network.
    if (!IsCarrierInterface(interface)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    carrier = true;
  }
  return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

void Reachability::Force(std::optional<NetworkReachability> value) {
  // The enum's values start at 0, which leaves -1 free to mean "not forced".
  forced.store(value ? static_cast<int>(*value) : -1);
}

std::optional<NetworkReachability> Reachability::Forced() {
  // Loaded once, so the test and the cast see the same value even if Force() runs in between.
  const int value = forced.load();
  if (value < 0) return std::nullopt;
  return static_cast<NetworkReachability>(value);
}

Result<std::optional<NetworkReachability>> Reachability::ParseSetting(std::string_view text) {
  using Value = std::optional<NetworkReachability>;
  // A success that holds nullopt, which is different from the error returned for unknown text.
  if (text == "auto") return Value{};
  if (text == "none") return Value{NetworkReachability::NotReachable};
  if (text == "carrier") return Value{NetworkReachability::ReachableViaCarrierDataNetwork};
  if (text == "local") return Value{NetworkReachability::ReachableViaLocalAreaNetwork};
  return Error{"expected \"auto\", \"none\", \"carrier\" or \"local\""};
}

std::string_view Reachability::Name(NetworkReachability value) {
  switch (value) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "Unknown";
}

}  // namespace sixths
