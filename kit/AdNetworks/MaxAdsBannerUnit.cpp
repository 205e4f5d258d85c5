/*
 * Keeps one SDK banner in step with the unit's load status and visibility. Initialize binds the
 * SDK and subscribes; Load drops any earlier banner, queues the creation of a new one and marks
 * the unit loading, and the SDK's reports then settle the status. With an invalid identifier
 * Initialize stops before binding, so later calls test the SDK pointer before using it.
 */
#include "kit/AdNetworks/MaxAdsBannerUnit.h"

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/Placements.h"

namespace sixths {

// The handlers hold a bare this, so they are dropped before the unit goes.
MaxAdsBannerUnit::~MaxAdsBannerUnit() { sdk_.Clear(); }

BannerPosition MaxAdsBannerUnit::ConvertPosition(Position value) {
  return value == Position::Top ? BannerPosition::TopCenter : BannerPosition::BottomCenter;
}

void MaxAdsBannerUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  _unitName = "banner";
  if (!isIdentifierValid()) return;
  sdk_.Bind(IMediationSdk::Current());
  BannerAdUnit::Initialize(GDPRConsent, owner);
  Subscribe();
}

void MaxAdsBannerUnit::Subscribe() {
  IMediationSdk* sdk = sdk_.sdk();
  const auto life = lifeToken();
  sdk_.Add(sdk->banner.loaded, life, identifier, [this](const std::string&) { OnLoaded(); });
  sdk_.Add<const Error&>(sdk->banner.loadFailed, life, identifier, [this](const std::string&, const Error&) { OnLoadingFailed(); });
  sdk_.Add(sdk->banner.clicked, life, identifier, [this](const std::string&) { AddClick(); });
  sdk_.Add(sdk->banner.expanded, life, identifier, [](const std::string&) {});
  sdk_.Add(sdk->banner.collapsed, life, identifier, [](const std::string&) {});
}

void MaxAdsBannerUnit::Load() {
  const LoadStatus status = loadStatus();
  // In any other status the current banner is left alone, so repeated calls do not rebuild it.
  if (status != LoadStatus::none && status != LoadStatus::failed) return;
  if (!isCanLoad()) {
    RetryLoadAfter();
    return;
  }
  // Destroy clears _isBannerCreated; without that, Create would return at once on a reload.
  Destroy();
  Create();
}

void MaxAdsBannerUnit::Destroy() {
  if (_isBannerCreated) {
    if (IMediationSdk* sdk = sdk_.sdk()) sdk->DestroyBanner(identifier);
    _isBannerCreated = false;
  }
  SetLoadStatus(LoadStatus::none);
}

void MaxAdsBannerUnit::Create() {
  if (_isBannerCreated || !isCanLoad()) return;
  if (AdNetworksHelper* h = helper()) {
    (void)h->ActionDelayedMaxDepends(WhileAlive([this] {
      if (IMediationSdk* sdk = sdk_.sdk()) {
        sdk->CreateBanner(identifier, position());
        sdk->SetBannerWidth(identifier, BANNER_WIDTH);
      }
    }));
  }
  // Set now although the creation is queued, so a second Load or Create before it runs does
  // nothing.
  SetLoadStatus(LoadStatus::loading);
  _isBannerCreated = true;
}

void MaxAdsBannerUnit::_ShowAds() {
  if (!IsAdsAllowed()) {
    Log("MaxBanner NotAllowed");
    return;
  }
  BannerAdUnit::_ShowAds();
  const std::string placement = Placements::Get();
  Log("Show with placements: " + placement);
  IMediationSdk* sdk = sdk_.sdk();
  // ShowBanner takes no placement, so the placement has to be set before it.
  if (sdk != nullptr) sdk->SetBannerPlacement(identifier, placement);
  Log("Show banner");
  if (sdk != nullptr) sdk->ShowBanner(identifier);
}

void MaxAdsBannerUnit::Hide() {
  BannerAdUnit::Hide();
  if (IMediationSdk* sdk = sdk_.sdk()) sdk->HideBanner(identifier);
}

void MaxAdsBannerUnit::_AdsNotShowedHandler() { Log("not showed!"); }

void MaxAdsBannerUnit::Dispose() {
  BannerAdUnit::Dispose();
  if (!isIdentifierValid()) return;
  // Handlers go first, so that destroying the banner cannot send reports to a disposed unit.
  sdk_.Clear();
  if (IMediationSdk* sdk = sdk_.sdk()) sdk->DestroyBanner(identifier);
}

}  // namespace sixths
