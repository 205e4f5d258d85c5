// A banner at the top or bottom of the screen that can be hidden and shown again; showing it turns
// the owner's banner overlay on.
#pragma once

#include <cstdint>

#include "kit/AdNetworks/AdUnit.h"

namespace sixths {

class BannerAdUnit : public AdUnit {
 public:
  enum class Position : std::int32_t { Top = 0, Bottom = 1 };

  using AdUnit::AdUnit;

  Position adPosition = Position::Bottom;
  bool isShowOnLoad = false;

  void Initialize(bool GDPRConsent, IAdUnitCaller* caller) override;
  // Back to loaded; cancels a forced show that is still waiting.
  virtual void Hide();

 protected:
  void _ShowAds() override;
};

}  // namespace sixths
