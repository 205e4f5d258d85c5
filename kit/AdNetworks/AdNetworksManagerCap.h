// Per-unit daily show caps, as a layer in front of the ads manager. It counts banner loads and
// interstitial and rewarded displays per mediation unit id and UTC day, and refuses a unit's requests
// once its count reaches the remote cap "adShowCap_" + unit id (none: practically uncapped). Counters,
// their key list and the time of the last wipe live in the prefixed preference store, so they survive
// restarts; a new UTC day of the year wipes them at the next check (start, show requests, queries,
// and every 120 s of game time).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/AdNetworks/AdnetworksManagerExpansionBase.h"
#include "kit/AdNetworks/SdkReportRelay.h"

namespace sixths {

class AdUnit;

class AdNetworksManagerCap : public AdnetworksManagerExpansionBase<AdNetworksManagerCap> {
 public:
  static constexpr int CAP_DEFAULT = 999999;
  static constexpr float TIME_CHECK_RESET = 120.f;
  static constexpr std::string_view KEY_KEYSCACHELIST = "adnmc_keys";
  static constexpr std::string_view KEY_RESET_TIME = "adnmc_time";
  static constexpr std::string_view REMOTE_CAP_PREFIX = "adShowCap_";
  static constexpr std::string_view LOG_PREFIX = "###ADSCOUNTER ";
  // A banner request made before the ads manager is initialised is repeated this often (game time).
  static constexpr float BANNER_RETRY_SECONDS = 3.f;

  AdNetworksManagerCap() = default;
  // A copy starts without its key list, subscriptions or pending retries.
  AdNetworksManagerCap(const AdNetworksManagerCap& other);
  ~AdNetworksManagerCap() override;

  // Scene setting: releasing the space key moves the reset time a day back, so the next check wipes.
  bool isResetKey = true;
  // The game time of the next periodic reset check: every TIME_CHECK_RESET from the first Update, on
  // a grid that does not depend on which frames ran.
  double nextCheckAt = -1.0;

  [[nodiscard]] std::string _typeTargetManager() const override { return "AdNetworksManager"; }

  void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override;
  void ShowInterstitial(const std::string& name) override;
  void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
  void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier, bool isForced,
                         const std::string& placement, std::function<void()> onShowingError) override;
  [[nodiscard]] bool IsInterstitialLoaded(const std::string& name) override;
  [[nodiscard]] bool IsRewardedVideoReady(const std::string& name) override;
  [[nodiscard]] bool RewardedVideoLoaded(const std::string& name) override;

  // "cnt_" + the id's first, second, last and second-to-last characters; "cnt_unknown" for an id
  // shorter than two characters.
  [[nodiscard]] static std::string GetSaveIdentifier(const std::string& unitId);
  // The remote cap of the unit, CAP_DEFAULT without one; read afresh at every use.
  [[nodiscard]] static int GetCapCount(const std::string& unitId);
  // The unit's counter as stored now.
  [[nodiscard]] static int GetShowCount(const std::string& unitId);
  // Adds one to the unit's counter (listing its key) and answers the new count.
  int IncrementShowCounter(const std::string& unitId);
  // Records the reset time on a first run; wipes when today's UTC day of the year differs from it.
  void CheckReset();
  // Shows refused because the unit's cap was reached, since this layer woke (the ready questions
  // answered no for the cap are not counted: the game asks them again and again).
  [[nodiscard]] int refusals() const { return refusals_; }

 protected:
  void Start() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnDestroy() override;

 private:
  void Log(const std::string& message) const;
  void AddKeyCache(const std::string& key);
  void LoadKeyCache();
  void Wipe();
  void OnBannerLoaded(const std::string& unitId);
  void OnInterstitialDisplayed(const std::string& unitId);
  void OnRewardedDisplayed(const std::string& unitId);
  [[nodiscard]] static bool IsManagerInitialized();

  std::optional<std::vector<std::string>> _keysCache;
  int refusals_ = 0;
  SdkReportRelay relay_;
  // Handed to the SDK relay and the banner retries; replaced on destruction so none runs afterwards.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace sixths
