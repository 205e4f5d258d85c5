// One link of the chain of initialisers in front of the ads manager. A link holds the start-up request
// (`Initialize`, with or without settings) until its own condition holds (`ConditionsMet`), then passes
// it once to the next link, found by class name (`_typeTargetManager`). A request that comes before
// the condition is remembered and replayed when the condition comes, with the consent value true
// (the consent link puts the player's answer in its place). With `isAutoInitOnConditions` set the
// link starts the chain by itself once its condition holds, even without a request. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kit/AdNetworks/AdNetworkSelectorBase.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/IAdnetworksInitializer.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"

namespace sixths {

template <typename T>
class AdnetworksInitializerBase : public AdNetworkSelectorInitializerBase<T>, public IAdnetworksInitializer {
 public:
  static constexpr std::string_view LOG_PREFIX = "###AdInit ";

  // Scene settings.
  bool isAutoInitOnConditions = false;
  bool isLog = true;

  // The link's condition now holds: a parked request (or, with isAutoInitOnConditions, a fresh one)
  // goes on.
  void ConditionsMet() {
    Log("Conditions met");
    _isConditionsMet = true;
    if (isAutoInitOnConditions || _isInitializeReady) {
      Log("OnConditions init...");
      Initialize(_settings, true);
    }
  }

  void Initialize(bool GDPRConsent) override {
    _isInitializeReady = true;
    Log("Initialize gdpr: " + NumberText::ToText(GDPRConsent));
    if (!_isConditionsMet || _isInitializedAlready) return;
    Log("Initalize... 1");
    _isInitializedAlready = true;
    if (IAdnetworksInitializer* next = this->ad()) next->Initialize(GDPRConsent);
  }

  void Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) override {
    _isInitializeReady = true;
    _settings = std::move(settings);
    Log("Initialize +sett gdpr: " + NumberText::ToText(GDPRConsent));
    if (!_isConditionsMet || _isInitializedAlready) {
      Log("cond: " + NumberText::ToText(_isConditionsMet) + " initedAlre: " + NumberText::ToText(_isInitializedAlready));
      return;
    }
    Log("Initalize... 2");
    _isInitializedAlready = true;
    if (IAdnetworksInitializer* next = this->ad()) next->Initialize(_settings, GDPRConsent);
  }

  [[nodiscard]] bool isConditionsMet() const { return _isConditionsMet; }
  [[nodiscard]] bool isInitializeReady() const { return _isInitializeReady; }
  [[nodiscard]] bool isInitializedAlready() const { return _isInitializedAlready; }

 protected:
  AdnetworksInitializerBase() = default;
  AdnetworksInitializerBase(const AdnetworksInitializerBase&) = default;

  // Registers as the singleton, then the registered link finds its next link. A subclass that
  // overrides Awake calls this one first.
  void Awake() override {
    SingletonMono<T>::Awake();
    if (this->IsRegisteredInstance()) AdNetworkSelectorBase<T, IAdnetworksInitializer>::_CheckManagerToUse();
  }

  // "###AdInit " + the object's name + " : " + message, when isLog is set.
  void Log(std::string_view message) const {
    if (!isLog) return;
    const GameObject* own = this->gameObject();
    Debug::Log(std::string(LOG_PREFIX) + (own != nullptr ? own->name() : std::string()) + " : " + std::string(message));
  }

  std::shared_ptr<AdsSettings> _settings;
  bool _isInitializeReady = false;
  bool _isConditionsMet = false;
  bool _isInitializedAlready = false;
};

}  // namespace sixths
