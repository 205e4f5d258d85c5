// The ad-break screen's timings: a countdown duration and the number it starts from, each a local
// value that may come from remote configuration under the timing's own key.
#pragma once

#include <string>

namespace sixths {

struct AdsLoadingScreenRemoteTiming {
  std::string RemoteKeyDefault;
  float _timing = 2.5f;
  bool _isRemote = false;
  std::string _keyRemote;

  AdsLoadingScreenRemoteTiming() = default;
  explicit AdsLoadingScreenRemoteTiming(std::string remoteKeyDefault) : RemoteKeyDefault(std::move(remoteKeyDefault)) {}
  AdsLoadingScreenRemoteTiming(std::string remoteKeyDefault, float timing, bool isRemote, std::string keyRemote = {})
      : RemoteKeyDefault(std::move(remoteKeyDefault)), _timing(timing), _isRemote(isRemote), _keyRemote(std::move(keyRemote)) {}

  // The local value, or the remote float under _keyRemote (else RemoteKeyDefault) with it as default.
  [[nodiscard]] float timing() const;
};

struct AdsLoadingScreenTimings {
  AdsLoadingScreenRemoteTiming _timeToShow;
  AdsLoadingScreenRemoteTiming _startingCount;

  [[nodiscard]] float timeToShow() const { return _timeToShow.timing(); }
  // Rounded to the nearest integer, halves to even.
  [[nodiscard]] int startingCount() const;
};

}  // namespace sixths
