// The base of every kit service that exists once and survives scene loads (the ads manager, the remote
// configuration, the popup queue, ...). Reading `instance()` finds the service or creates it; a second
// copy that wakes later (typically one placed in a scene loaded afterwards) removes itself. Services
// derive as `class AdNetworksManager : public SingletonMono<AdNetworksManager>` and put their wake-up
// work in AwakeSingleton.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

template <typename T>
class SingletonMono : public Behaviour {
 public:
  // The live instance, found or created on demand (see the steps in the body); nullptr when the
  // previous instance was destroyed during this very frame (as during shutdown), so callers must
  // tolerate none.
  static T* instance();
  // The registered live instance, or nullptr; never finds or creates one.
  [[nodiscard]] static T* Existing() { return _instance.Get(); }

 protected:
  SingletonMono() { EnsureResetHook(); }
  SingletonMono(const SingletonMono& other) : Behaviour(other) { EnsureResetHook(); }

  // The wake-up: runs Init. A subclass that overrides Awake calls SingletonMono<T>::Awake().
  void Awake() override { Init(); }
  // Called once this object is confirmed as the instance.
  virtual void AwakeSingleton() {}
  void Init();
  // A subclass that overrides OnDestroy calls SingletonMono<T>::OnDestroy().
  void OnDestroy() override;

 private:
  static void EnsureResetHook();
  static bool IsRegisteredAndAlive() { return static_cast<bool>(_instance); }

  static inline Ref<T> _instance;
  // Game time at which an instance of T was last destroyed; -1 when none was since one registered.
  static inline float _destroyedTime = -1.f;
};

template <typename T>
T* SingletonMono<T>::instance() {
  EnsureResetHook();
  // 1. A registered, live instance.
  if (T* live = _instance.Get()) return live;
  // 2.1 One was destroyed in this very frame (shutdown): give up for now.
  if (_destroyedTime == Time::time()) return nullptr;
  // 2.2 An active object in the scene that carries a T.
  if (T* found = Object::FindObjectOfType<T>()) {
    _instance = found;
    Object::DontDestroyOnLoad(found->gameObject());
    return found;
  }
  // 2.3 A copy of the first T anywhere, inactive objects and templates included.
  const std::vector<T*> all = Object::FindObjectsOfTypeAll<T>();
  if (!all.empty()) {
    if (T* copy = Object::Instantiate(*all.front())) {
      _instance = copy;
      Object::DontDestroyOnLoad(copy->gameObject());
      return _instance.Get();
    }
  }
  // 2.4 A new scene object named after the type; adding the T wakes it, which registers it.
  GameObject* object = GameObject::Create(TypeRegistry::NameOfType(typeid(T)));
  Object::DontDestroyOnLoad(object);
  T* made = object->AddComponent<T>();
  if (!_instance) _instance = made;
  return _instance.Get();
}

template <typename T>
void SingletonMono<T>::Init() {
  T* self = static_cast<T*>(this);
  if (IsRegisteredAndAlive() && _instance.Get() != self) {
    // A second copy removes itself without waking as the service.
    gameObject()->SetActive(false);
    Object::Destroy(gameObject());
    return;
  }
  if (!IsRegisteredAndAlive()) {
    _instance = self;
    _destroyedTime = -1.f;
    Object::DontDestroyOnLoad(gameObject());
  }
  AwakeSingleton();
}

template <typename T>
void SingletonMono<T>::OnDestroy() {
  if (_instance.Get() == static_cast<T*>(this)) _instance = nullptr;
  _destroyedTime = Time::time();
}

template <typename T>
void SingletonMono<T>::EnsureResetHook() {
  // The statics outlive a test's world: Engine::Reset puts them back.
  static const bool registered = [] {
    Engine::AddResetHook([] {
      _instance = nullptr;
      _destroyedTime = -1.f;
    });
    return true;
  }();
  (void)registered;
}

}  // namespace sixths
