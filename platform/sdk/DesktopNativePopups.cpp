/*
 * Keeps popups and rate dialogs as one stack in which only the top one can be answered. Show and
 * ShowRate turn both kinds into the same entry, a view to draw plus its callbacks, and PressButton
 * or Dismiss takes the entry off before running them. The revision rises with each change to the
 * stack.
 */
#include "platform/sdk/DesktopNativePopups.h"

#include <fmt/format.h>

#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"

namespace sixths {

namespace {

constexpr std::string_view LOG_PREFIX = "[NativePopup] ";

std::string Describe(const DesktopNativePopups::View& view) {
  std::string text = fmt::format("{}{}: title \"{}\", message \"{}\", buttons", LOG_PREFIX,
                                 view.kind == DesktopNativePopups::Kind::RateDialog ? "rate dialog" : "show",
                                 view.title, view.message);
  if (view.buttons.empty()) text += " none";
  for (const auto& button : view.buttons) text += fmt::format(" \"{}\"", button);
  return text;
}

}  // namespace

DesktopNativePopups& DesktopNativePopups::Shared() {
  static DesktopNativePopups& popups = []() -> DesktopNativePopups& {
    // The reset hook uses this static directly, so it needs no capture.
    static DesktopNativePopups instance;
    // A popup left on screen by an earlier run holds callbacks into objects that are gone.
    Engine::AddResetHook([] { instance.Clear(); });
    return instance;
  }();
  return popups;
}

void DesktopNativePopups::Show(NativePopup popup) {
  Shown shown;
  shown.view = {Kind::Popup, std::move(popup.title), std::move(popup.message), {}};
  // Texts and callbacks are appended in pairs, so one index serves both lists in PressButton.
  for (auto& button : popup.buttons) {
    shown.view.buttons.push_back(std::move(button.text));
    shown.onPress.push_back(std::move(button.onPress));
  }
  shown.onDismiss = std::move(popup.onDismiss);
  Push(std::move(shown));
}

void DesktopNativePopups::ShowRate(NativeRateDialog dialog) {
  Shown shown;
  shown.view = {Kind::RateDialog,
                std::move(dialog.title),
                std::move(dialog.message),
                {std::move(dialog.rateText), std::move(dialog.declineText), std::move(dialog.remindText)}};
  // The same order as the button texts above: 0 rates, 1 declines, 2 reminds. PressButton relies
  // on 0 being the rate button.
  shown.onPress = {std::move(dialog.onRate), std::move(dialog.onDecline), std::move(dialog.onRemind)};
  shown.onDismiss = std::move(dialog.onDismiss);
  // This is a desktop build: the store page to open is the Android address.
  shown.storeAddress = std::move(dialog.androidAddress);
  Push(std::move(shown));
}

void DesktopNativePopups::Push(Shown shown) {
  Debug::Log(Describe(shown.view));
  stack_.push_back(std::move(shown));
  ++revision_;
}

std::optional<DesktopNativePopups::View> DesktopNativePopups::Top() const {
  if (stack_.empty()) return std::nullopt;
  return stack_.back().view;
}

std::vector<DesktopNativePopups::View> DesktopNativePopups::Showing() const {
  std::vector<View> views;
  views.reserve(stack_.size());
  for (const auto& shown : stack_) views.push_back(shown.view);
  return views;
}

DesktopNativePopups::CloseResult DesktopNativePopups::PressButton(std::size_t index) {
  if (stack_.empty()) return CloseResult::NoPopup;
  // A wrong index leaves the popup up and runs nothing.
  if (index >= stack_.back().view.buttons.size()) return CloseResult::NoSuchButton;
  // Taken off the stack before any callback runs, so a callback that shows another popup puts it
  // on top of what remains, and the local copy keeps the running callback alive.
  Shown shown = std::move(stack_.back());
  stack_.pop_back();
  ++revision_;
  Debug::Log(fmt::format("{}pressed \"{}\"", LOG_PREFIX, shown.view.buttons[index]));
  const bool isRate = shown.view.kind == Kind::RateDialog && index == 0;
  // The store page opens before the button's own callback.
  if (isRate) OpenUrl(shown.storeAddress);
  // A button without a callback just closes the popup.
  if (auto& callback = shown.onPress[index]) callback();
  return CloseResult::Closed;
}

DesktopNativePopups::CloseResult DesktopNativePopups::Dismiss() {
  if (stack_.empty()) return CloseResult::NoPopup;
  Shown shown = std::move(stack_.back());
  stack_.pop_back();
  ++revision_;
  Debug::Log(fmt::format("{}dismissed \"{}\"", LOG_PREFIX, shown.view.title));
  // No button callback runs here, only onDismiss if there is one.
  if (shown.onDismiss) shown.onDismiss();
  return CloseResult::Closed;
}

void DesktopNativePopups::OpenUrl(const std::string& url) const {
  // Without an opener the address is only logged.
  if (urlOpener_) {
    urlOpener_(url);
    return;
  }
  Debug::Log(fmt::format("{}open store page: {}", LOG_PREFIX, url));
}

void DesktopNativePopups::Clear() {
  if (stack_.empty()) return;
  // Drops the callbacks without calling them; an empty stack returned earlier, leaving the
  // revision as it was.
  stack_.clear();
  ++revision_;
}

}  // namespace sixths
