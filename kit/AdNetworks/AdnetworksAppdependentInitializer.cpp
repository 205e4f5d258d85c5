/*
 * Picks an ads configuration from two app-installed checks and passes it with the consent value to
 * the next link. Each start-up request goes through _Init, which also schedules Check; Check puts
 * itself off until the manager is initialised, then logs whether the settings in use are the
 * chosen ones.
 */
#include "kit/AdNetworks/AdnetworksAppdependentInitializer.h"

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/AppInstallChecker.h"
#include "kit/core/Coroutines.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {
namespace {

const TypeRegistration<AdnetworksAppdependentInitializer, Behaviour> registration{"AdnetworksAppdependentInitializer"};

}  // namespace

void AdnetworksAppdependentInitializer::Awake() {
  AdnetworksInitializerBase<AdnetworksAppdependentInitializer>::Awake();
  // Runs after the base Awake, which registers the instance and looks up the next link.
  // ConditionsMet calls Initialize virtually, so with isAutoInitOnConditions set it lands in this
  // class's override and starts the chain with consent true.
  if (IsRegisteredInstance()) ConditionsMet();
}

void AdnetworksAppdependentInitializer::Initialize(bool GDPRConsent) { _Init(GDPRConsent); }

void AdnetworksAppdependentInitializer::Initialize(std::shared_ptr<AdsSettings> /*settings*/, bool GDPRConsent) {
  _Init(GDPRConsent);
}

void AdnetworksAppdependentInitializer::_Init(bool consent) {
  const std::shared_ptr<AdnetworksSettingContainer> container = SettingsToInit();
  IAdnetworksInitializer* next = ad();
  if (!container) {
    LogAlways("Init with default settings");
    // An unset slot uses the overload without settings, which is why Check then expects the
    // manager's default.
    if (next != nullptr) next->Initialize(consent);
  } else {
    LogAlways("Init with " + container->name);
    if (next != nullptr) next->Initialize(container->settings, consent);
  }
  ScheduleCheck();
}

void AdnetworksAppdependentInitializer::ScheduleCheck() {
  (void)Coroutines::ActionDelayed(
      [self = Ref<AdnetworksAppdependentInitializer>(this)] {
        // The link is looked up again when the delay ends, so nothing runs if it is gone by then.
        if (auto* link = self.Get()) link->Check();
      },
      CHECK_DELAY);
}

std::shared_ptr<AdnetworksSettingContainer> AdnetworksAppdependentInitializer::SettingsToInit() const {
  const bool tallowby = AppInstallChecker::CheckAppInstallation(PACKAGE_TALLOWBY);
  const bool fernwick = AppInstallChecker::CheckAppInstallation(PACKAGE_FERNWICK);
  if (tallowby && fernwick) return _settingsBoth;
  if (tallowby) return _settingsTallowby;
  if (fernwick) return _settingsFernwick;
  return _settingsNone;
}

void AdnetworksAppdependentInitializer::Check() {
  AdNetworksManager* manager = AdNetworksManager::instance();
  if (manager == nullptr) return;
  if (!manager->IsInitialized()) {
    ScheduleCheck();
    return;
  }
  const std::shared_ptr<AdnetworksSettingContainer> container = SettingsToInit();
  // The comparison below is between pointers, so a separate object with equal contents counts as
  // wrong settings.
  const std::shared_ptr<AdsSettings>& expected = container ? container->settings : manager->SettingsDefault();
  if (manager->adUnitsCurrent() == expected) {
    LogAlways("check OK");
  } else {
    Debug::LogError(std::string(LOG_PREFIX) + WRONG_SETTINGS);
  }
}

bool AdnetworksAppdependentInitializer::IsNoSettings() const {
  return !_settingsNone && !_settingsTallowby && !_settingsFernwick && !_settingsBoth;
}

void AdnetworksAppdependentInitializer::Restore(std::shared_ptr<AdnetworksSettingContainer> c) {
  // Copied here and moved on the next line; moving first would leave the other slot empty.
  _settingsFernwick = c;
  _settingsBoth = std::move(c);
}

void AdnetworksAppdependentInitializer::LogAlways(const std::string& message) { Debug::Log(LOG_PREFIX + message); }

}  // namespace sixths
