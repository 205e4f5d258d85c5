// The head of the initialiser chain: holds the start-up request until the VPN and valid-user gate has
// passed, and from its start on lets the ads manager allow ads only while the gate's test stands
// passed (it registers the gate's allow checker). Its next link is the consent link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/AdNetworks/AdnetworksInitializerBase.h"

namespace sixths {

class AdNetworksManagerVpnInitializer : public AdnetworksInitializerBase<AdNetworksManagerVpnInitializer> {
 public:
  static constexpr const char* TARGET = "AdNetworksGDPRInitializer";

  AdNetworksManagerVpnInitializer() = default;
  // A copy (of a template) starts without the gate subscription of its original.
  AdNetworksManagerVpnInitializer(const AdNetworksManagerVpnInitializer& other)
      : AdnetworksInitializerBase<AdNetworksManagerVpnInitializer>(other) {}

  [[nodiscard]] std::string _typeTargetManager() const override { return TARGET; }
  [[nodiscard]] bool isSubscribed() const { return _isSubscribed; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnVpnTestPass(bool passed);
  void Unsubscribe();

  bool _isSubscribed = false;
  // The live subscription to the gate's changes; gone once the test has passed.
  std::optional<std::uint64_t> _subscription;
};

}  // namespace sixths
