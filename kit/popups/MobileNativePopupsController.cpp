#include "kit/popups/MobileNativePopupsController.h"

#include <fmt/format.h>

#include "platform/engine/Application.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/sdk/INativePopupPlugin.h"
#include "platform/sdk/IPackageManager.h"

namespace sixths {

namespace {

constexpr const char* RATE_DISMISSED_LINE = "rate us dialog dismissed!";

// Constructed during static initialisation, this ties the class and its base to a name in the type
// registry, which SingletonMono consults when it has to create a scene object for the service.
const TypeRegistration<MobileNativePopupsController, SingletonMono<MobileNativePopupsController>> registration{
    "MobileNativePopupsController"};

}  // namespace

// Adds the hook once, although Awake runs for each copy of the controller. _isShowingNow is static
// and outlives the controller, so a popup still open at a reset would otherwise keep later popups
// waiting.
void MobileNativePopupsController::EnsureResetHook() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Engine::AddResetHook([] { _isShowingNow = false; });
}

void MobileNativePopupsController::Awake() {
  EnsureResetHook();
  // The base call registers this object as the instance or removes it as a second copy; without it
  // neither happens.
  SingletonMono<MobileNativePopupsController>::Awake();
}

std::string MobileNativePopupsController::appLink() {
  return IPackageManager::Current()->StorePageUrl(Application::identifier());
}

// The action runs before the release, so a popup requested from inside it finds _isShowingNow
// still true and is queued behind the current one. An empty action is allowed and only releases.
// The closure holds a Ref instead of a bare pointer so that it can notice a destroyed controller.
MobileNativePopupsController::Callback MobileNativePopupsController::ThenRelease(Callback action) {
  return [self = Ref<MobileNativePopupsController>(this), action = std::move(action)] {
    // A throwing action is logged and the queue still moves on.
    if (action) GuardEntry("MobileNativePopupsController.callback", action);
    // The controller may be gone by the time the plugin answers.
    if (auto* controller = self.Get()) controller->_OnHide();
  };
}

void MobileNativePopupsController::ShowMessage(std::string title, std::string message, std::string btText,
                                               Callback onAction, Callback onDismiss) {
  // The step may run long after this call returns, so it owns its texts and callbacks. Its
  // captures are const inside the body, so they are copied into the popup there, not moved.
  EnqueueMessage([this, title = std::move(title), message = std::move(message), btText = std::move(btText),
                  onAction = std::move(onAction), onDismiss = std::move(onDismiss)] {
    NativePopup popup{title, message, {}, ThenRelease(onDismiss)};
    popup.AddButton(btText, ThenRelease(onAction));
    INativePopupPlugin::Current()->Show(std::move(popup));
  });
}

void MobileNativePopupsController::ShowDialog(std::string title, std::string message, std::string btOne,
                                              std::string btTwo, Callback onActionFirst, Callback onActionSecond,
                                              Callback onDismiss) {
  EnqueueMessage([this, title = std::move(title), message = std::move(message), btOne = std::move(btOne),
                  btTwo = std::move(btTwo), onActionFirst = std::move(onActionFirst),
                  onActionSecond = std::move(onActionSecond), onDismiss = std::move(onDismiss)] {
    NativePopup popup{title, message, {}, ThenRelease(onDismiss)};
    // Each button carries its own release, because whichever one is pressed has to free the slot.
    popup.AddButton(btOne, ThenRelease(onActionFirst)).AddButton(btTwo, ThenRelease(onActionSecond));
    INativePopupPlugin::Current()->Show(std::move(popup));
  });
}

void MobileNativePopupsController::ShowCustom(std::string title, std::string message,
                                              std::vector<NativePopupAction> actions, Callback onDismiss) {
  EnqueueMessage([this, title = std::move(title), message = std::move(message), actions = std::move(actions),
                  onDismiss = std::move(onDismiss)] {
    NativePopup popup{title, message, {}, ThenRelease(onDismiss)};
    // With an empty list the popup has no buttons from here, and only its dismissal callback can
    // release the slot.
    for (const auto& entry : actions) popup.AddButton(entry.buttonText, ThenRelease(entry.action));
    INativePopupPlugin::Current()->Show(std::move(popup));
  });
}

void MobileNativePopupsController::ShowRate(std::string title, std::string message, std::string btRate,
                                            std::string btCancell, std::string btLater, Callback onRate,
                                            Callback onCancelled, Callback onLater) {
  EnqueueMessage([this, title = std::move(title), message = std::move(message), btRate = std::move(btRate),
                  btCancell = std::move(btCancell), btLater = std::move(btLater), onRate = std::move(onRate),
                  onCancelled = std::move(onCancelled), onLater = std::move(onLater)] {
    const std::string link = appLink();
    INativePopupPlugin::Current()->ShowRate(NativeRateDialog{
        // The caller has no dismissal callback in this dialog; closing it without a choice writes
        // a log line and still releases the slot.
        title, message, btRate, btCancell, btLater, link, link, ThenRelease(onRate), ThenRelease(onCancelled),
        ThenRelease(onLater), ThenRelease([] { Debug::Log(RATE_DISMISSED_LINE); })});
  });
}

void MobileNativePopupsController::EnqueueMessage(Callback step) {
  // Both conditions are needed: the flag covers an open popup and the pause after it, the time
  // check covers the distance from the last recorded show or hide.
  if (!_isShowingNow && IsDelayOver()) {
    ShowNow(step);
    return;
  }
  _msgQueue.push_back(std::move(step));
}

void MobileNativePopupsController::ShowNow(const Callback& step) {
  // Set before the step runs, so a popup requested while the step is running is queued and not
  // shown on top.
  _isShowingNow = true;
  timeShow = Time::timeAsDouble();
  // A popup that could not be shown will never call back: release it, so the queue does not wedge.
  if (!GuardEntry("MobileNativePopupsController.Show", step)) _OnHide();
}

double MobileNativePopupsController::SinceShow() const { return Time::timeAsDouble() - timeShow; }

bool MobileNativePopupsController::IsDelayOver() const {
  // The comparison is strict, so the epsilon lets a timer that fires right at the limit pass. If
  // TIME_DELAY were 1, an elapsed time of exactly 1 would fail without it.
  return SinceShow() + RoutineScheduler::TIME_EPSILON > TIME_DELAY;
}

void MobileNativePopupsController::_OnHide() {
  // Restarts the clock at closing, so the pause does not depend on how long the popup was open.
  // The flag stays true until the timer fires, which keeps new popups in the queue meanwhile.
  timeShow = Time::timeAsDouble();
  Invoke(
      [this] {
        // Must come before CheckQueue, which would otherwise see a popup as open and only schedule
        // itself again.
        _isShowingNow = false;
        CheckQueue();
      },
      TIME_DELAY);
}

// Starts at most one step per call; the release of that popup leads to the next check.
void MobileNativePopupsController::CheckQueue() {
  if (_isShowingNow) {
    Invoke([this] { CheckQueue(); }, TIME_DELAY);
    return;
  }
  if (IsDelayOver()) {
    // With nothing waiting no further timer is set, and the next EnqueueMessage can show its popup
    // directly.
    if (_msgQueue.empty()) return;
    // The step is taken out of the queue before it runs, so whatever it enqueues joins a queue
    // that no longer contains it. The local copy keeps it alive while ShowNow uses it by
    // reference.
    Callback step = std::move(_msgQueue.front());
    _msgQueue.pop_front();
    ShowNow(step);
    return;
  }
  Invoke([this] { CheckQueue(); }, static_cast<float>(SinceShow()) + RECHECK_EXTRA);
}

void MobileNativePopupsController::Test(int cnt) {
  // Builds a callback that owns its line, since it is called only after Test has returned.
  const auto logged = [](std::string line) { return [line = std::move(line)] { Debug::Log(line); }; };
  switch (cnt) {
    case 1:
      ShowMessage("Test message", "This is a test message", "Ok", logged("Test message: Ok"),
                  logged("Test message: dismissed"));
      break;
    case 2:
      ShowDialog("Test dialog", "This is a test dialog", "Yes", "No", logged("Test dialog: Yes"),
                 logged("Test dialog: No"), logged("Test dialog: dismissed"));
      break;
    case 3:
      ShowCustom("Test custom", "This is a test popup with three buttons",
                 {{"One", logged("Test custom: One")},
                  {"Two", logged("Test custom: Two")},
                  {"Three", logged("Test custom: Three")}},
                 logged("Test custom: dismissed"));
      break;
    case 4:
      // Passes three callbacks only, as ShowRate logs the dismissal itself.
      ShowRate("Rate us", "Rate us please", "Rate", "Nope", "Later", logged("Test rate: Rate"),
               logged("Test rate: Nope"), logged("Test rate: Later"));
      break;
    default:
      Debug::LogError(fmt::format("MobileNativePopupsController::Test: no test popup {} (1 to 4)", cnt));
      break;
  }
}

}  // namespace sixths
