/*
 * Starts the next initialiser link once the VPN gate's test has passed. Start subscribes to the
 * gate and adds its allow checker to the ads manager; a pass reported later reaches OnVpnTestPass,
 * which calls ConditionsMet and then drops the subscription.
 */
#include "kit/AdNetworks/AdNetworksManagerVpnInitializer.h"

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/consent/VpnCheckerController.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {
namespace {

const TypeRegistration<AdNetworksManagerVpnInitializer, Behaviour> registration{"AdNetworksManagerVpnInitializer"};

}  // namespace

void AdNetworksManagerVpnInitializer::Start() {
  VpnCheckerController* gate = VpnCheckerController::instance();
  if (gate != nullptr) {
    _subscription = gate->onTestPassedChanged.Subscribe([this](bool passed) { OnVpnTestPass(passed); }, *this);
    _isSubscribed = true;
  }
  if (AdNetworksManager* manager = AdNetworksManager::instance()) {
    manager->AddAdsAllowChecker(&VpnCheckerController::IsAdsAllowedByVpnChecker);
  }
  // The subscription brings later reports, so a pass that came before this Start is picked up
  // here.
  if (gate != nullptr && gate->isTestPassed()) ConditionsMet();
}

void AdNetworksManagerVpnInitializer::OnVpnTestPass(bool passed) {
  // A failed result keeps the subscription, so a later pass still counts.
  if (!passed) return;
  Log("Test Passed - INIT NEXT");
  ConditionsMet();
  Unsubscribe();
}

void AdNetworksManagerVpnInitializer::Unsubscribe() {
  if (!_subscription) return;
  if (VpnCheckerController* gate = VpnCheckerController::Existing()) gate->onTestPassedChanged.Unsubscribe(*_subscription);
  // Makes a second call do nothing, as when OnDestroy follows a passed test.
  _subscription.reset();
}

void AdNetworksManagerVpnInitializer::OnDestroy() {
  if (_isSubscribed) {
    Unsubscribe();
    _isSubscribed = false;
  }
  AdnetworksInitializerBase<AdNetworksManagerVpnInitializer>::OnDestroy();
}

}  // namespace sixths
