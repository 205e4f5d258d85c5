/*
 * Draws one frame: a background gradient, then the world's sprites and texts, then the interface
 * callback. Draw wraps DrawContent between BeginFrame and EndFrame, so a caller using DrawContent
 * directly has to provide the frame itself. World items are gathered in scene order, sorted by
 * sortingOrder and converted from world units to output pixels as they are drawn.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneOrder.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sixths {
namespace {

constexpr Rgba NO_CAMERA_BACKGROUND = Rgba::FromHex(0x000000);

PixelPoint ToPixels(const Camera& camera, Vector3 world, PixelSize output) {
  const Vector3 screen = camera.WorldToScreenPoint(world);
  // The camera works in the engine's screen space (origin lower left) over Screen's size; the
  // back-end draws from the top left of its own output.
  const float sx = static_cast<float>(output.width) / static_cast<float>(Screen::width());
  const float sy = static_cast<float>(output.height) / static_cast<float>(Screen::height());
  // Subtracting from the height flips the y axis before scaling. With a Screen of 1080 by 2340 and
  // an output of 540 by 1170, screen point (540, 1755) lands at (270, 292.5).
  return PixelPoint{screen.x * sx, (static_cast<float>(Screen::height()) - screen.y) * sy};
}

}  // namespace

void SceneRenderer::Draw(IRenderBackend& backend) {
  Camera* camera = Camera::main();
  backend.BeginFrame(camera ? Rgba::FromColor(camera->backgroundColor) : NO_CAMERA_BACKGROUND);
  DrawContent(backend);
  backend.EndFrame();
}

void SceneRenderer::DrawContent(IRenderBackend& backend) {
  const PixelSize output = backend.OutputSize();
  Camera* camera = Camera::main();
  if (camera) {
    backend.FillGradient(PixelRect{0, 0, static_cast<float>(output.width), static_cast<float>(output.height)},
                         Rgba::FromColor(camera->backgroundColor), Rgba::FromColor(camera->backgroundBottom));
    // Clearing keeps the vector's capacity, so later frames can reuse its storage.
    items_.clear();
    std::size_t sequence = 0;
    SceneOrder::ForEachActive([&](GameObject& object) {
      for (SpriteRenderer* sprite : object.GetComponents<SpriteRenderer>()) {
        if (sprite->enabled()) items_.push_back(Item{sprite->sortingOrder, sequence++, sprite});
      }
      for (TextMesh* text : object.GetComponents<TextMesh>()) {
        if (text->enabled() && !text->text.empty()) items_.push_back(Item{text->sortingOrder, sequence++, text});
      }
    });
    // Stability matters: items with equal sortingOrder stay in the order they were gathered, so
    // later objects cover earlier ones, and on one object texts cover sprites.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.sortingOrder < b.sortingOrder; });
    // Converts the camera's scale from Screen pixels to output pixels: 100 per unit at Screen
    // height 2340 becomes 50 at output height 1170. The height ratio serves both axes, so shapes
    // keep their proportions.
    const float ppu = camera->pixelsPerUnit() * static_cast<float>(output.height) / static_cast<float>(Screen::height());
    for (const Item& item : items_) {
      Transform* t = item.component->transform();
      const Vector3 scale = t->lossyScale();
      const PixelPoint centre = ToPixels(*camera, t->position(), output);
      if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(item.component)) {
        SpriteDraw draw;
        draw.center = centre;
        // A negative scale still needs a positive size, so mirroring an object does not flip its
        // picture.
        draw.width = std::abs(sprite->size.x * scale.x) * ppu;
        draw.height = std::abs(sprite->size.y * scale.y) * ppu;
        draw.rotationDegrees = t->rotation();
        draw.tint = Rgba::FromColor(sprite->color);
        backend.DrawSprite(sprite->sprite, draw);
      } else if (const auto* text = dynamic_cast<const TextMesh*>(item.component)) {
        const float height = static_cast<float>(text->fontSize) * text->characterSize * ppu;
        // Text scales uniformly by the larger axis: a scale of (2, -3) gives 3. It is passed on
        // separately from the pixel size.
        const float magnitude = std::max(std::abs(scale.x), std::abs(scale.y));
        TextDraw draw;
        draw.text = text->text;
        draw.pixelSize = height;
        draw.weight = text->weight;
        draw.color = Rgba::FromColor(text->color);
        // A box wide enough never to shrink the text; it is centred on the object.
        draw.box = PixelRect{centre.x - height * 20, centre.y - height, height * 40, height * 2};
        draw.scale = magnitude;
        draw.rotationDegrees = t->rotation();
        backend.DrawText(draw);
      }
    }
  }
  // Running last puts the interface on top of the world, and being outside the camera check lets
  // it draw when there is no camera.
  if (interface_) interface_(backend);
}

}  // namespace sixths
