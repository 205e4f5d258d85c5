/*
 * Passes each call on to the banner, interstitial and rewarded sets in that order, and builds a
 * short text describing them for the log.
 */
#include "kit/AdNetworks/AdsSettings.h"

namespace sixths {

namespace {
template <typename T>
std::string SetId(const AdUnits<T>& set) {
  const T* unit = set.adUnit();
  // A default unit "X" with two custom units gives "b_X_c_2". ID() joins the three parts without a
  // separator, so a following empty set reads "b_X_c_2b_0_c_0".
  return "b_" + (unit != nullptr ? unit->identifier : std::string("0")) + "_c_" +
         std::to_string(set.adUnitsCustom().size());
}
}  // namespace

void AdsSettings::Initialize(bool GDPRConcent, IAdUnitCaller* caller) {
  _bannerUnits.Initialize(GDPRConcent, caller);
  _interstitialUnits.Initialize(GDPRConcent, caller);
  _rewardedVideoUnits.Initialize(GDPRConcent, caller);
}

void AdsSettings::Dispose() {
  _bannerUnits.Dispose();
  _interstitialUnits.Dispose();
  _rewardedVideoUnits.Dispose();
}

void AdsSettings::SetNotReadyDebug(bool value) {
  _isDebug = value;
  _bannerUnits.SetNotReadyDebug(value);
  _interstitialUnits.SetNotReadyDebug(value);
  _rewardedVideoUnits.SetNotReadyDebug(value);
}

std::string AdsSettings::ID() const {
  return SetId(_bannerUnits) + SetId(_interstitialUnits) + SetId(_rewardedVideoUnits);
}

}  // namespace sixths
