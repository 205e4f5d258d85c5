// One button of a custom native popup: its text and what pressing it does. Callers of
// MobileNativePopupsController::ShowCustom build a list of these, one per button, in order.
#pragma once

#include <functional>
#include <string>

namespace sixths {

struct NativePopupAction {
  std::string buttonText;
  // May be empty: the button then only closes the popup.
  std::function<void()> action;
};

}  // namespace sixths
