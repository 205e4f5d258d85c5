// The desktop stand-in for native alert dialogs: a shown popup stays on screen as plain state (title,
// message, button texts) that the window draws, and the window, the headless script or a test closes
// it by pressing a button or dismissing it. Every popup shown is written to the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/INativePopupPlugin.h"

namespace sixths {

class DesktopNativePopups final : public INativePopupPlugin {
 public:
  enum class Kind { Popup, RateDialog };

  // What is on screen for one popup. A rate dialog's buttons are rate, decline, remind, in that order.
  struct View {
    Kind kind = Kind::Popup;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
  };

  enum class CloseResult { Closed, NoPopup, NoSuchButton };

  // The instance that INativePopupPlugin::Current() returns by default and the window draws.
  [[nodiscard]] static DesktopNativePopups& Shared();

  void Show(NativePopup popup) override;
  void ShowRate(NativeRateDialog dialog) override;

  // Popups stack like system alerts: the last one shown is on top and is the one that input reaches.
  [[nodiscard]] bool IsShowing() const { return !stack_.empty(); }
  [[nodiscard]] std::optional<View> Top() const;
  // Every popup on screen, bottom first.
  [[nodiscard]] std::vector<View> Showing() const;
  // Grows whenever a popup appears or closes, so that a drawer redraws only on change.
  [[nodiscard]] std::uint64_t Revision() const { return revision_; }

  // Closes the top popup through its button at `index` (0 is the first) and runs that button's
  // callback. Call on the main thread; the popup is off the stack before the callback runs, so the
  // callback may show another popup.
  [[nodiscard]] CloseResult PressButton(std::size_t index);
  // Closes the top popup without a button and runs its dismissal callback.
  [[nodiscard]] CloseResult Dismiss();

  // Where the rate button sends the store address; logs the address when not set.
  void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }

  // Drops every popup without running a callback (the runtime's reset between tests).
  void Clear();

 private:
  struct Shown {
    View view;
    std::vector<std::function<void()>> onPress;  // one per button
    std::function<void()> onDismiss;
    std::string storeAddress;                    // rate dialogs: opened before the rate callback
  };

  void Push(Shown shown);
  void OpenUrl(const std::string& url) const;

  std::vector<Shown> stack_;
  std::uint64_t revision_ = 0;
  std::function<void(const std::string&)> urlOpener_;
};

}  // namespace sixths
