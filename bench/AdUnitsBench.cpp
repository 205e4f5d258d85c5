// The ad units' cost to a frame. Idle: ten loaded units (banner, interstitial and rewarded sets with
// custom units) under their owner, with its dispatcher and the ad-break screen, against the same
// frame with the ads object switched off, sample by sample on one pinned core; the figure is the
// difference of the medians (target: under 5 µs). Report: one SDK report raised on the delivery
// thread until the unit has handled it on the main thread, in frames (target: the next one) and in
// microseconds including that frame.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "../tests/support/RecordingMediationSdk.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/InterimAdsOwner.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Reachability.h"

namespace sixths {
namespace {

void PinToCurrentCore() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

double Median(std::vector<double> samples) {
  if (samples.empty()) return 0.0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

template <typename Fn>
double MicrosecondsOf(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

struct AdsScene {
  std::shared_ptr<test::RecordingMediationSdk> sdk = std::make_shared<test::RecordingMediationSdk>();
  InterimAdsOwner* owner = nullptr;
  GameObject* object = nullptr;

  // Ten units: 4 banners, 3 interstitials, 3 rewarded, every one loaded.
  AdsScene() {
    Engine::Reset();
    Debug::ClearSinks();
    Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
    IMediationSdk::Install(sdk);
    object = GameObject::Create("Ads");
    owner = object->AddComponent<InterimAdsOwner>();
    owner->_isLog = false;
    IAdUnitCaller::isLogStatic = false;
    object->AddComponent<LoadingScreenPopup>();
    auto settings = std::make_unique<AdsSettings>();
    settings->_bannerUnits._adUnit = std::make_unique<MaxAdsBannerUnit>("", "ban-0");
    for (int i = 1; i < 4; ++i) {
      settings->_bannerUnits._adUnitsCustom.push_back(std::make_unique<MaxAdsBannerUnit>("b" + std::to_string(i), "ban-" + std::to_string(i)));
    }
    settings->_interstitialUnits._adUnit = std::make_unique<MaxAdsInterstitialAdUnit>("", "int-0");
    settings->_rewardedVideoUnits._adUnit = std::make_unique<MaxAdsRewardedAdUnit>("", "rew-0");
    for (int i = 1; i < 3; ++i) {
      settings->_interstitialUnits._adUnitsCustom.push_back(std::make_unique<MaxAdsInterstitialAdUnit>("i" + std::to_string(i), "int-" + std::to_string(i)));
      settings->_rewardedVideoUnits._adUnitsCustom.push_back(std::make_unique<MaxAdsRewardedAdUnit>("r" + std::to_string(i), "rew-" + std::to_string(i)));
    }
    owner->Initialize(std::move(settings));
    sdk->ReportInitialized();
    for (int i = 0; i < 120; ++i) Engine::Step();
    for (int i = 0; i < 4; ++i) sdk->ReportLoaded(AdFormat::Banner, "ban-" + std::to_string(i));
    for (int i = 0; i < 3; ++i) {
      sdk->ReportLoaded(AdFormat::Interstitial, "int-" + std::to_string(i));
      sdk->ReportLoaded(AdFormat::Rewarded, "rew-" + std::to_string(i));
    }
    for (int i = 0; i < 10; ++i) Engine::Step();
  }
  ~AdsScene() {
    owner->ResetSettings();
    sdk->Drain();
    Engine::Reset();
    IMediationSdk::Install(nullptr);
    Reachability::Force(std::nullopt);
  }
};

void BM_TenIdleAdUnitsPerFrame(benchmark::State& state) {
  PinToCurrentCore();
  AdsScene scene;
  std::vector<double> withAds;
  std::vector<double> without;
  bool adsFirst = true;
  for (auto _ : state) {
    // The sides take turns at going first; switching the object is not timed.
    for (int side = 0; side < 2; ++side) {
      const bool ads = (side == 0) == adsFirst;
      scene.object->SetActive(ads);
      Engine::Step();  // the switch's own work settles outside the sample
      (ads ? withAds : without).push_back(MicrosecondsOf([] { Engine::Step(); }));
    }
    adsFirst = !adsFirst;
    state.SetIterationTime(withAds.back() / 1e6);
  }
  scene.object->SetActive(true);
  bool allLoaded = true;
  scene.owner->settings()->bannerUnits().ForEach([&](auto& u) { allLoaded = allLoaded && u.IsLoaded(); });
  scene.owner->settings()->interstitialUnits().ForEach([&](auto& u) { allLoaded = allLoaded && u.IsLoaded(); });
  scene.owner->settings()->rewardedVideoUnits().ForEach([&](auto& u) { allLoaded = allLoaded && u.IsLoaded(); });
  const double a = Median(withAds);
  const double b = Median(without);
  state.counters["frame_with_ads_us"] = a;
  state.counters["frame_without_us"] = b;
  state.counters["units_cost_us"] = a - b;
  state.counters["all_loaded"] = allLoaded ? 1 : 0;
}
BENCHMARK(BM_TenIdleAdUnitsPerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SdkReportToUnitOnMainThread(benchmark::State& state) {
  PinToCurrentCore();
  AdsScene scene;
  MaxAdsInterstitialAdUnit& unit = *scene.owner->settings()->interstitialUnits().adUnit();
  int maxFrames = 0;
  std::vector<double> samples;
  // A click report: it changes the unit's counters and nothing else, so the unit's own reloads never
  // move it on in the same frame and every sample sees one report through.
  for (auto _ : state) {
    const int before = unit.counterClick();
    int frames = 0;
    const double us = MicrosecondsOf([&] {
      scene.sdk->ReportClicked(AdFormat::Interstitial, "int-0");
      while (unit.counterClick() == before && frames < 100) {
        Engine::Step();
        ++frames;
      }
    });
    maxFrames = std::max(maxFrames, frames);
    samples.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  state.counters["max_frames"] = maxFrames;
  state.counters["median_us"] = Median(samples);
}
BENCHMARK(BM_SdkReportToUnitOnMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixths
