// What the chain of initialisers calls to start ads once consent, the VPN gate and the choice of
// settings allow it. The ads manager implements it; each call waits for the mediation SDK to be
// ready before it takes effect.
#pragma once

#include <memory>

namespace sixths {

class AdsSettings;

class IAdnetworksInitializer {
 public:
  virtual ~IAdnetworksInitializer() = default;

  // The default settings with this consent.
  virtual void Initialize(bool GDPRConsent) = 0;
  // `settings` absent: the default settings.
  virtual void Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) = 0;
};

}  // namespace sixths
