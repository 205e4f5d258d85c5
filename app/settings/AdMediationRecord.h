// "ads.mediation": the simulated ad network behind the desktop mediation SDK (its demand model).
// Every key is range-checked; a bad value stops the start naming the key.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsReader.h"
#include "platform/sdk/ads/AdDemandModel.h"

namespace sixths {

// "ads.mediation.banner" / "interstitial" / "rewarded": one format's demand.
struct AdFormatDemandRecord {
  AdFormatDemand demand;

  // Reads all keys first and checks afterwards, so the checks see the final values, including the
  // defaults that the record started from.
  void Read(SettingsReader& reader) {
    reader.Read("fillRate", demand.fillRate);
    reader.Read("latencyMedianSeconds", demand.latencyMedianSeconds);
    reader.Read("latencySpread", demand.latencySpread);
    reader.Read("revenuePerMilleMedian", demand.revenuePerMilleMedian);
    reader.Read("revenuePerMilleSpread", demand.revenuePerMilleSpread);
    reader.Read("revenuePrecision", demand.revenuePrecision);
    reader.Read("displayFailureRate", demand.displayFailureRate);
    Share(reader, "fillRate", demand.fillRate);
    Share(reader, "displayFailureRate", demand.displayFailureRate);
    // The isfinite test is needed because NaN makes both comparisons false and would pass as
    // valid. Zero is refused, 600 is accepted.
    if (!std::isfinite(demand.latencyMedianSeconds) || demand.latencyMedianSeconds <= 0.0 || demand.latencyMedianSeconds > 600.0) {
      reader.Invalid("latencyMedianSeconds", "must be more than 0 and at most 600 seconds");
    }
    Spread(reader, "latencySpread", demand.latencySpread);
    // Unlike the latency, a median of 0 is allowed here.
    if (!std::isfinite(demand.revenuePerMilleMedian) || demand.revenuePerMilleMedian < 0.0 || demand.revenuePerMilleMedian > 1000.0) {
      reader.Invalid("revenuePerMilleMedian", "must be from 0 to 1000 (USD per thousand impressions)");
    }
    Spread(reader, "revenuePerMilleSpread", demand.revenuePerMilleSpread);
    if (demand.revenuePrecision != "exact" && demand.revenuePrecision != "estimated") {
      reader.Invalid("revenuePrecision", "must be \"exact\" or \"estimated\"");
    }
  }

  // Both ends are allowed: 0 and 1 pass, 1.01 and NaN are refused.
  static void Share(SettingsReader& reader, std::string_view key, double value) {
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) reader.Invalid(key, "must be from 0 to 1");
  }
  static void Spread(SettingsReader& reader, std::string_view key, double value) {
    if (!std::isfinite(value) || value < 0.0 || value > 3.0) reader.Invalid(key, "must be from 0 to 3");
  }
};

// "ads.mediation.units[i]": one ad unit the network serves.
struct AdCatalogueRecord {
  std::string id;
  std::string format;

  void Read(SettingsReader& reader) {
    reader.Read("id", id);
    reader.Read("format", format);
    if (id.empty()) reader.Invalid("id", "must not be empty");
    // Model dereferences Format() without a check, so this refusal is what keeps an unknown format
    // from getting that far. A unit with no format has an empty text and is refused too.
    if (!Format()) reader.Invalid("format", "must be \"banner\", \"interstitial\" or \"rewarded\"");
  }
  [[nodiscard]] std::optional<AdFormat> Format() const {
    if (format == "banner") return AdFormat::Banner;
    if (format == "interstitial") return AdFormat::Interstitial;
    if (format == "rewarded") return AdFormat::Rewarded;
    return std::nullopt;
  }
};

// Holds the settings in two shapes: plain values go straight into `model`, while the formats,
// units and consent state stay in records of their own until Model merges them. Use Model's result
// rather than `model`, whose copies of those parts are not updated by Read.
struct AdMediationRecord {
  // Must stay declared before the three format records: members are initialised in declaration
  // order, and those records copy their defaults from it.
  AdDemandModel model;
  AdFormatDemandRecord banner{model.banner};
  AdFormatDemandRecord interstitial{model.interstitial};
  AdFormatDemandRecord rewarded{model.rewarded};
  std::vector<AdCatalogueRecord> units;
  std::string consentDialogState = "doesNotApply";

  void Read(SettingsReader& reader) {
    reader.Read("testMode", model.testMode);
    reader.Read("log", model.log);
    reader.Read("consentDialogState", consentDialogState);
    reader.Read("initSeconds", model.initSeconds);
    reader.Read("loadTimeoutSeconds", model.loadTimeoutSeconds);
    reader.Read("interstitialCloseSeconds", model.interstitialCloseSeconds);
    reader.Read("rewardedWatchSeconds", model.rewardedWatchSeconds);
    reader.Read("autoCloseSeconds", model.autoCloseSeconds);
    reader.Read("bannerRefreshSeconds", model.bannerRefreshSeconds);
    reader.Read("rewardLabel", model.reward.label);
    // The range is checked by this call, so the amount has no check of its own below.
    reader.ReadInRange("rewardAmount", model.reward.amount, 1, 1000000);
    reader.Read("networks", model.networks);
    reader.Read("units", units);
    reader.Read("banner", banner);
    reader.Read("interstitial", interstitial);
    reader.Read("rewarded", rewarded);

    if (!ConsentState()) reader.Invalid("consentDialogState", "must be \"unknown\", \"applies\" or \"doesNotApply\"");
    // The last argument says whether 0 is refused: a start-up time of 0 is fine, a load timeout or
    // banner refresh of 0 is not.
    Seconds(reader, "initSeconds", model.initSeconds, false);
    Seconds(reader, "loadTimeoutSeconds", model.loadTimeoutSeconds, true);
    Seconds(reader, "interstitialCloseSeconds", model.interstitialCloseSeconds, false);
    Seconds(reader, "rewardedWatchSeconds", model.rewardedWatchSeconds, false);
    Seconds(reader, "autoCloseSeconds", model.autoCloseSeconds, false);
    Seconds(reader, "bannerRefreshSeconds", model.bannerRefreshSeconds, true);
    if (model.reward.label.empty()) reader.Invalid("rewardLabel", "must not be empty");
    // Needed beside the loop below, which has nothing to visit in an empty list.
    if (model.networks.empty()) reader.Invalid("networks", "must name at least one network");
    for (const std::string& network : model.networks) {
      if (network.empty()) reader.Invalid("networks", "a network name must not be empty");
    }
    // Compares each unit with those before it, so a pair is met once: for ids A, B, A the repeat
    // is found at i = 2, j = 0. The format is not compared, so one id cannot serve two formats.
    for (std::size_t i = 0; i < units.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (units[i].id == units[j].id) reader.Invalid("units", "ad unit id \"" + units[i].id + "\" is listed twice");
      }
    }
  }

  // The model with the game's seed: the network draws from a stream of its own derived from it.
  [[nodiscard]] AdDemandModel Model(std::uint32_t gameSeed) const {
    // Works on a copy, so the record stays as read and can produce models for different seeds.
    AdDemandModel result = model;
    result.banner = banner.demand;
    result.interstitial = interstitial.demand;
    result.rewarded = rewarded.demand;
    // Drops units that the default model may carry, leaving just those from the settings.
    result.units.clear();
    // Precondition: Read has accepted every unit, since dereferencing an empty optional is
    // undefined.
    for (const AdCatalogueRecord& unit : units) result.units.push_back({unit.id, *unit.Format()});
    // The fallback applies only to a text that Read refuses.
    result.consentDialogState = ConsentState().value_or(ConsentDialogState::Unknown);
    // Unsigned arithmetic wraps modulo 2^32 by definition. The multiplier is odd, so different
    // game seeds give different results: 0 gives 0x6d2b79f5 and 1 gives 0x0b62f3a6 after the wrap.
    result.seed = gameSeed * 2654435761u + 0x6d2b79f5u;
    return result;
  }

  // Returns nothing for an unknown text instead of a default, so that Read can tell a wrong value
  // from a real "unknown".
  [[nodiscard]] std::optional<ConsentDialogState> ConsentState() const {
    if (consentDialogState == "unknown") return ConsentDialogState::Unknown;
    if (consentDialogState == "applies") return ConsentDialogState::Applies;
    if (consentDialogState == "doesNotApply") return ConsentDialogState::DoesNotApply;
    return std::nullopt;
  }

 private:
  // `positive` moves only the lower bound: 0 passes when it is false and fails when it is true,
  // while 86400 passes either way.
  static void Seconds(SettingsReader& reader, std::string_view key, double value, bool positive) {
    const bool ok = std::isfinite(value) && (positive ? value > 0.0 : value >= 0.0) && value <= 86400.0;
    if (!ok) reader.Invalid(key, positive ? "must be more than 0 and at most 86400 seconds" : "must be from 0 to 86400 seconds");
  }
};

}  // namespace sixths
