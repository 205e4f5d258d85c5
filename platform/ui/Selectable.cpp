/*
 * Turns a pointer going down and up into a click, testing interactability at the press and again
 * in Click, so a widget switched off in between does not fire.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"

namespace sixths {

namespace {
const TypeRegistration<Selectable, Behaviour> registration{"Selectable"};
}  // namespace

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(*gameObject());
}

void Selectable::OnPointerDown() { pressed_ = IsInteractable(); }

void Selectable::OnPointerUp(bool overThisWidget) {
  const bool wasPressed = pressed_;
  // Cleared before the click, so OnClick already sees the widget released.
  pressed_ = false;
  if (wasPressed && overThisWidget) Click();
}

bool Selectable::Click() {
  if (!IsInteractable()) return false;
  OnClick();
  return true;
}

}  // namespace sixths
