// Settings "scene.adInitializers": the chain of initialisers in front of the ads manager. Each link has
// its log switch and whether it starts the chain by itself once its condition holds; the shipped
// settings let only the head (the VPN link) do so. The app-dependent link holds the four ads
// configurations it chooses from by the reward apps installed; a configuration left out of the file
// is unset, and choosing it starts the manager with its default settings.
#pragma once

#include <string>

#include "app/SettingsReader.h"

namespace sixths {

// One link's scene fields.
struct InitializerLinkRecord {
  bool isAutoInitOnConditions = false;
  bool isLog = true;

  void Read(SettingsReader& reader) {
    reader.Read("isAutoInitOnConditions", isAutoInitOnConditions);
    reader.Read("isLog", isLog);
  }
};

// One named ads configuration: the default unit of each format by its mediation ad-unit id (empty: no
// unit of that format). The units behave as `scene.adNetworks` says (show on load, intervals, ad break).
struct AdsSettingsContainerRecord {
  // True when the file has this configuration.
  bool isSet = false;
  std::string name;
  std::string banner;
  std::string interstitial;
  std::string rewarded;

  void Read(SettingsReader& reader) {
    isSet = true;
    reader.Read("name", name);
    reader.Read("banner", banner);
    reader.Read("interstitial", interstitial);
    reader.Read("rewarded", rewarded);
    if (name.empty()) reader.Invalid("name", "must not be empty (leave the whole configuration out to have none)");
  }
};

struct AppDependentInitializerRecord {
  InitializerLinkRecord link;
  AdsSettingsContainerRecord settingsNone;
  AdsSettingsContainerRecord settingsTallowby;
  AdsSettingsContainerRecord settingsFernwick;
  AdsSettingsContainerRecord settingsBoth;

  void Read(SettingsReader& reader) {
    link.Read(reader);
    reader.Read("settingsNone", settingsNone);
    reader.Read("settingsTallowby", settingsTallowby);
    reader.Read("settingsFernwick", settingsFernwick);
    reader.Read("settingsBoth", settingsBoth);
  }
};

struct AdInitializersRecord {
  InitializerLinkRecord vpn{.isAutoInitOnConditions = true};
  InitializerLinkRecord gdpr;
  AppDependentInitializerRecord appDependent;

  void Read(SettingsReader& reader) {
    reader.Read("vpn", vpn);
    reader.Read("gdpr", gdpr);
    reader.Read("appDependent", appDependent);
  }
};

}  // namespace sixths
