// The consent link of the initialiser chain: holds the start-up request until the player's ads answer
// is known and passes it on with that answer as the consent value. It listens to every announcement
// of the answer for its whole life; a request that finds no answer yet asks the consent flow to
// announce it again. Its next link is the app-dependent link.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/AdNetworks/AdnetworksInitializerBase.h"

namespace sixths {

class AdNetworksGDPRInitializer : public AdnetworksInitializerBase<AdNetworksGDPRInitializer> {
 public:
  static constexpr const char* TARGET = "AdnetworksAppdependentInitializer";

  AdNetworksGDPRInitializer() = default;
  // A copy (of a template) starts without the consent subscription of its original.
  AdNetworksGDPRInitializer(const AdNetworksGDPRInitializer& other)
      : AdnetworksInitializerBase<AdNetworksGDPRInitializer>(other), _isConsent(other._isConsent) {}

  [[nodiscard]] std::string _typeTargetManager() const override { return TARGET; }

  // Both forms travel on with the ads answer in place of `GDPRConsent`.
  void Initialize(bool GDPRConsent) override;
  void Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) override;

  [[nodiscard]] bool isConsent() const { return _isConsent; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnGdprConsent(bool consent);
  // Without an answer yet: asks the consent flow to announce it again.
  void ForceConsentIfNeeded();

  bool _isConsent = false;
  std::optional<std::uint64_t> _subscription;
};

}  // namespace sixths
