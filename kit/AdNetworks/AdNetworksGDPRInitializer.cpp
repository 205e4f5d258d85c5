/*
 * Connects the player's ads answer to the start-up chain. An answer, known at Start or announced
 * later, is stored and releases what the base class holds back. A start-up request without an
 * answer first asks for one, and the value sent on is the stored answer, not the caller's
 * argument.
 */
#include "kit/AdNetworks/AdNetworksGDPRInitializer.h"

#include "kit/consent/GDPRConsent.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {
namespace {

const TypeRegistration<AdNetworksGDPRInitializer, Behaviour> registration{"AdNetworksGDPRInitializer"};

}  // namespace

void AdNetworksGDPRInitializer::Start() {
  GDPRConsent* consent = GDPRConsent::instance();
  if (consent == nullptr) return;
  _subscription = consent->OnAdsConsent.Subscribe([this](bool answer) { OnGdprConsent(answer); }, *this);
  // Read after subscribing, so an answer given earlier and one still to come both reach
  // OnGdprConsent.
  if (consent->isConsentAdsSet()) OnGdprConsent(consent->isConsentAds());
}

void AdNetworksGDPRInitializer::OnGdprConsent(bool consent) {
  Log("OnGdprConsent " + NumberText::ToText(consent));
  // Stored before ConditionsMet, so a request released there can already read this answer through
  // isConsent.
  _isConsent = consent;
  ConditionsMet();
}

void AdNetworksGDPRInitializer::ForceConsentIfNeeded() {
  if (_isConditionsMet) return;
  Log("###Force get gdpr");
  if (GDPRConsent* consent = GDPRConsent::instance()) consent->GetConsent();
}

void AdNetworksGDPRInitializer::Initialize(bool /*GDPRConsent*/) {
  // Runs before _isConsent is read, so an answer that arrives during this call is the one passed
  // on.
  ForceConsentIfNeeded();
  AdnetworksInitializerBase<AdNetworksGDPRInitializer>::Initialize(_isConsent);
}

void AdNetworksGDPRInitializer::Initialize(std::shared_ptr<AdsSettings> settings, bool /*GDPRConsent*/) {
  ForceConsentIfNeeded();
  AdnetworksInitializerBase<AdNetworksGDPRInitializer>::Initialize(std::move(settings), _isConsent);
}

void AdNetworksGDPRInitializer::OnDestroy() {
  if (_subscription) {
    if (GDPRConsent* consent = GDPRConsent::Existing()) consent->OnAdsConsent.Unsubscribe(*_subscription);
    _subscription.reset();
  }
  AdnetworksInitializerBase<AdNetworksGDPRInitializer>::OnDestroy();
}

}  // namespace sixths
