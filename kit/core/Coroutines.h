// Routines and delayed actions for code that is not itself a scene component: they run on the hidden
// HelperMono object, which the singleton rule creates on first use. CoroutineExtended wraps one
// routine with a running flag so that it cannot be started twice at the same time.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"

namespace sixths {

class GameObject;
class HelperMono;

class Coroutines {
 public:
  // Runs `action` once after `delay` seconds of game time (time scale applies); with delay 0, in the
  // next frame. An empty action is refused with an error line.
  static Coroutine ActionDelayed(std::function<void()> action, float delay = 0.f);
  // The same for a callable of any other type, kept in the routine's frame (no std::function of its own).
  template <typename F>
    requires(std::is_invocable_v<std::decay_t<F>&> && !std::is_same_v<std::decay_t<F>, std::function<void()>>)
  static Coroutine ActionDelayed(F&& action, float delay = 0.f) {
    return StartCoroutine(ActionLater(std::decay_t<F>(std::forward<F>(action)), delay));
  }
  static Coroutine StartCoroutine(Routine routine);
  static void StopCoroutine(const Coroutine& routine);
  // The helper's scene object.
  [[nodiscard]] static GameObject* Helper();

  class CoroutineExtended {
   public:
    // The routine is given as a function that makes it: a coroutine runs only once, and Start may run
    // it again after it ended. With isRun, starts at once.
    CoroutineExtended(std::function<Routine()> routine, bool isRun);

    // Starts the routine on the helper unless it is running ("Coroutine is running now! Can't start!").
    void Start();
    // Stops it ("Coroutine stopped!"), or logs "Coroutine is not running! Can't stop!".
    void Stop();
    [[nodiscard]] bool isRunning() const { return state_->_isRunning; }

   private:
    struct State {
      bool _isRunning = false;
      std::function<Routine()> _enumerator;
      Coroutine wrapper;
    };
    static Routine Wrapper(std::shared_ptr<State> state);
    // Shared with the running wrapper, so the wrapper may outlive this object.
    std::shared_ptr<State> state_;
  };

 private:
  static HelperMono* EnsureHelper();
  template <typename F>
  static Routine ActionLater(F action, float delay) {
    if (delay != 0.f) {
      co_await WaitForSeconds{delay};
    } else {
      co_await NextFrame{};
    }
    action();
  }
};

}  // namespace sixths
