// The interstitial interval rule: a delay required since start and since the last closed full-screen
// ad, with its own value until the first interstitial of the process has been shown, each value
// optionally taken from remote configuration ("inter_delay", "first_inter_delay" or custom keys).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sixths {

struct RemoteInterval {
  float delay = 0.f;
  bool isRemote = false;
  std::string remoteKeyCustom;
  std::string remote_key_default;

  RemoteInterval() = default;
  RemoteInterval(std::string remoteKeyDefault, bool isRemoteValue, std::string remoteKeyCustomValue, float delaySet)
      : delay(delaySet), isRemote(isRemoteValue), remoteKeyCustom(std::move(remoteKeyCustomValue)),
        remote_key_default(std::move(remoteKeyDefault)) {}

  [[nodiscard]] const std::string& remoteDelayKeyCurrent() const {
    return remoteKeyCustom.empty() ? remote_key_default : remoteKeyCustom;
  }
  // The local delay, or the remote one once remote values are active.
  [[nodiscard]] float Delay() const;
};

struct IntervalsSetting {
  static constexpr std::string_view KEY_REMOTE_INTER_DELAY = "inter_delay";
  static constexpr std::string_view KEY_REMOTE_INTER_DELAY_FIRST = "first_inter_delay";

  float delayBetweenAds = 0.f;
  bool isRemote = false;
  std::string remoteKeyCustom;
  float delayFirst = -1.f;  // negative: the normal delay applies before the first show too
  bool isRemoteFirst = false;
  std::string remoteKeyFirstCustom;

  [[nodiscard]] float DelayCurrent();
  [[nodiscard]] bool isAllowedToShow();
  [[nodiscard]] static bool isShowedOnce();

 private:
  void Build();

  RemoteInterval _intervalNormal;
  RemoteInterval _intervalFirst;
  bool isInited = false;
};

struct IntervalsSettings {
  IntervalsSetting intervals;

  [[nodiscard]] float DelayCurrent() { return intervals.DelayCurrent(); }
  [[nodiscard]] bool isAdsAllowed() { return intervals.isAllowedToShow(); }
  [[nodiscard]] IntervalsSetting& GetCurrentRule() { return intervals; }
  // An interstitial has been shown in this process.
  static void SetAdsShowed();
  [[nodiscard]] static bool isShowedOnce() { return _isShowedOnce; }

 private:
  static inline bool _isShowedOnce = false;
};

}  // namespace sixths
