/*
 * Builds the list of network interfaces and lets callers override it. A replacement stands in for
 * the system's list and additions follow it, both kept in file-level state behind one mutex.
 * List() copies that state and merges it, and the name queries go through List(), so they see the
 * same overrides. Without a replacement, the system is read again on each call.
 */
#include "platform/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <array>
#include <mutex>
#include <string_view>

namespace sixths {
namespace {

std::mutex mutex;
// nullopt means the system's list is used. An empty vector is a real replacement: a machine with
// no interfaces.
std::optional<std::vector<NetworkInterface>> replacement;
std::vector<NetworkInterface> added;

constexpr std::array<std::string_view, 8> TUNNEL_PREFIXES = {"tun", "tap", "ppp", "ipsec", "utun", "wg", "gpd", "vpn"};

}  // namespace

bool NetworkInterface::IsTunnel() const {
  if (pointToPoint) return true;
  for (const auto prefix : TUNNEL_PREFIXES) {
    // Matches at the start of the name only: "tun0" is a tunnel by name, "mytun0" is not.
    if (std::string_view(name).starts_with(prefix)) return true;
  }
  return false;
}

bool NetworkInterface::CarriesTraffic() const { return up && running && !loopback && (hasIpv4 || hasIpv6); }

NetworkInterface NetworkInterface::Active(std::string name) {
  NetworkInterface result;
  result.name = std::move(name);
  result.up = result.running = result.hasIpv4 = true;
  return result;
}

std::vector<NetworkInterface> NetworkInterfaces::ReadSystem() {
  std::vector<NetworkInterface> interfaces;
  ifaddrs* list = nullptr;
  // A failed read gives an empty list, the same result as a machine without interfaces.
  if (getifaddrs(&list) != 0) return interfaces;
  // getifaddrs gives one entry per address; merge them into one per interface name.
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) continue;
    // Looked up afresh for each entry, because push_back may move the elements and leave an older
    // pointer dangling.
    NetworkInterface* slot = nullptr;
    for (auto& known : interfaces) {
      if (known.name == entry->ifa_name) slot = &known;
    }
    if (slot == nullptr) {
      interfaces.push_back(NetworkInterface{});
      slot = &interfaces.back();
      slot->name = entry->ifa_name;
    }
    const unsigned flags = entry->ifa_flags;
    // Flags are OR-ed, as are the address families below, so a later entry only adds to what is
    // known: eth0 listed once with AF_INET and once with AF_INET6 ends with both hasIpv4 and
    // hasIpv6 set.
    slot->up = slot->up || (flags & IFF_UP) != 0;
    slot->running = slot->running || (flags & IFF_RUNNING) != 0;
    slot->loopback = slot->loopback || (flags & IFF_LOOPBACK) != 0;
    slot->pointToPoint = slot->pointToPoint || (flags & IFF_POINTOPOINT) != 0;
    // An entry may come without an address; its name and flags still count.
    if (entry->ifa_addr != nullptr) {
      slot->hasIpv4 = slot->hasIpv4 || entry->ifa_addr->sa_family == AF_INET;
      slot->hasIpv6 = slot->hasIpv6 || entry->ifa_addr->sa_family == AF_INET6;
    }
  }
  freeifaddrs(list);
  return interfaces;
}

std::vector<NetworkInterface> NetworkInterfaces::List() {
  std::optional<std::vector<NetworkInterface>> replaced;
  std::vector<NetworkInterface> extra;
  {
    // Held only while copying, so the system call and the merge below do not block other threads.
    std::lock_guard lock(mutex);
    replaced = replacement;
    extra = added;
  }
  std::vector<NetworkInterface> interfaces = replaced ? std::move(*replaced) : ReadSystem();
  for (auto& interface : extra) {
    bool known = false;
    // The entry already listed wins, and the added one is dropped with all its flags. The list
    // grows as additions go in, so a name added twice is also kept once.
    for (const auto& existing : interfaces) known = known || existing.name == interface.name;
    if (!known) interfaces.push_back(std::move(interface));
  }
  return interfaces;
}

std::vector<std::string> NetworkInterfaces::Names() {
  std::vector<std::string> names;
  for (auto& interface : List()) names.push_back(std::move(interface.name));
  return names;
}

bool NetworkInterfaces::AnyNameContains(const std::string& text) {
  for (const auto& interface : List()) {
    if (interface.name.find(text) != std::string::npos) return true;
  }
  return false;
}

void NetworkInterfaces::Replace(std::optional<std::vector<NetworkInterface>> interfaces) {
  std::lock_guard lock(mutex);
  replacement = std::move(interfaces);
}

void NetworkInterfaces::Add(std::vector<NetworkInterface> interfaces) {
  std::lock_guard lock(mutex);
  // Adds to the earlier additions instead of replacing them; Reset() clears them.
  for (auto& interface : interfaces) added.push_back(std::move(interface));
}

void NetworkInterfaces::Reset() {
  std::lock_guard lock(mutex);
  replacement.reset();
  added.clear();
}

}  // namespace sixths
