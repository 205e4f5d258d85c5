// The desktop stand-in for a phone's haptics: an impact shakes the view for a moment (the setting
// "shake"), writes a log line ("log"), or does nothing ("off"). The main loop reads the shake's
// offset each frame; real time comes from the clock function given at construction.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/render/ViewShake.h"
#include "platform/sdk/IHaptics.h"

namespace sixths {

enum class HapticsMode { Shake, Log, Off };

class DesktopHaptics final : public IHaptics {
 public:
  explicit DesktopHaptics(std::function<double()> realtimeNow, HapticsMode mode = HapticsMode::Shake);

  void LightImpact() override;
  void HeavyImpact() override;

  void SetMode(HapticsMode mode);
  [[nodiscard]] HapticsMode Mode() const { return mode_; }
  [[nodiscard]] const ViewShake& Shake() const { return shake_; }
  // How many impacts arrived, whatever the mode (tests check that switching vibration off stops them).
  [[nodiscard]] int ImpactCount() const { return impacts_; }

  // "shake", "log", "off"; nullopt for anything else.
  [[nodiscard]] static std::optional<HapticsMode> ParseMode(std::string_view text);

 private:
  void Impact(ImpactStrength strength);

  std::function<double()> now_;
  HapticsMode mode_;
  ViewShake shake_;
  int impacts_ = 0;
};

}  // namespace sixths
