// Delayed calls, the wait for internet, the delay policy of SDK load requests and the ads kit's way to
// remote values, for the ad units and their owner. One helper belongs to the owner of the units; its
// routines run on the owner's component (SetHost) and end with it. Without a live host they run on
// the kit's hidden helper object instead, so a unit's reload is never silently lost.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

class GameObject;

class AdNetworksHelper {
 public:
  // The component the routines run on (the ads manager's), and the game time at which its owner was
  // initialised (0 until then).
  void SetHost(Behaviour* host) { host_ = host; }
  void SetInitTime(float initTime) { _initTime = initTime; }
  [[nodiscard]] float initTime() const { return _initTime; }

  // The device reports some reachability (carrier data or local network).
  [[nodiscard]] static bool isInternetConnectionAvailable();
  // Invokes `a` as soon as the device is reachable: at once if it is, else re-tested every 5 s of game
  // time, without limit.
  Coroutine WaitInternetConnection(std::function<void()> a);
  // Invokes `a` (if set) after `delay` seconds of real time, so a stopped game clock does not hold it.
  Coroutine ActionDelayed(std::function<void()> a, float delay);
  // ActionDelayed with 1 s during the first second of game time after the owner's initialisation
  // (and before it), else 0.01 s; every SDK load request goes through it.
  Coroutine ActionDelayedMaxDepends(std::function<void()> a);
  [[nodiscard]] float MaxDependsDelay() const;
  // Starts a frame-stepped routine where the helper's delays run.
  Coroutine StartRoutine(Routine routine);

  // Whole seconds from 2017-01-01 00:00:00 UTC to now, truncated toward zero.
  [[nodiscard]] static int CurrentTime();

  [[nodiscard]] static float GetRemote(const std::string& key, float defValue);
  [[nodiscard]] static bool IsRemoteUpdated();

  // The scene object of a live component of the type named `typeName`, or nullptr.
  [[nodiscard]] static GameObject* FindGameObjectOfType(const std::string& typeName);

 private:
    static Routine DelayedRoutine(std::function<void()> a, float delay);
  static Routine WaitInternetRoutine(std::function<void()> a);

  Ref<Behaviour> host_;
  float _initTime = 0.f;
};

}  // namespace sixths
