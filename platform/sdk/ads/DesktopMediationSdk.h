// The desktop mediation SDK: a simulated ad network. Loads fill, fail or time out as the demand
// model draws them from its own seeded stream (the same seed and the same requests give the same
// ads); latencies, watch times and close times count on the engine's clock (real time, unaffected by
// the time scale), so the manual clock drives them in tests and headless runs. Reports go out on the
// SDK's own delivery thread in the order they became due.
//
// A per-frame poll hook on the main thread moves the simulation to the clock's reading; Advance
// does the same by hand. What a shown ad looks like (AdSimulationState) is read by the test-ad view
// and the mediation debugger, and the user's answers come back through UserClose / UserClick / Skip.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/FrameDue.h"
#include "platform/sdk/ads/AdDemandModel.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

// What the simulation shows now, for the views; a copy.
struct AdSimulationState {
  struct Fullscreen {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    double elapsedSeconds = 0.0;
    // Seconds until the close button appears (0 once it is there).
    double closeInSeconds = 0.0;
    // Rewarded: seconds until the reward (0 once granted); interstitial: 0.
    double rewardInSeconds = 0.0;
    bool rewardGranted = false;
  };
  struct Banner {
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    std::string networkName;
    bool loaded = false;
    bool visible = false;
  };
  struct Unit {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    std::string status;  // "idle", "loading", "ready", "showing", "failed"
    std::string lastError;  // "code: message", empty when none
    double revenue = 0.0;  // USD paid so far
    int impressions = 0;
  };

  std::optional<Fullscreen> fullscreen;
  std::vector<Banner> banners;
  std::vector<Unit> units;  // the catalogue, in its order, then ids outside it that were requested
  bool initialized = false;
  bool testMode = true;
  bool hasUserConsent = false;
  bool consentSet = false;
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
  bool debuggerOpen = false;
};

class DesktopMediationSdk final : public IMediationSdk {
 public:
  explicit DesktopMediationSdk(AdDemandModel model);
  ~DesktopMediationSdk() override;
  DesktopMediationSdk(const DesktopMediationSdk&) = delete;
  DesktopMediationSdk& operator=(const DesktopMediationSdk&) = delete;

  void Initialize(std::vector<std::string> adUnitIds = {}) override;
  [[nodiscard]] bool IsInitialized() const override;
  void SetHasUserConsent(bool hasUserConsent) override;

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerWidth(const std::string& adUnitId, float width) override;
  void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void DestroyBanner(const std::string& adUnitId) override;

  void LoadInterstitial(const std::string& adUnitId) override;
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                        const std::optional<std::string>& customData = std::nullopt) override;
  [[nodiscard]] bool IsInterstitialReady(const std::string& adUnitId) const override;

  void LoadRewardedAd(const std::string& adUnitId) override;
  void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                      const std::optional<std::string>& customData = std::nullopt) override;
  [[nodiscard]] bool IsRewardedAdReady(const std::string& adUnitId) const override;

  void ShowMediationDebugger() override;

  // --- The simulation ---------------------------------------------------------------------------
  // Moves the simulation to `now` (seconds on the engine's clock) and sends the reports that became
  // due. The poll hook calls it every frame with the clock's real time; main thread.
  void Advance(double now);
  // Which units get a row in State().units: all, or only while the debugger (which lists them) is
  // open, for readers that look at the ad on screen and the banners alone.
  enum class UnitRows { All, WhileDebuggerOpen };
  [[nodiscard]] AdSimulationState State(UnitRows rows = UnitRows::All) const;
  // Moves on whenever what State() says may have changed, but for the time shown of an ad on screen:
  // a view that saw this revision and no full-screen ad needs no new look.
  [[nodiscard]] std::uint64_t Revision() const;

  // The user's answers to the ad on screen. Each returns false when there is nothing to answer.
  // Closes the full-screen ad now (before the reward: none is granted).
  bool UserClose();
  // Clicks the full-screen ad, else the first visible banner.
  bool UserClick();
  // Jumps to the end of the ad's watch time (rewarded: the reward is granted) and closes it.
  bool Skip();
  // Closes the mediation debugger.
  bool CloseDebugger();

  // Waits until every report sent so far has been handled; for tests.
  void Drain();
  // True on the delivery thread.
  [[nodiscard]] bool OnDeliveryThread() const;

 private:
  struct Core;
  static FrameDue NextDue(const std::weak_ptr<Core>& weak);
  std::shared_ptr<Core> core_;
  std::uint64_t pollHook_ = 0;
};

}  // namespace sixths
