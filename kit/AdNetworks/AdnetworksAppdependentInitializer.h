// The last link of the initialiser chain: chooses one of four ads configurations by which of the two
// reward apps are installed, initialises the ads manager with it and the consent value it was given,
// and five seconds later (every five seconds until the manager is up) checks that the manager runs
// the configuration chosen. It has no condition of its own and carries out every request it gets.
#pragma once

#include <memory>
#include <string>

#include "kit/AdNetworks/AdnetworksInitializerBase.h"
#include "kit/AdNetworks/AdnetworksSettingContainer.h"

namespace sixths {

class AdnetworksAppdependentInitializer : public AdnetworksInitializerBase<AdnetworksAppdependentInitializer> {
 public:
  static constexpr const char* TARGET = "AdNetworksManager";
  static constexpr const char* PACKAGE_FERNWICK = "com.fernwick.app";
  static constexpr const char* PACKAGE_TALLOWBY = "com.brackenfold.quarrix";
  static constexpr const char* LOG_PREFIX = "###AdnetwInitializer: ";
  static constexpr const char* WRONG_SETTINGS = "ADNETWORKS INITED WITH WRONG SETTINGS";
  // Game seconds from a start-up to the check of the settings in use, and between checks.
  static constexpr float CHECK_DELAY = 5.f;

  // Scene settings; any may be unset.
  std::shared_ptr<AdnetworksSettingContainer> _settingsNone;
  std::shared_ptr<AdnetworksSettingContainer> _settingsTallowby;
  std::shared_ptr<AdnetworksSettingContainer> _settingsFernwick;
  std::shared_ptr<AdnetworksSettingContainer> _settingsBoth;

  [[nodiscard]] std::string _typeTargetManager() const override { return TARGET; }

  // Both forms start the manager at once; the settings given are ignored.
  void Initialize(bool GDPRConsent) override;
  void Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) override;

  // All four containers are unset.
  [[nodiscard]] bool IsNoSettings() const;
  // Puts `c` in the fernwick and both slots.
  void Restore(std::shared_ptr<AdnetworksSettingContainer> c);
  // The container for the apps installed now (asked afresh each call); nullptr when its slot is unset.
  [[nodiscard]] std::shared_ptr<AdnetworksSettingContainer> SettingsToInit() const;
  // Compares the manager's settings in use with the choice; re-schedules itself until the manager is up.
  void Check();

 protected:
  void Awake() override;

 private:
  void _Init(bool consent);
  void ScheduleCheck();
  static void LogAlways(const std::string& message);
};

}  // namespace sixths
