// Draws what the desktop mediation SDK shows, on canvases of its own above the game: a full-screen
// test ad (a "Test ad" card with its format, network and unit id, the countdown, the close button
// once its time has come, and for a rewarded ad whether the reward is granted), each visible banner
// as a strip at its position, and the mediation debugger. While a full-screen ad shows, the
// application is paused (the audio stops) as it is on a phone when an ad covers the game.
// Backspace closes the ad early (a phone's back key); in developer mode D opens the debugger, whose
// Show buttons load and show a full-screen unit's test ad.
// KitServices adds one to the scene; it rebuilds its widgets only when what they show changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

class DesktopMediationSdk;
class GameObject;
class Text;
struct AdSimulationState;

class TestAdView : public Behaviour {
 public:
  // Above the game (10), the banner overlay (125) and the native popups (40000): an ad covers
  // everything, as the SDK's own views do over the game's.
  static constexpr int CANVAS_ORDER = 40010;

  TestAdView() = default;
  TestAdView(const TestAdView& other) = default;

  // Builds the canvas this view draws on; call once after adding the view.
  void BuildCanvas(float referenceWidth, float referenceHeight);

  bool developerKeys = false;

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnDestroy() override;

 private:
  // The installed SDK when it is the desktop one, else null.
  [[nodiscard]] std::shared_ptr<DesktopMediationSdk> Sdk() const;
  void Rebuild(const AdSimulationState& state);
  void BuildFullscreen(const AdSimulationState& state, GameObject* canvas);
  void BuildBanners(const AdSimulationState& state, GameObject* canvas);
  // The banner overlay's height in this view's canvas units.
  [[nodiscard]] float BannerUnits() const;
  void BuildDebugger(const AdSimulationState& state, GameObject* canvas);

  // The debugger's Show button: loads the unit when needed and shows its ad once it is ready.
  void ShowFromDebugger(const std::string& adUnitId, AdFormat format);
  void ShowPending(DesktopMediationSdk& sdk);

  struct PendingShow {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    bool loadRequested = false;
  };
  std::optional<PendingShow> pendingShow_;
  Ref<GameObject> canvas_;
  Ref<GameObject> content_;
  Ref<Text> countdown_;
  std::string shownKey_;
  std::string shownShape_;
  bool pausedForAd_ = false;
  // What the last look saw; the look stands while none of it changes.
  [[nodiscard]] bool LookStands(const DesktopMediationSdk& sdk) const;
  [[nodiscard]] bool NothingChanged(const DesktopMediationSdk& sdk) const;
  // The clock's real time at which the countdown of the ad on screen shows another whole second.
  [[nodiscard]] static double NextCountdownChange(const AdSimulationState& state);
  double nextCountdownAt_ = 0.0;
  const DesktopMediationSdk* seenSdk_ = nullptr;
  std::uint64_t seenRevision_ = 0;
  bool fullscreenSeen_ = false;
  float seenBannerUnits_ = -1.f;
  CachedService<DesktopMediationSdk> sdk_;
};

}  // namespace sixths
