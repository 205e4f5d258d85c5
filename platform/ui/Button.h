// A push button: a click (by pointer or by name through UiInput) raises onClick while the button is
// interactable. Screens wire their actions to onClick.
#pragma once

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace sixths {

class Button : public Selectable {
 public:
  Button() = default;
  Button(const Button&) = default;

  // Subscriptions are not copied with the button (Instantiate gives the copy an empty event).
  Event<> onClick;

 protected:
  void OnClick() override { onClick.InvokeAs("Button.onClick"); }
};

}  // namespace sixths
