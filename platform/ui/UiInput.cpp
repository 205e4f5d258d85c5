#include "platform/ui/UiInput.h"

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiOrder.h"

namespace sixths {

namespace {
const bool resetRegistered = [] {
  Engine::AddResetHook([] { UiInput::Reset(); });
  return true;
}();
}  // namespace

Graphic* UiInput::RaycastTop(Vector2 screenPixels) {
  const std::vector<Graphic*> graphics = UiOrder::Graphics();
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    Graphic* graphic = *it;
    if (!graphic->raycastTarget || !CanvasGroup::BlocksRaycastsAt(*graphic->gameObject())) continue;
    RectTransform* rect = graphic->rectTransform();
    Canvas* canvas = UiOrder::CanvasOf(*graphic);
    if (rect == nullptr || canvas == nullptr) continue;
    if (rect->ContainsWorldPoint(canvas->ScreenToCanvas(screenPixels))) return graphic;
  }
  return nullptr;
}

Selectable* UiInput::SelectableAt(Vector2 screenPixels) {
  Graphic* hit = RaycastTop(screenPixels);
  if (hit == nullptr) return nullptr;
  for (const Transform* at = hit->transform(); at != nullptr; at = at->parent()) {
    for (Selectable* selectable : at->gameObject()->GetComponents<Selectable>()) {
      if (!selectable->enabled()) continue;
      return selectable->IsInteractable() ? selectable : nullptr;
    }
  }
  return nullptr;
}

void UiInput::PointerDown(Vector2 screenPixels) {
  if (Selectable* previous = pressed_.Get()) previous->OnPointerUp(false);
  Selectable* target = SelectableAt(screenPixels);
  pressed_ = target;
  if (target != nullptr) target->OnPointerDown();
}

bool UiInput::PointerUp(Vector2 screenPixels) {
  Selectable* target = pressed_.Get();
  pressed_ = nullptr;
  if (target == nullptr) return false;
  const bool over = SelectableAt(screenPixels) == target;
  const bool wasPressed = target->isPressed();
  target->OnPointerUp(over);
  return over && wasPressed;
}

Result<void> UiInput::ClickAt(Vector2 screenPixels) {
  if (SelectableAt(screenPixels) == nullptr) {
    return Error{fmt::format("nothing clickable at ({}, {})", screenPixels.x, screenPixels.y)};
  }
  PointerDown(screenPixels);
  if (!PointerUp(screenPixels)) return Error{"the click did not reach the widget"};
  return {};
}

Result<void> UiInput::Click(std::string_view objectName) {
  GameObject* object = GameObject::Find(objectName);
  if (object == nullptr) return Error{fmt::format("click {}: no active object has this name", objectName)};
  Selectable* selectable = nullptr;
  for (Selectable* candidate : object->GetComponents<Selectable>()) {
    if (candidate->enabled()) {
      selectable = candidate;
      break;
    }
  }
  if (selectable == nullptr) return Error{fmt::format("click {}: the object has no enabled button", objectName)};
  if (!selectable->Click()) return Error{fmt::format("click {}: the button is not interactable", objectName)};
  return {};
}

void UiInput::Reset() { pressed_ = nullptr; }

}  // namespace sixths
