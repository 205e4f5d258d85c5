// The small builders that interface code uses to lay out widgets in canvas units: a rectangle
// anchored at a point, one stretched over its parent, an image, a centred label and a button. The
// game's screens, the native popup view and kit screens built at run time are made from these.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Vector2.h"
#include "platform/graphics/Rgba.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Text.h"

namespace sixths {

class Button;
class CanvasScaler;
class GameObject;
class Image;
class RectTransform;
class Transform;

class InterfaceWidgets {
 public:
  // A new object under `parent` whose rect is `size`, anchored at `anchor` and offset by `position`.
  static RectTransform* Widget(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                               Vector2 size);
  // A new object under `parent` whose rect covers the parent's.
  static RectTransform* Stretch(const std::string& name, Transform* parent);
  static Image* AddImage(RectTransform* rect, const Sprite& sprite, Rgba colour = Rgba{});
  // A centred text on `rect` itself.
  static Text* AddText(RectTransform* rect, const std::string& text, float fontSize, Rgba colour,
                       FontStyle style = FontStyle::Bold);
  // AddText that shrinks to fit its rect and lets presses through to what lies below.
  static Text* AddFittedText(RectTransform* rect, const std::string& text, float fontSize, Rgba colour,
                             FontStyle style = FontStyle::Normal);
  // A fitted text on a new child of `parent`, centred on it and offset by `position`.
  static Text* AddFittedLine(Transform* parent, const std::string& name, Vector2 position, Vector2 size,
                             const std::string& text, float fontSize, Rgba colour,
                             FontStyle style = FontStyle::Normal);
  // A centred label on a new child stretched over `parent`.
  static Text* AddLabel(Transform* parent, const std::string& name, const std::string& text, float fontSize,
                        Rgba colour, FontStyle style = FontStyle::Bold);
  static Button* AddButton(RectTransform* rect, Image* target, std::function<void()> onClick);
  // Makes `host` a root canvas drawn at `sortingOrder`, scaled with the screen against
  // `referenceResolution`, matched by height at 1 and by width at 0.
  static CanvasScaler* MakeCanvas(GameObject* host, int sortingOrder, Vector2 referenceResolution,
                                  float matchWidthOrHeight = 1.f);
};

}  // namespace sixths
