// How the simulated ad network answers: per format, how often a request fills, how long a load takes,
// what an impression pays and how often a display fails; plus the catalogue of ad units the
// publisher set up, the watch and close times of the test ads, and the seed of the network's own
// random stream. Filled from the settings ("ads.mediation"); the defaults are a plausible test-mode
// network for a casual game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

struct AdFormatDemand {
  // Share of load requests that fill, 0 to 1; the rest fail with no fill (204).
  double fillRate = 0.9;
  // Load latency in seconds: log-normal with this median and this spread (the sigma of its log).
  double latencyMedianSeconds = 1.2;
  double latencySpread = 0.5;
  // Revenue per thousand impressions in USD: log-normal with this median and spread.
  double revenuePerMilleMedian = 1.0;
  double revenuePerMilleSpread = 0.4;
  // "exact" or "estimated" (what the impression record says of the revenue).
  std::string revenuePrecision = "exact";
  // Share of shows of a ready ad that the network fails to display, 0 to 1.
  double displayFailureRate = 0.0;
};

struct AdCatalogueUnit {
  std::string id;
  AdFormat format = AdFormat::Interstitial;
};

struct AdDemandModel {
  AdFormatDemand banner{0.95, 0.8, 0.4, 0.5, 0.4, "estimated", 0.0};
  AdFormatDemand interstitial{0.85, 1.5, 0.5, 10.0, 0.35, "exact", 0.02};
  AdFormatDemand rewarded{0.75, 2.0, 0.5, 17.0, 0.3, "exact", 0.02};

  // The units the SDK serves; a load of any other id fails (-1) naming the id.
  std::vector<AdCatalogueUnit> units;
  // The networks the mediation asks; the one that fills is drawn from these.
  std::vector<std::string> networks{"Sim Exchange", "Sim Video", "Sim Display"};

  // Seconds from Initialize to the initialised report.
  double initSeconds = 0.3;
  // A load that takes longer than this fails with a timeout (-1001) at this time.
  double loadTimeoutSeconds = 10.0;
  // Seconds after which a shown interstitial offers its close button.
  double interstitialCloseSeconds = 5.0;
  // Seconds a rewarded ad must be watched before it grants its reward and offers its close button.
  double rewardedWatchSeconds = 15.0;
  // A shown ad that nobody closes closes by itself after this many seconds; 0: it waits for the user.
  double autoCloseSeconds = 0.0;
  // Seconds between the loads of a created banner (each one reports loaded again).
  double bannerRefreshSeconds = 30.0;
  AdReward reward{"coins", 1};

  bool testMode = true;
  ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
  // The network's own random stream, so its draws never move the game's.
  std::uint32_t seed = 1;
  // Writes a line for each request and report, prefixed "[ad-network] ".
  bool log = false;

  [[nodiscard]] const AdFormatDemand& For(AdFormat format) const {
    return format == AdFormat::Rewarded ? rewarded : format == AdFormat::Interstitial ? interstitial : banner;
  }
};

}  // namespace sixths
