// The operating system's own alert dialogs, as the kit's popup queue sees them: a popup with a title,
// a message, buttons in the order added and a dismissal callback, and the store's rate dialog. The
// kit's popup controller is the caller; the desktop implementation is DesktopNativePopups.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sixths {

// A popup to show. Buttons appear in the order added; every callback may be empty.
struct NativePopup {
  struct Button {
    std::string text;
    std::function<void()> onPress;
  };

  std::string title;
  std::string message;
  std::vector<Button> buttons;
  std::function<void()> onDismiss;

  NativePopup& AddButton(std::string text, std::function<void()> onPress) {
    buttons.push_back({std::move(text), std::move(onPress)});
    return *this;
  }
};

// The store's rate dialog: a rate button that opens the store's rating page for the game before its
// callback, a decline button, a remind-later button, and the store addresses to open.
struct NativeRateDialog {
  std::string title;
  std::string message;
  std::string rateText;
  std::string declineText;
  std::string remindText;
  std::string appleAddress;
  std::string androidAddress;
  std::function<void()> onRate;
  std::function<void()> onDecline;
  std::function<void()> onRemind;
  std::function<void()> onDismiss;
};

class INativePopupPlugin {
 public:
  virtual ~INativePopupPlugin() = default;

  // Shows the popup. Exactly one of its callbacks runs later, on the main thread: the pressed
  // button's, or onDismiss when the popup is closed without a button.
  virtual void Show(NativePopup popup) = 0;
  // Shows the rate dialog, with the same one-callback rule.
  virtual void ShowRate(NativeRateDialog dialog) = 0;

  // The plugin the kit talks to: the process-wide DesktopNativePopups unless another was installed.
  [[nodiscard]] static std::shared_ptr<INativePopupPlugin> Current();
  // Replaces the plugin (tests of other implementations); nullptr and Engine::Reset go back to the
  // desktop one.
  static void Install(std::shared_ptr<INativePopupPlugin> plugin);
};

}  // namespace sixths
