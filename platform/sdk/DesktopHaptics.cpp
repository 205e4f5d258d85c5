/*
 * Counts each impact and then acts on it by the current mode; both strengths go through Impact,
 * and the clock is read only to start a shake.
 */
#include "platform/sdk/DesktopHaptics.h"

#include "platform/engine/Debug.h"

namespace sixths {

DesktopHaptics::DesktopHaptics(std::function<double()> realtimeNow, HapticsMode mode)
    : now_(std::move(realtimeNow)), mode_(mode) {}

void DesktopHaptics::LightImpact() { Impact(ImpactStrength::Light); }

void DesktopHaptics::HeavyImpact() { Impact(ImpactStrength::Heavy); }

void DesktopHaptics::Impact(ImpactStrength strength) {
  // Counted before the mode is looked at, so Off counts too.
  ++impacts_;
  switch (mode_) {
    case HapticsMode::Shake:
      shake_.Start(strength, now_());
      break;
    case HapticsMode::Log:
      Debug::Log(strength == ImpactStrength::Heavy ? "Haptics: heavy impact" : "Haptics: light impact");
      break;
    case HapticsMode::Off:
      break;
  }
}

void DesktopHaptics::SetMode(HapticsMode mode) {
  mode_ = mode;
  // A shake in progress would otherwise go on after the mode has changed.
  if (mode_ != HapticsMode::Shake) shake_.Stop();
}

std::optional<HapticsMode> DesktopHaptics::ParseMode(std::string_view text) {
  if (text == "shake") return HapticsMode::Shake;
  if (text == "log") return HapticsMode::Log;
  if (text == "off") return HapticsMode::Off;
  return std::nullopt;
}

}  // namespace sixths
