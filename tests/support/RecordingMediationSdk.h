// A mediation SDK for tests: records every operation, and raises any report when the test says so,
// on its own delivery thread (as the real one does) or inline on the caller's thread. Readiness
// follows the reports it raised: a loaded report makes the ad ready, a show takes it.
//
// With `autoAnswer` set it also answers by itself on its delivery thread: Initialize reports ready,
// every load fills, a show of a ready ad is displayed and pays an impression (of one not ready:
// failed to display, -24; while another shows: -23), and Close ends a shown ad (rewarded: the reward
// first when `grantReward`).
#pragma once

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdk/SdkWorker.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths::test {

class RecordingMediationSdk final : public IMediationSdk {
 public:
  struct Call {
    std::string operation;  // the method's name: "LoadInterstitial", "ShowBanner", ...
    std::string adUnitId;   // empty for Initialize, SetHasUserConsent, ShowMediationDebugger
    std::string argument;   // position number, width, placement, "true"/"false", unit list
  };
  enum class On { DeliveryThread, Inline };

  RecordingMediationSdk() : delivery_("ads test sdk") {}
  ~RecordingMediationSdk() override { delivery_.Drain(); }

  // --- What the test sets before use ------------------------------------------------------------
  bool autoAnswer = false;
  bool grantReward = true;
  SdkConfiguration configuration{};

  // --- Operations -------------------------------------------------------------------------------
  void Initialize(std::vector<std::string> adUnitIds) override {
    std::string list;
    for (const std::string& id : adUnitIds) list += (list.empty() ? "" : ",") + id;
    Record("Initialize", "", list);
    if (!autoAnswer) return;
    {
      std::lock_guard lock(mutex_);
      if (std::exchange(initializeAnswered_, true)) return;
    }
    delivery_.Post([this] { RaiseInitialized(); });
  }
  [[nodiscard]] bool IsInitialized() const override {
    std::lock_guard lock(mutex_);
    return initialized_;
  }
  void SetHasUserConsent(bool hasUserConsent) override {
    Record("SetHasUserConsent", "", hasUserConsent ? "true" : "false");
  }
  void CreateBanner(const std::string& id, BannerPosition position) override {
    Record("CreateBanner", id, std::to_string(static_cast<int>(position)));
    if (autoAnswer) delivery_.Post([this, id] { banner.loaded.Invoke(id); });
  }
  void SetBannerWidth(const std::string& id, float width) override {
    Record("SetBannerWidth", id, std::to_string(width));
  }
  void SetBannerPlacement(const std::string& id, const std::string& placement) override {
    Record("SetBannerPlacement", id, placement);
  }
  void ShowBanner(const std::string& id) override { Record("ShowBanner", id, ""); }
  void HideBanner(const std::string& id) override { Record("HideBanner", id, ""); }
  void DestroyBanner(const std::string& id) override { Record("DestroyBanner", id, ""); }

  void LoadInterstitial(const std::string& id) override {
    Record("LoadInterstitial", id, "");
    if (autoAnswer) delivery_.Post([this, id] { RaiseLoaded(AdFormat::Interstitial, id); });
  }
  void ShowInterstitial(const std::string& id, const std::string& placement,
                        const std::optional<std::string>&) override {
    Record("ShowInterstitial", id, placement);
    if (autoAnswer) delivery_.Post([this, id] { AnswerShow(AdFormat::Interstitial, id); });
  }
  [[nodiscard]] bool IsInterstitialReady(const std::string& id) const override {
    return IsReady(AdFormat::Interstitial, id);
  }
  void LoadRewardedAd(const std::string& id) override {
    Record("LoadRewardedAd", id, "");
    if (autoAnswer) delivery_.Post([this, id] { RaiseLoaded(AdFormat::Rewarded, id); });
  }
  void ShowRewardedAd(const std::string& id, const std::string& placement,
                      const std::optional<std::string>&) override {
    Record("ShowRewardedAd", id, placement);
    if (autoAnswer) delivery_.Post([this, id] { AnswerShow(AdFormat::Rewarded, id); });
  }
  [[nodiscard]] bool IsRewardedAdReady(const std::string& id) const override {
    return IsReady(AdFormat::Rewarded, id);
  }
  void ShowMediationDebugger() override { Record("ShowMediationDebugger", "", ""); }

  // --- What the test reads ----------------------------------------------------------------------
  [[nodiscard]] std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // How many times `operation` was called, for `adUnitId` when one is given.
  [[nodiscard]] int CountOf(std::string_view operation, std::string_view adUnitId = {}) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& call) {
      return call.operation == operation && (adUnitId.empty() || call.adUnitId == adUnitId);
    }));
  }
  [[nodiscard]] std::optional<Call> LastCall() const {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return std::nullopt;
    return calls_.back();
  }
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  // The ad on screen: its unit id, or nothing.
  [[nodiscard]] std::optional<std::string> Showing() const {
    std::lock_guard lock(mutex_);
    return showing_;
  }

  // --- Reports the test raises ------------------------------------------------------------------
  // Each waits until its report has been handled (the handlers ran), whichever thread it used.
  void ReportInitialized(On on = On::DeliveryThread) { Deliver(on, [this] { RaiseInitialized(); }); }
  void ReportLoaded(AdFormat format, const std::string& id, On on = On::DeliveryThread) {
    Deliver(on, [this, format, id] { RaiseLoaded(format, id); });
  }
  void ReportLoadFailed(AdFormat format, const std::string& id, int code, On on = On::DeliveryThread) {
    Deliver(on, [this, format, id, code] {
      const Error error{"load failed", code};
      if (format == AdFormat::Interstitial) interstitial.loadFailed.Invoke(id, error);
      if (format == AdFormat::Rewarded) rewarded.loadFailed.Invoke(id, error);
      if (format == AdFormat::Banner) banner.loadFailed.Invoke(id, error);
      if (format == AdFormat::MediumRectangle) mediumRectangle.loadFailed.Invoke(id, error);
    });
  }
  void ReportDisplayed(AdFormat format, const std::string& id, On on = On::DeliveryThread) {
    Deliver(on, [this, format, id] { Fullscreen(format).displayed.Invoke(id); });
  }
  void ReportDisplayFailed(AdFormat format, const std::string& id, int code, On on = On::DeliveryThread) {
    Deliver(on, [this, format, id, code] { Fullscreen(format).displayFailed.Invoke(id, Error{"display failed", code}); });
  }
  void ReportClicked(AdFormat format, const std::string& id, On on = On::DeliveryThread) {
    Deliver(on, [this, format, id] {
      if (format == AdFormat::Banner) banner.clicked.Invoke(id);
      else if (format == AdFormat::MediumRectangle) mediumRectangle.clicked.Invoke(id);
      else Fullscreen(format).clicked.Invoke(id);
    });
  }
  void ReportHidden(AdFormat format, const std::string& id, On on = On::DeliveryThread) {
    Deliver(on, [this, format, id] { RaiseHidden(format, id); });
  }
  void ReportReward(const std::string& id, AdReward reward = {"coins", 1}, On on = On::DeliveryThread) {
    Deliver(on, [this, id, reward] { rewarded.rewardReceived.Invoke(id, reward); });
  }
  void ReportRevenue(AdFormat format, const AdImpression& impression, On on = On::DeliveryThread) {
    Deliver(on, [this, format, impression] {
      if (format == AdFormat::Banner) banner.revenuePaid.Invoke(impression.adUnitId, impression);
      else if (format == AdFormat::MediumRectangle) mediumRectangle.revenuePaid.Invoke(impression.adUnitId, impression);
      else Fullscreen(format).revenuePaid.Invoke(impression.adUnitId, impression);
    });
  }
  void ReportBannerExpanded(const std::string& id, On on = On::DeliveryThread) {
    Deliver(on, [this, id] { banner.expanded.Invoke(id); });
  }
  void ReportBannerCollapsed(const std::string& id, On on = On::DeliveryThread) {
    Deliver(on, [this, id] { banner.collapsed.Invoke(id); });
  }

  // Ends the ad on screen as a user closing it would (rewarded: reward first when `grantReward`).
  // Returns false when none shows. Waits for the reports.
  bool Close() {
    std::optional<std::pair<AdFormat, std::string>> shown;
    {
      std::lock_guard lock(mutex_);
      if (!showing_) return false;
      shown = {showingFormat_, *showing_};
    }
    Deliver(On::DeliveryThread, [this, shown] {
      if (shown->first == AdFormat::Rewarded && grantReward) rewarded.rewardReceived.Invoke(shown->second, {"coins", 1});
      RaiseHidden(shown->first, shown->second);
    });
    return true;
  }

  // Runs `action` on the delivery thread and waits for it.
  void OnDeliveryThread(const std::function<void()>& action) { Deliver(On::DeliveryThread, action); }
  // Waits until every answer posted so far has been delivered.
  void Drain() { delivery_.Drain(); }
  [[nodiscard]] bool OnDeliveryThreadNow() const { return delivery_.OnWorkerThread(); }

 private:
  void Record(std::string operation, std::string id, std::string argument) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(operation), std::move(id), std::move(argument)});
  }

  void Deliver(On on, const std::function<void()>& action) {
    if (on == On::Inline || delivery_.OnWorkerThread()) {
      action();
      return;
    }
    std::promise<void> done;
    delivery_.Post([&] {
      action();
      done.set_value();
    });
    done.get_future().wait();
  }

  FullscreenAdReports& Fullscreen(AdFormat format) {
    return format == AdFormat::Rewarded ? static_cast<FullscreenAdReports&>(rewarded) : interstitial;
  }

  bool IsReady(AdFormat format, const std::string& id) const {
    std::lock_guard lock(mutex_);
    return ready_.count({format, id}) > 0;
  }

  void RaiseInitialized() {
    {
      std::lock_guard lock(mutex_);
      initialized_ = true;
    }
    initialized.Invoke(configuration);
  }

  void RaiseLoaded(AdFormat format, const std::string& id) {
    {
      std::lock_guard lock(mutex_);
      ready_.insert({format, id});
    }
    if (format == AdFormat::Banner) banner.loaded.Invoke(id);
    else if (format == AdFormat::MediumRectangle) mediumRectangle.loaded.Invoke(id);
    else Fullscreen(format).loaded.Invoke(id);
  }

  void AnswerShow(AdFormat format, const std::string& id) {
    std::optional<int> refused;
    {
      std::lock_guard lock(mutex_);
      if (showing_) refused = AdErrorCode::kFullscreenAdAlreadyShowing;
      else if (ready_.erase({format, id}) == 0) refused = AdErrorCode::kFullscreenAdNotReady;
      else {
        showing_ = id;
        showingFormat_ = format;
      }
    }
    if (refused) {
      Fullscreen(format).displayFailed.Invoke(id, Error{"ad not shown", *refused});
      return;
    }
    Fullscreen(format).displayed.Invoke(id);
    AdImpression impression{"Test Network", id, std::string(AdFormatLabel(format)), 0.01, "", "", "", "test-creative"};
    Fullscreen(format).revenuePaid.Invoke(id, impression);
  }

  void RaiseHidden(AdFormat format, const std::string& id) {
    {
      std::lock_guard lock(mutex_);
      if (showing_ == id) showing_.reset();
    }
    Fullscreen(format).hidden.Invoke(id);
  }

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::set<std::pair<AdFormat, std::string>> ready_;
  std::optional<std::string> showing_;
  AdFormat showingFormat_ = AdFormat::Interstitial;
  bool initialized_ = false;
  bool initializeAnswered_ = false;
  SdkWorker delivery_;  // last: stopped before the state its jobs use
};

}  // namespace sixths::test
