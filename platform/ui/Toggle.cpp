/*
 * Keeps a switch's value and its checkmark in step, with both setters passing through
 * SetIsOnWithoutNotify.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<Toggle, Selectable> registration{"Toggle"};
}  // namespace

void Toggle::SetIsOn(bool value) {
  // An equal value stops here, so a handler that sets the same value again does not loop.
  if (isOn_ == value) return;
  SetIsOnWithoutNotify(value);
  onValueChanged.InvokeAs("Toggle.onValueChanged", value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* shown = graphic.Get()) shown->SetEnabled(isOn_);
}

}  // namespace sixths
