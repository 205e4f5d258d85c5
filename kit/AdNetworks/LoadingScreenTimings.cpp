#include "kit/AdNetworks/LoadingScreenTimings.h"

#include <cmath>

#include "kit/AdNetworks/AdsRemoteValues.h"

namespace sixths {

float AdsLoadingScreenRemoteTiming::timing() const {
  if (!_isRemote) return _timing;
  const std::string& key = _keyRemote.empty() ? RemoteKeyDefault : _keyRemote;
  if (key.empty()) return _timing;
  return AdsRemoteValues::GetFloat(key, _timing);
}

int AdsLoadingScreenTimings::startingCount() const {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int>(std::nearbyint(_startingCount.timing()));
}

}  // namespace sixths
