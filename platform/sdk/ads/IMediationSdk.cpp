#include "platform/sdk/ads/IMediationSdk.h"

#include "platform/engine/ServiceSlot.h"

namespace sixths {
namespace {

// No SDK at all: what a build without ads has. Requests go nowhere, as they would to an SDK that never
// finished starting.
class AbsentMediationSdk final : public IMediationSdk {
 public:
  void Initialize(std::vector<std::string>) override {}
  [[nodiscard]] bool IsInitialized() const override { return false; }
  void SetHasUserConsent(bool) override {}
  void CreateBanner(const std::string&, BannerPosition) override {}
  void SetBannerWidth(const std::string&, float) override {}
  void SetBannerPlacement(const std::string&, const std::string&) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
  void DestroyBanner(const std::string&) override {}
  void LoadInterstitial(const std::string&) override {}
  void ShowInterstitial(const std::string&, const std::string&, const std::optional<std::string>&) override {}
  [[nodiscard]] bool IsInterstitialReady(const std::string&) const override { return false; }
  void LoadRewardedAd(const std::string&) override {}
  void ShowRewardedAd(const std::string&, const std::string&, const std::optional<std::string>&) override {}
  [[nodiscard]] bool IsRewardedAdReady(const std::string&) const override { return false; }
  void ShowMediationDebugger() override {}
};

// A function-local static is built on first use and its initialisation is thread-safe, so Current
// and Install work even when called from another file's static initialiser.
ServiceSlot<IMediationSdk>& Slot() {
  static ServiceSlot<IMediationSdk> slot([] { return std::make_shared<AbsentMediationSdk>(); });
  return slot;
}

}  // namespace

std::string_view AdFormatLabel(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumRectangle: return "mrec";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  // The switch has no default, so a compiler can warn when a new format lacks a label; only a
  // value outside the enumerators gets here.
  return "unknown";
}

std::string_view ConsentDialogStateName(ConsentDialogState state) {
  switch (state) {
    case ConsentDialogState::Unknown: return "Unknown";
    case ConsentDialogState::Applies: return "Applies";
    case ConsentDialogState::DoesNotApply: return "DoesNotApply";
  }
  return "Unknown";
}

// The caller shares ownership, so an SDK replaced by Install stays alive while someone still holds
// it.
std::shared_ptr<IMediationSdk> IMediationSdk::Current() { return Slot().Current(); }

std::uint64_t IMediationSdk::Generation() { return Slot().Generation(); }

void IMediationSdk::Install(std::shared_ptr<IMediationSdk> sdk) { Slot().Install(std::move(sdk)); }

}  // namespace sixths
