/*
 * Assembles interface objects in code, from a bare canvas up to a complete message window.
 * ShowUnhideableWindow uses the other methods as building blocks: a canvas, then rectangles that
 * receive Image or Text components. The blank sprite is the only state kept between calls, so each
 * window call builds a new canvas of its own.
 */
#include "kit/AdNetworks/UIHelper.h"

#include "platform/engine/GameObject.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {

Canvas* UIHelper::CreateCanvas() {
  GameObject* object = GameObject::Create("Canvas");
  InterfaceWidgets::MakeCanvas(object, CANVAS_ORDER,
                               {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, 0.f);
  return object->GetComponent<Canvas>();
}

RectTransform* UIHelper::CreateRect(Transform* parent, int w, int h) {
  GameObject* object = GameObject::Create("Rect", parent);
  auto* rect = object->AddComponent<RectTransform>();
  // Both values must be -1 to mean full screen; a single -1 is used as a size. On a 1920 × 1080
  // screen, (-1, -1) becomes 1920 by 1080, read once at creation.
  if (w == -1 && h == -1) {
    w = Screen::width();
    h = Screen::height();
  }
  rect->SetSizeDelta({static_cast<float>(w), static_cast<float>(h)});
  rect->SetAnchoredPosition({0.f, 0.f});
  rect->SetPivot({0.5f, 0.5f});
  return rect;
}

const Sprite& UIHelper::spriteZero() {
  // Built on first use and kept in the component, so the returned reference must not outlive it.
  if (!_sprZero) {
    Sprite blank;
    blank.name = "spriteZero";
    blank.shape.kind = ShapeKind::Rect;
    blank.shape.fill = Rgba::FromHex(0xFFFFFF);
    _sprZero = blank;
  }
  return *_sprZero;
}

void UIHelper::ShowUnhideableWindow(const std::string& message) {
  Canvas* canvas = CreateCanvas();
  RectTransform* backdrop = CreateRect(canvas->transform(), -1, -1);
  auto* dim = backdrop->gameObject()->AddComponent<Image>();
  dim->sprite = spriteZero();
  // Black at 0.75 opacity leaves a quarter of the picture's brightness behind it.
  dim->color = Color(0.f, 0.f, 0.f, BACKDROP_ALPHA);
  RectTransform* box = CreateRect(canvas->transform(), static_cast<int>(WINDOW_WIDTH), static_cast<int>(WINDOW_HEIGHT));
  box->gameObject()->AddComponent<Image>();
  // The label is a child of the box and has its full size, so the text is centred within the box
  // and moves with it.
  RectTransform* label = CreateRect(box, static_cast<int>(WINDOW_WIDTH), static_cast<int>(WINDOW_HEIGHT));
  auto* text = label->gameObject()->AddComponent<Text>();
  text->fontSize = WINDOW_FONT_SIZE;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color(0.f, 0.f, 0.f, 1.f);
  text->text = message;
}

}  // namespace sixths
