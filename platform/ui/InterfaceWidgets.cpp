/*
 * Builds widgets by creating an object under a parent, giving it a RectTransform and then hanging
 * an image, text or button on that rect. The rect makers come first, and their result is what the
 * Add functions take, so one object can carry several parts. The label and line helpers chain both
 * steps: AddFittedLine goes through Widget, AddFittedText and AddText. No state is kept here, and
 * callers can go on adjusting the returned component.
 */
#include "platform/ui/InterfaceWidgets.h"

#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

RectTransform* InterfaceWidgets::Widget(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* object = GameObject::Create(name, parent);
  auto* rect = object->AddComponent<RectTransform>();
  // Equal anchors give a span of zero, so the size set below is the full size whatever the parent
  // measures.
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  return rect;
}

RectTransform* InterfaceWidgets::Stretch(const std::string& name, Transform* parent) {
  GameObject* object = GameObject::Create(name, parent);
  auto* rect = object->AddComponent<RectTransform>();
  rect->SetAnchorMin({0.f, 0.f});
  rect->SetAnchorMax({1.f, 1.f});
  // The size is added to the anchors' span, so it must be zero here. With the default of 100, a
  // child of a 300 wide parent would be 400 wide.
  rect->SetSizeDelta({0.f, 0.f});
  rect->SetAnchoredPosition({0.f, 0.f});
  return rect;
}

Image* InterfaceWidgets::AddImage(RectTransform* rect, const Sprite& sprite, Rgba colour) {
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->sprite = sprite;
  image->color = colour.ToColor();
  return image;
}

Text* InterfaceWidgets::AddLabel(Transform* parent, const std::string& name, const std::string& text, float fontSize,
                                 Rgba colour, FontStyle style) {
  return AddText(Stretch(name, parent), text, fontSize, colour, style);
}

Text* InterfaceWidgets::AddText(RectTransform* rect, const std::string& text, float fontSize, Rgba colour,
                                FontStyle style) {
  auto* label = rect->gameObject()->AddComponent<Text>();
  label->text = text;
  // The cast drops the fraction, so 18.9 becomes 18.
  label->fontSize = static_cast<int>(fontSize);
  label->fontStyle = style;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = colour.ToColor();
  return label;
}

Text* InterfaceWidgets::AddFittedText(RectTransform* rect, const std::string& text, float fontSize, Rgba colour,
                                      FontStyle style) {
  Text* label = AddText(rect, text, fontSize, colour, style);
  label->resizeTextForBestFit = true;
  // UiInput's raycast skips this label, so a press on it reaches the graphic drawn below.
  label->raycastTarget = false;
  return label;
}

Text* InterfaceWidgets::AddFittedLine(Transform* parent, const std::string& name, Vector2 position, Vector2 size,
                                      const std::string& text, float fontSize, Rgba colour, FontStyle style) {
  return AddFittedText(Widget(name, parent, {0.5f, 0.5f}, position, size), text, fontSize, colour, style);
}

// A press finds the button by walking up from the graphic that was hit, so `rect` or something
// below it needs a graphic that takes raycasts.
Button* InterfaceWidgets::AddButton(RectTransform* rect, Image* target, std::function<void()> onClick) {
  auto* button = rect->gameObject()->AddComponent<Button>();
  button->targetGraphic = target;
  button->onClick.Subscribe(std::move(onClick));
  return button;
}

// Adds its components without looking for existing ones, so call it once per host.
CanvasScaler* InterfaceWidgets::MakeCanvas(GameObject* host, int sortingOrder, Vector2 referenceResolution,
                                           float matchWidthOrHeight) {
  host->AddComponent<RectTransform>();
  host->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  auto* scaler = host->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(referenceResolution);
  scaler->SetMatchWidthOrHeight(matchWidthOrHeight);
  return scaler;
}

}  // namespace sixths
