// An on/off switch: a click flips isOn and raises onValueChanged with the new value; the checkmark
// graphic is enabled exactly while it is on. SetIsOnWithoutNotify changes it quietly (restoring a
// saved setting).
#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace sixths {

class Toggle : public Selectable {
 public:
  Toggle() = default;
  Toggle(const Toggle&) = default;

  Event<bool> onValueChanged;
  // Shown while on.
  Ref<Graphic> graphic;

  [[nodiscard]] bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

 protected:
  void OnClick() override { SetIsOn(!isOn_); }

 private:
  void ShowGraphic();
  bool isOn_ = true;
};

}  // namespace sixths
