// The base of the widgets a pointer can press (Button, Toggle): the interactable switch, the pressed
// state between a pointer going down and up on it, and the click that follows. A selectable counts as
// interactable only while it is switched on, active and enabled, and no CanvasGroup above forbids it.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"

namespace sixths {

class Selectable : public Behaviour {
 public:
  Selectable() = default;
  Selectable(const Selectable&) = default;

  bool interactable = true;
  // The graphic that shows the widget's state (optional).
  Ref<Graphic> targetGraphic;

  [[nodiscard]] bool IsInteractable() const;
  [[nodiscard]] bool isPressed() const { return pressed_; }

  // The pointer went down on the widget: it shows as pressed while interactable.
  void OnPointerDown();
  // The pointer went up; a release over the widget that went down on it clicks it.
  void OnPointerUp(bool overThisWidget);
  // Clicks it as a pointer would; false (and nothing happens) when it is not interactable.
  bool Click();

 protected:
  virtual void OnClick() = 0;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace sixths
