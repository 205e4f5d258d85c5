/*
 * Draws the interface by walking the graphics in UiOrder's sequence and turning each into one
 * sprite or text command in output pixels. Button tints and scroll viewports are collected once
 * per call, before the walk, and looked up for each graphic. Clips pushed for a graphic are popped
 * before the next one, so the backend's clip stack ends as it began.
 */
#include "platform/render/InterfaceRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiOrder.h"

namespace sixths {
namespace {

// Canvas y grows upwards and pixel y downwards, so y is flipped. With scale 2 and output height
// 1080, the point (100, 50) lands at (200, 980).
struct Mapping {
  float scale;  // output pixels per canvas unit
  float outputHeight;
  [[nodiscard]] PixelPoint ToPixels(Vector3 canvasPoint) const {
    return PixelPoint{canvasPoint.x * scale, outputHeight - canvasPoint.y * scale};
  }
  [[nodiscard]] PixelRect ToPixels(const Rect& canvasRect) const {
    // The rectangle's top edge in pixels comes from yMax. With scale 2 and height 1080, y 20 and
    // height 30 give a top of 980 and a pixel height of 60.
    return PixelRect{canvasRect.x * scale, outputHeight - canvasRect.yMax() * scale, canvasRect.width * scale,
                     canvasRect.height * scale};
  }
};

FillMask FillOf(const Image& image) {
  if (image.type != Image::Type::Filled) return FillMask{};
  FillMask fill;
  fill.amount = image.fillAmount();
  fill.origin = image.fillOrigin;
  fill.clockwise = image.fillClockwise;
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal:
      fill.method = FillMethod::Horizontal;
      break;
    case Image::FillMethod::Vertical:
      fill.method = FillMethod::Vertical;
      break;
    default:
      // Quarter and half sweeps are drawn as a full-circle sweep of the same amount.
      fill.method = FillMethod::Radial360;
      break;
  }
  return fill;
}

void Align(TextAnchor anchor, TextDraw& draw) {
  // The anchor's number is read as a row and column of a three by three grid, so the enum's order
  // matters: 5 gives column 2, Right, and row 1, Middle.
  const int index = static_cast<int>(anchor);
  constexpr TextAlign H[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
  constexpr TextVerticalAlign V[] = {TextVerticalAlign::Top, TextVerticalAlign::Middle, TextVerticalAlign::Bottom};
  draw.align = H[index % 3];
  draw.verticalAlign = V[index / 3];
}

// The state tints of every button's target graphic this frame.
std::unordered_map<const Graphic*, Color> StateTints() {
  std::unordered_map<const Graphic*, Color> tints;
  for (Selectable* selectable : Object::FindObjectsOfType<Selectable>()) {
    const Graphic* target = selectable->targetGraphic.Get();
    if (target == nullptr) continue;
    // Disabled wins over pressed. A target in neither state gets no entry and keeps its own
    // colour.
    if (!selectable->IsInteractable()) tints[target] = InterfaceRenderer::DISABLED_TINT;
    else if (selectable->isPressed()) tints[target] = InterfaceRenderer::PRESSED_TINT;
  }
  return tints;
}

std::unordered_set<const Transform*> Viewports() {
  std::unordered_set<const Transform*> viewports;
  for (ScrollRect* scroll : Object::FindObjectsOfType<ScrollRect>()) {
    const Transform* view = scroll->viewport.Get();
    // A scroll area with no viewport set clips to its own rectangle.
    viewports.insert(view != nullptr ? view : scroll->transform());
  }
  return viewports;
}

}  // namespace

void InterfaceRenderer::Draw(IRenderBackend& backend) {
  const PixelSize output = backend.OutputSize();
  const auto tints = StateTints();
  const auto viewports = Viewports();
  for (Graphic* graphic : UiOrder::Graphics()) {
    const float alpha = graphic->EffectiveAlpha();
    if (alpha <= 0.f) continue;
    RectTransform* rt = graphic->rectTransform();
    Canvas* canvas = UiOrder::CanvasOf(*graphic);
    if (rt == nullptr || canvas == nullptr) continue;
    // The height ratio converts screen units to output pixels: a scale factor of 1.5 with an
    // output height of 2160 and a screen height of 1080 gives 3.
    const Mapping map{canvas->scaleFactor() * static_cast<float>(output.height) / static_cast<float>(Screen::height()),
                      static_cast<float>(output.height)};
    const Rect local = rt->rect();
    const Vector2 c = local.center();
    // The rectangle's centre is transformed rather than its origin, so the position is right
    // wherever the pivot lies, and rotation can be applied about the centre.
    const PixelPoint centre = map.ToPixels(rt->TransformPoint(Vector3(c.x, c.y, 0.f)));
    const Vector3 scale = rt->lossyScale();
    Color colour = graphic->color;
    if (auto tint = tints.find(graphic); tint != tints.end()) colour = colour * tint->second;
    // Replaces the alpha left by the colour product above, so the tint's alpha counts once: an
    // effective alpha of 0.5 and a tint alpha of 0.5 give 0.25.
    colour.a = alpha * (tints.contains(graphic) ? tints.at(graphic).a : 1.f);

    int clips = 0;
    // The walk starts at the parent, so a viewport's own graphic is not clipped by itself. Nested
    // viewports are pushed innermost first, which works because clips intersect.
    for (const Transform* at = rt->parent(); at != nullptr; at = at->parent()) {
      if (!viewports.contains(at)) continue;
      if (const auto* view = dynamic_cast<const RectTransform*>(at)) {
        backend.PushClip(map.ToPixels(view->WorldRect()));
        ++clips;
      }
    }
    if (const auto* image = dynamic_cast<const Image*>(graphic)) {
      SpriteDraw draw;
      draw.center = centre;
      // A mirrored element has a negative scale; the absolute value keeps the size positive.
      draw.width = std::abs(local.width * scale.x) * map.scale;
      draw.height = std::abs(local.height * scale.y) * map.scale;
      draw.rotationDegrees = rt->rotation();
      draw.tint = Rgba::FromColor(colour);
      draw.fill = FillOf(*image);
      backend.DrawSprite(image->sprite, draw);
    } else if (const auto* text = dynamic_cast<const Text*>(graphic); text && !text->text.empty()) {
      TextDraw draw;
      draw.text = text->text;
      draw.pixelSize = static_cast<float>(text->fontSize) * map.scale;
      draw.weight = text->fontStyle == FontStyle::Bold || text->fontStyle == FontStyle::BoldAndItalic ? FontWeight::Bold
                                                                                                      : FontWeight::Regular;
      draw.color = Rgba::FromColor(colour);
      // Unlike a sprite's size, the text box leaves out the element's own scale, which travels
      // separately in draw.scale.
      const float w = local.width * map.scale;
      const float h = local.height * map.scale;
      draw.box = PixelRect{centre.x - w / 2, centre.y - h / 2, w, h};
      Align(text->alignment, draw);
      // Sentences wrap inside their rect; a single word that is too wide is drawn smaller instead.
      draw.wrap = text->text.find(' ') != std::string::npos || text->text.find('\n') != std::string::npos;
      // Text has a single scale, so the larger axis is taken: scales of 1 and 1.5 draw at 1.5.
      draw.scale = std::max(std::abs(scale.x), std::abs(scale.y));
      draw.rotationDegrees = rt->rotation();
      backend.DrawText(draw);
    }
    // Pops exactly what was pushed. The early continues above all come before the first push, so
    // they cannot leave a clip behind.
    for (; clips > 0; --clips) backend.PopClip();
  }
}

}  // namespace sixths
