// The ad-mediation SDK as the ads kit sees it: operations addressed by the mediation ad-unit id, and
// reports that arrive later on the SDK's own delivery thread (never on the caller's, as on a phone).
// A handler of a report must not touch the engine on that thread: it hands the work to the main
// thread (AllInOneMainThreadDispatcher::Enqueue, or a shared core the main thread polls).
//
// The desktop implementation is a simulated ad network (DesktopMediationSdk); tests install the
// recording double of tests/support. Operations may be called from any thread and never block.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/engine/ThreadSafeEvent.h"

namespace sixths {

// The SDK's error codes, carried in Error::code of every failure report.
namespace AdErrorCode {
inline constexpr int kNoFill = 204;
inline constexpr int kUnspecified = -1;
inline constexpr int kFullscreenAdAlreadyShowing = -23;
inline constexpr int kFullscreenAdNotReady = -24;
inline constexpr int kNetworkError = -1000;
inline constexpr int kNetworkTimeout = -1001;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kAllNetworksFailed = -5001;
}  // namespace AdErrorCode

enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded };

// The format's label as the SDK writes it in impression records and its debugger: "banner", "mrec",
// "interstitial", "rewarded".
[[nodiscard]] std::string_view AdFormatLabel(AdFormat format);

// Whether the user is in a region where consent rules apply, as the SDK's initialisation reports it.
enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

// "Unknown", "Applies", "DoesNotApply".
[[nodiscard]] std::string_view ConsentDialogStateName(ConsentDialogState state);

// What the SDK-initialised report carries.
struct SdkConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
  // True when the SDK serves test ads only.
  bool isTestMode = true;
};

// The SDK's own numbering of banner positions.
enum class BannerPosition {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Centered = 3,
  CenterLeft = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};

// The reward a rewarded ad grants once it has been watched long enough.
struct AdReward {
  std::string label;
  int amount = 0;
};

// One paid impression, as the ad-revenue report carries it.
struct AdImpression {
  std::string networkName;
  std::string adUnitId;
  std::string format;  // AdFormatLabel of the ad's format
  double revenue = 0.0;  // USD for this one impression
  // "publisher_defined", "exact", "estimated", "undefined", or empty in test mode.
  std::string revenuePrecision;
  std::string networkPlacement;
  std::string placement;
  std::string creativeId;
};

// Every report names the ad unit it concerns first. Failures carry an Error whose code is always set
// (AdErrorCode) and whose message says why.
struct FullscreenAdReports {
  ThreadSafeEvent<const std::string&> loaded;
  ThreadSafeEvent<const std::string&, const Error&> loadFailed;
  ThreadSafeEvent<const std::string&> displayed;
  ThreadSafeEvent<const std::string&, const Error&> displayFailed;
  ThreadSafeEvent<const std::string&> clicked;
  // The ad was closed (by the user, or by itself); control returns to the game.
  ThreadSafeEvent<const std::string&> hidden;
  ThreadSafeEvent<const std::string&, const AdImpression&> revenuePaid;
};

struct RewardedAdReports : FullscreenAdReports {
  // Raised at most once per show, after the watch time and before `hidden`.
  ThreadSafeEvent<const std::string&, const AdReward&> rewardReceived;
};

struct BannerAdReports {
  // A created banner loads by itself, and again each time it refreshes.
  ThreadSafeEvent<const std::string&> loaded;
  ThreadSafeEvent<const std::string&, const Error&> loadFailed;
  ThreadSafeEvent<const std::string&> clicked;
  ThreadSafeEvent<const std::string&> expanded;
  ThreadSafeEvent<const std::string&> collapsed;
  ThreadSafeEvent<const std::string&, const AdImpression&> revenuePaid;
};

class IMediationSdk {
 public:
  virtual ~IMediationSdk() = default;

  // Starts the SDK; `initialized` is raised once when it is ready. `adUnitIds` optionally names the
  // units to warm up; empty means none. A second call while starting or started does nothing.
  virtual void Initialize(std::vector<std::string> adUnitIds = {}) = 0;
  [[nodiscard]] virtual bool IsInitialized() const = 0;
  // The user's answer to the consent question, passed on to the networks.
  virtual void SetHasUserConsent(bool hasUserConsent) = 0;

  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerWidth(const std::string& adUnitId, float width) = 0;
  virtual void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void DestroyBanner(const std::string& adUnitId) = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                const std::optional<std::string>& customData = std::nullopt) = 0;
  [[nodiscard]] virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                              const std::optional<std::string>& customData = std::nullopt) = 0;
  [[nodiscard]] virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;

  // Opens the SDK's screen listing each unit with its state, and the privacy state.
  virtual void ShowMediationDebugger() = 0;

  // Reports, raised on the SDK's delivery thread. Subscribing and unsubscribing are safe from any
  // thread; once Unsubscribe returns the handler is not running and will not run again.
  ThreadSafeEvent<const SdkConfiguration&> initialized;
  FullscreenAdReports interstitial;
  RewardedAdReports rewarded;
  BannerAdReports banner;
  // Medium rectangles have no operations here; only their revenue can be reported.
  BannerAdReports mediumRectangle;

  // The installed SDK, else a process-wide one that is absent: it never becomes initialised and
  // raises no report. Never null; safe from any thread.
  [[nodiscard]] static std::shared_ptr<IMediationSdk> Current();
  // Moves on whenever Current would hand out another SDK (ServiceSlot::Generation).
  [[nodiscard]] static std::uint64_t Generation();
  // nullptr and Engine::Reset go back to the absent one.
  static void Install(std::shared_ptr<IMediationSdk> sdk);
};

}  // namespace sixths
