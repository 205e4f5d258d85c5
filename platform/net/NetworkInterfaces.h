// The machine's network interfaces, read from the system list (getifaddrs): names, state flags and
// address families. The VPN gate looks for tunnel interfaces by name; reachability is derived from
// the same list. Settings and tests can replace the list or add interfaces (a fake "tun0" for a VPN).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sixths {

struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool pointToPoint = false;
  bool hasIpv4 = false;
  bool hasIpv6 = false;

  // Looks like a VPN or other tunnel: a point-to-point link, or a name that tunnel drivers use
  // ("tun", "tap", "ppp", "ipsec", "utun", "wg", "gpd", "vpn" followed by anything).
  [[nodiscard]] bool IsTunnel() const;
  // Can carry traffic off the machine: up, running, not loopback, with an address.
  [[nodiscard]] bool CarriesTraffic() const;
  // An interface as a test or setting describes it: up, running, with an IPv4 address.
  [[nodiscard]] static NetworkInterface Active(std::string name);
};

class NetworkInterfaces {
 public:
  // The interfaces in use: the system's (unless replaced), then the added ones, one entry per name.
  [[nodiscard]] static std::vector<NetworkInterface> List();
  // Only the names, in the order of List().
  [[nodiscard]] static std::vector<std::string> Names();
  // Whether any interface's name contains `text` (case-sensitive).
  [[nodiscard]] static bool AnyNameContains(const std::string& text);

  // Replaces the system list (nullopt: back to the system's).
  static void Replace(std::optional<std::vector<NetworkInterface>> interfaces);
  // Interfaces listed after the system's (or the replacement's).
  static void Add(std::vector<NetworkInterface> interfaces);
  // Back to the system list with nothing added; for tests.
  static void Reset();

  // The system's own list, ignoring replacements and additions.
  [[nodiscard]] static std::vector<NetworkInterface> ReadSystem();
};

}  // namespace sixths
