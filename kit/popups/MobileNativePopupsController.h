// Shows native alert dialogs through the native-popup plugin, one at a time: a request is shown at once
// when nothing is on screen and the last popup closed long enough ago, otherwise it waits in a queue
// and is shown later in request order. The ads manager and the VPN gate call it; it is a singleton.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/SingletonMono.h"
#include "kit/popups/NativePopupAction.h"

namespace sixths {

class MobileNativePopupsController : public SingletonMono<MobileNativePopupsController> {
 public:
  using Callback = std::function<void()>;

  // The least game time, in seconds, between one popup closing and the next appearing.
  static constexpr float TIME_DELAY = 0.3f;
  // Added to the re-check wait when the queue is looked at before TIME_DELAY has passed.
  static constexpr float RECHECK_EXTRA = 0.1f;
  // timeShow's start value: far enough in the past that the first request never waits.
  static constexpr float TIME_SHOW_NEVER = -1000.f;
  MobileNativePopupsController() = default;
  // A copy (of a template) starts with its own empty queue: queued steps belong to their controller.
  MobileNativePopupsController(const MobileNativePopupsController& other)
      : SingletonMono<MobileNativePopupsController>(other) {}

  // True from the moment a popup is shown until TIME_DELAY after it closed.
  [[nodiscard]] static bool isShowingNow() { return _isShowingNow; }

  // All texts are shown as given; a missing callback is skipped. Each popup calls exactly one of its
  // callbacks (a button's or the dismissal's) and then lets the queue move on.
  void ShowMessage(std::string title, std::string message, std::string btText, Callback onAction = {},
                   Callback onDismiss = {});
  void ShowDialog(std::string title, std::string message, std::string btOne, std::string btTwo,
                  Callback onActionFirst = {}, Callback onActionSecond = {}, Callback onDismiss = {});
  void ShowCustom(std::string title, std::string message, std::vector<NativePopupAction> actions,
                  Callback onDismiss = {});
  // The plugin's rate dialog: the rate button opens the game's store page, then runs onRate.
  // Closing it without a button writes "rate us dialog dismissed!".
  void ShowRate(std::string title, std::string message, std::string btRate, std::string btCancell,
                std::string btLater, Callback onRate = {}, Callback onCancelled = {}, Callback onLater = {});

  // Debug: 1 a message, 2 a two-button dialog, 3 a custom popup with three buttons, 4 the rate dialog.
  void Test(int cnt);

  // The game's store page, at the package manager's store address (the settings'
  // sdk.packageManager.storeAddress in the game).
  [[nodiscard]] static std::string appLink();

 protected:
  void Awake() override;

 private:
  static void EnsureResetHook();
  void EnqueueMessage(Callback step);
  // Wraps a caller's action so that it runs first and then releases the controller.
  [[nodiscard]] Callback ThenRelease(Callback action);
  // Shows one queued popup; one whose showing throws is released at once.
  void ShowNow(const Callback& step);
  void _OnHide();
  void CheckQueue();
  // Game seconds since the last show or close.
  [[nodiscard]] double SinceShow() const;
  // More than TIME_DELAY since the last show or close, with the slack the routines use for their
  // waits, so the release's own 0.3 s wait counts as 0.3 s passed on a fixed-step clock.
  [[nodiscard]] bool IsDelayOver() const;

  std::deque<Callback> _msgQueue;
  // Kept in double like the game clock: a float loses the frame's precision after some minutes.
  double timeShow = TIME_SHOW_NEVER;

  static inline bool _isShowingNow = false;
};

}  // namespace sixths
