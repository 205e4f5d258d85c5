// Settings section "sdk": how the service stand-ins behave (fill rate, latencies, failures, installed apps).
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include <cmath>

#include "app/SettingsReader.h"
#include <string>
#include <vector>

#include "platform/net/Reachability.h"
#include "platform/sdk/DependencyStatus.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"
#include "platform/sdk/DesktopFacebookSdk.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/sdk/DesktopPackageManager.h"

namespace sixths {

// "sdk.advertisingId": how the advertising-id plugin stand-in answers.
struct AdvertisingIdRecord {
  // The first this many requests are answered with an error.
  int errorsFirst = 0;
  // Real seconds from a request to its answer.
  float delaySeconds = 0.f;
  // The plugin takes requests and never answers.
  bool neverAnswer = false;

  void Read(SettingsReader& reader) {
    reader.Read("errorsFirst", errorsFirst);
    reader.Read("delaySeconds", delaySeconds);
    reader.Read("neverAnswer", neverAnswer);
    if (errorsFirst < 0) reader.Invalid("errorsFirst", "must be 0 or more");
    if (!std::isfinite(delaySeconds) || delaySeconds < 0.f) reader.Invalid("delaySeconds", "must be 0 or more seconds");
  }
  [[nodiscard]] DesktopAdvertisingIdPlugin::Options Options() const { return {errorsFirst, delaySeconds, neverAnswer}; }
};

// "sdk.firebase": how the Firebase stand-ins behave.
struct FirebaseRecord {
  // Answers of the first, second, ... dependency check (status names such as "UnavailableUpdating");
  // the last repeats. Empty: always "Available".
  std::vector<std::string> dependencyResults;
  // Real seconds a dependency check takes.
  float checkSeconds = 0.f;
  // Real seconds before a remote-configuration fetch gives up.
  float fetchTimeoutSeconds = 60.f;

  void Read(SettingsReader& reader) {
    reader.Read("dependencyResults", dependencyResults);
    reader.Read("checkSeconds", checkSeconds);
    reader.Read("fetchTimeoutSeconds", fetchTimeoutSeconds);
    for (const auto& name : dependencyResults) {
      if (!DependencyStatusFromName(name)) {
        reader.Invalid("dependencyResults", "\"" + name + "\" is not a dependency status (Available, UnavailableDisabled, "
                                            "UnavailableInvalid, UnavailableMissing, UnavailablePermission, "
                                            "UnavailableUpdating, UnavailableUpdaterequired, UnavailableOther)");
      }
    }
    if (!std::isfinite(checkSeconds) || checkSeconds < 0.f) reader.Invalid("checkSeconds", "must be 0 or more seconds");
    if (!std::isfinite(fetchTimeoutSeconds) || fetchTimeoutSeconds <= 0.f) {
      reader.Invalid("fetchTimeoutSeconds", "must be more than 0 seconds");
    }
  }
};

// "sdk.network": what the device's network looks like to the kit.
struct NetworkRecord {
  // "auto" (from the interfaces), "none", "carrier" or "local".
  std::string reachability = "auto";
  // Interfaces added to the real list, up and running ("tun0" plays a VPN tunnel).
  std::vector<std::string> extraInterfaces;

  void Read(SettingsReader& reader) {
    reader.Read("reachability", reachability);
    reader.Read("extraInterfaces", extraInterfaces);
    if (auto parsed = Reachability::ParseSetting(reachability); !parsed) reader.Invalid("reachability", parsed.ErrorMessage());
  }
};

// "sdk.packageManager": the applications the desktop plays as installed, and the store they come from.
struct PackageManagerRecord {
  // Package ids ("com.fernwick.app"); the running application counts as installed anyway.
  std::vector<std::string> installed;
  // The store's web address in front of its details path ("https://host").
  std::string storeAddress = IPackageManager::STORE_ADDRESS_DEFAULT;

  void Read(SettingsReader& reader) {
    reader.Read("installed", installed);
    reader.Read("storeAddress", storeAddress);
    for (const auto& id : installed) {
      if (id.empty()) reader.Invalid("installed", "a package id must not be empty");
    }
    if (!storeAddress.starts_with("http://") && !storeAddress.starts_with("https://")) {
      reader.Invalid("storeAddress", "must be an http:// or https:// address");
    }
  }
  [[nodiscard]] DesktopPackageManager::Options Options() const { return {installed, storeAddress}; }
};

// "sdk.facebook": how the social SDK stand-in behaves.
struct FacebookRecord {
  // Real seconds an initialisation takes.
  float initSeconds = 0.f;
  // How a login ends: "ask" (the sign-in dialog or a script's fb-login answers), "accept", "cancel"
  // or "error" for unattended runs.
  std::string loginOutcome = "ask";

  void Read(SettingsReader& reader) {
    reader.Read("initSeconds", initSeconds);
    reader.Read("loginOutcome", loginOutcome);
    if (!std::isfinite(initSeconds) || initSeconds < 0.f) reader.Invalid("initSeconds", "must be 0 or more seconds");
    if (!DesktopFacebookSdk::OutcomeFromName(loginOutcome)) {
      reader.Invalid("loginOutcome", "\"" + loginOutcome + "\" is not one of ask, accept, cancel, error");
    }
  }
  [[nodiscard]] DesktopFacebookSdk::Options Options() const {
    return {initSeconds, DesktopFacebookSdk::OutcomeFromName(loginOutcome).value_or(DesktopFacebookSdk::LoginOutcome::Ask)};
  }
};

// "sdk.inAppReview": how the store's review flow stand-in behaves.
struct InAppReviewRecord {
  // How requests and launches end: "NoError", "StoreNotFound", "ErrorRequestingFlow", "ErrorLaunchingFlow".
  std::string requestResult = "NoError";
  std::string launchResult = "NoError";
  // Real seconds from a call to its completion.
  float latencySeconds = 0.3f;
  // The card shows at most quotaCount times in any quotaPeriodDays.
  int quotaCount = 1;
  double quotaPeriodDays = 30.0;

  void Read(SettingsReader& reader) {
    reader.Read("requestResult", requestResult);
    reader.Read("launchResult", launchResult);
    reader.Read("latencySeconds", latencySeconds);
    reader.Read("quotaCount", quotaCount);
    reader.Read("quotaPeriodDays", quotaPeriodDays);
    for (const auto* field : {&requestResult, &launchResult}) {
      const auto code = ReviewErrorCodeFromName(*field);
      if (!code || *code == ReviewErrorCode::InvalidRequest) {
        reader.Invalid(field == &requestResult ? "requestResult" : "launchResult",
                       "\"" + *field + "\" is not one of NoError, StoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow");
      }
    }
    if (!std::isfinite(latencySeconds) || latencySeconds < 0.f) reader.Invalid("latencySeconds", "must be 0 or more seconds");
    if (quotaCount < 0) reader.Invalid("quotaCount", "must be 0 or more");
    if (!std::isfinite(quotaPeriodDays) || quotaPeriodDays <= 0.0) reader.Invalid("quotaPeriodDays", "must be more than 0 days");
  }
  [[nodiscard]] DesktopInAppReview::Options Options() const {
    DesktopInAppReview::Options options;
    options.requestResult = ReviewErrorCodeFromName(requestResult).value_or(ReviewErrorCode::NoError);
    options.launchResult = ReviewErrorCodeFromName(launchResult).value_or(ReviewErrorCode::NoError);
    options.latencySeconds = latencySeconds;
    options.quotaCount = quotaCount;
    options.quotaPeriodDays = quotaPeriodDays;
    return options;
  }
};

struct SdkSection {
  AdvertisingIdRecord advertisingId;
  FirebaseRecord firebase;
  NetworkRecord network;
  PackageManagerRecord packageManager;
  FacebookRecord facebook;
  InAppReviewRecord inAppReview;

  void Read(SettingsReader& reader) {
    reader.Read("advertisingId", advertisingId);
    reader.Read("firebase", firebase);
    reader.Read("network", network);
    reader.Read("packageManager", packageManager);
    reader.Read("facebook", facebook);
    reader.Read("inAppReview", inAppReview);
  }
};

}  // namespace sixths
