// Native popups that keep what was shown and run a callback only when the test presses a button or
// dismisses, as a person at the device would. A rate dialog's buttons are rate, decline, remind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/INativePopupPlugin.h"

namespace sixths::test {

class ScriptedNativePopups final : public INativePopupPlugin {
 public:
  struct Shown {
    std::string title;
    std::vector<std::string> buttons;
    std::vector<std::function<void()>> presses;
    std::function<void()> onDismiss;
  };

  void Show(NativePopup popup) override {
    Shown shown{std::move(popup.title), {}, {}, std::move(popup.onDismiss)};
    for (auto& button : popup.buttons) {
      shown.buttons.push_back(std::move(button.text));
      shown.presses.push_back(std::move(button.onPress));
    }
    showing.push_back(std::move(shown));
  }
  void ShowRate(NativeRateDialog dialog) override {
    showing.push_back({std::move(dialog.title),
                       {std::move(dialog.rateText), std::move(dialog.declineText), std::move(dialog.remindText)},
                       {std::move(dialog.onRate), std::move(dialog.onDecline), std::move(dialog.onRemind)},
                       std::move(dialog.onDismiss)});
  }

  // Closes the top popup through button `index`; false when there is no popup or no such button.
  bool PressButton(std::size_t index) {
    if (showing.empty() || index >= showing.back().presses.size()) return false;
    auto press = std::move(showing.back().presses[index]);
    showing.pop_back();
    if (press) press();
    return true;
  }
  bool Dismiss() {
    if (showing.empty()) return false;
    auto dismiss = std::move(showing.back().onDismiss);
    showing.pop_back();
    if (dismiss) dismiss();
    return true;
  }

  // Bottom first; the last one is on top.
  std::vector<Shown> showing;
};

}  // namespace sixths::test
