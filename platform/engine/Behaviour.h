// The base of every scripted component: the engine calls its lifecycle operations in a fixed order
// and runs its routines. Order: Awake once when the object is first active in the hierarchy (at once
// when added to an active object); OnEnable after Awake and on each re-activation or re-enable;
// Start once before the first Update; Update and LateUpdate each frame while active and enabled;
// OnDisable on deactivation, disable and destruction; OnDestroy on destruction if Awake ran.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/FrameDue.h"
#include "platform/engine/Routine.h"

namespace sixths {

class Behaviour : public Component {
 public:
  Behaviour() { SetKind(Kind::Behaviour); }

  [[nodiscard]] bool enabled() const { return enabled_; }
  // Disabling calls OnDisable (if OnEnable ran) and stops Update; routines keep running, as they
  // belong to the object. Enabling calls OnEnable when the object is active.
  void SetEnabled(bool value);
  [[nodiscard]] bool isActiveAndEnabled() const;

  // Runs the routine's first step at once and the rest from the frame loop. Refused (with an error
  // line, returning an empty handle) when the object is inactive or being destroyed. The routine
  // ends silently when the object is deactivated or destroyed.
  Coroutine StartCoroutine(Routine routine);
  // Stops one routine (an empty or finished handle is ignored) or all of this behaviour's routines.
  // A routine that stops itself ends at its next suspension.
  void StopCoroutine(const Coroutine& coroutine);
  void StopAllCoroutines();
  // Calls fn once after `delay` seconds of game time (delay 0: next frame), as a routine of this
  // behaviour: it is dropped when the object is deactivated or destroyed first.
  Coroutine Invoke(std::function<void()> fn, float delay);
  // The same for a callable of any other type: it is kept in the routine's frame (pooled) instead of
  // a std::function of its own, which for most captures would be one more allocation per call.
  template <typename F>
    requires(std::is_invocable_v<std::decay_t<F>&> && !std::is_same_v<std::decay_t<F>, std::function<void()>>)
  Coroutine Invoke(F&& fn, float delay) {
    return StartCoroutine(CallLater(std::decay_t<F>(std::forward<F>(fn)), delay));
  }

  // Registers a handler for GameObject::SendMessage(method, text). A second registration under the
  // same name replaces the first.
  void RegisterMessage(std::string method, std::function<void(std::string_view)> handler);

  // When this behaviour's Update or LateUpdate next has something to do, asked between frames by
  // idle skipping (Engine::SkipIdleFrames). The default, every frame, is always right; a behaviour
  // that only reacts to a change it can see now, or to a time it knows, says so, and the frames in
  // between may be skipped. Only asked of behaviours whose class has an Update or LateUpdate.
  [[nodiscard]] virtual FrameDue UpdateDue() const { return FrameDue::Now(); }

 protected:
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions do nothing. A class that does not override one is never listed for that
  // frame phase (decided from its type when it is added); calling the base from an override is harmless.
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class GameObject;
  friend class Application;
  friend class RoutineScheduler;

  // Invoke's routine, the callable kept by value in its frame.
  template <typename F>
  static Routine CallLater(F fn, float delay) {
    if (delay > 0.f) {
      co_await WaitForSeconds{delay};
    } else {
      co_await NextFrame{};
    }
    fn();
  }

  bool enabled_ = true;
  bool awakeCalled_ = false;
  // OnEnable ran and OnDisable has not run since: the behaviour counts as active and enabled.
  bool enableCalled_ = false;
  bool startCalled_ = false;
  bool startQueued_ = false;
  std::size_t updateIndex_ = 0;
  // Per frame phase (Update, LateUpdate): the place in the world's list of that phase.
  std::size_t framePhaseIndex_[2] = {0, 0};
  bool framePhaseListed_[2] = {false, false};
  std::size_t routineCount_ = 0;
  std::vector<std::pair<std::string, std::function<void(std::string_view)>>> messages_;
};

}  // namespace sixths
