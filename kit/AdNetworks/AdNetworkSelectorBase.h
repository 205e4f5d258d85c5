// The layers that sit in front of the ads manager (the cap layer, the links of the initialiser chain)
// find the next component by its class name, through the type registry, so the scene can leave
// `managerToUse` unset. Two twins share one template and differ only in the contract they forward
// to: AdNetworkSelectorExtensionBase looks for an IAdnetworksManager, AdNetworkSelectorInitializerBase
// for an IAdnetworksInitializer. Whatever cannot be found falls back to the ads manager singleton,
// which implements both, so a missing layer shortens the path rather than breaking it.
#pragma once

#include <string>
#include <string_view>

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/IAdnetworksInitializer.h"
#include "kit/AdNetworks/IAdnetworksManager.h"
#include "kit/core/SingletonMono.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace sixths {

namespace detail {
template <typename Contract>
struct SelectorContract;
template <>
struct SelectorContract<IAdnetworksManager> {
  static constexpr std::string_view NAME = "IAdnetworksManager";
};
template <>
struct SelectorContract<IAdnetworksInitializer> {
  static constexpr std::string_view NAME = "IAdnetworksInitializer";
};
}  // namespace detail

template <typename T, typename Contract>
class AdNetworkSelectorBase : public SingletonMono<T> {
 public:
  // Scene setting: the object that carries the next component; looked up by class name when unset.
  Ref<GameObject> managerToUse;

  // The class name of the component this layer forwards to.
  [[nodiscard]] virtual std::string _typeTargetManager() const = 0;

  // Makes sure the first active T in the scene knows its target and is enabled.
  static void _CheckManagerToUse();

  // The component to forward to: the contract found on `managerToUse` (cached on first use), else
  // the ads manager singleton. nullptr only while the singleton is being torn down.
  [[nodiscard]] Contract* ad();

 protected:
  AdNetworkSelectorBase() = default;
  AdNetworkSelectorBase(const AdNetworkSelectorBase&) = default;

  // True when this instance is the registered one (a duplicate has destroyed itself by then).
  [[nodiscard]] bool IsRegisteredInstance() const { return SingletonMono<T>::Existing() == this; }

 private:
  // The first component on `object` with the contract, the layer itself excepted: forwarding to
  // itself would never end.
  Contract* FindContractOn(const GameObject& object) const;

  Ref<Contract> _managerToUse;
};

template <typename T>
class AdNetworkSelectorExtensionBase : public AdNetworkSelectorBase<T, IAdnetworksManager> {
 protected:
  AdNetworkSelectorExtensionBase() = default;
  AdNetworkSelectorExtensionBase(const AdNetworkSelectorExtensionBase&) = default;

  // Registers (through the singleton's wake-up hook) and then finds the target. A subclass that
  // overrides Awake calls this one.
  void Awake() override {
    SingletonMono<T>::Awake();
    if (this->IsRegisteredInstance()) AdNetworkSelectorBase<T, IAdnetworksManager>::_CheckManagerToUse();
  }
};

// The initialiser links find their target in their own wake step (they call _CheckManagerToUse).
template <typename T>
class AdNetworkSelectorInitializerBase : public AdNetworkSelectorBase<T, IAdnetworksInitializer> {
 protected:
  AdNetworkSelectorInitializerBase() = default;
  AdNetworkSelectorInitializerBase(const AdNetworkSelectorInitializerBase&) = default;
};

template <typename T, typename Contract>
void AdNetworkSelectorBase<T, Contract>::_CheckManagerToUse() {
  T* found = Object::FindObjectOfType<T>();
  if (found == nullptr) return;
  if (!found->managerToUse) found->managerToUse = AdNetworksHelper::FindGameObjectOfType(found->_typeTargetManager());
  found->SetEnabled(true);
}

template <typename T, typename Contract>
Contract* AdNetworkSelectorBase<T, Contract>::FindContractOn(const GameObject& object) const {
  for (Contract* candidate : object.GetComponents<Contract>()) {
    if (dynamic_cast<const Object*>(candidate) != static_cast<const Object*>(this)) return candidate;
  }
  return nullptr;
}

template <typename T, typename Contract>
Contract* AdNetworkSelectorBase<T, Contract>::ad() {
  if (GameObject* target = managerToUse.Get()) {
    if (Contract* cached = _managerToUse.Get()) return cached;
    if (Contract* found = FindContractOn(*target)) {
      _managerToUse = found;
      return found;
    }
    const GameObject* own = this->gameObject();
    Debug::LogError("### YOU ASSIGNED WRONG " + std::string(detail::SelectorContract<Contract>::NAME) + " to " +
                    (own != nullptr ? own->name() : std::string()) + " !!!");
  }
  if (Contract* cached = _managerToUse.Get()) return cached;
  return AdNetworksManager::instance();
}

}  // namespace sixths
