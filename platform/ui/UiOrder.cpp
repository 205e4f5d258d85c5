/*
 * Flattens the transform tree into lists in drawing order. Graphics asks RootCanvases for the
 * sorted roots and runs Collect down each of them, while CanvasOf climbs from a graphic to the top
 * of its tree.
 */
#include "platform/ui/UiOrder.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace sixths {

namespace {

void Collect(const Transform& at, std::vector<Graphic*>& out) {
  GameObject* object = at.gameObject();
  // Returning here also skips everything below an inactive object.
  if (!object->activeInHierarchy()) return;
  for (Graphic* graphic : object->GetComponents<Graphic>()) {
    if (graphic->isActiveAndEnabled()) out.push_back(graphic);
  }
  for (int i = 0; i < at.childCount(); ++i) Collect(*at.GetChild(i), out);
}

}  // namespace

std::vector<Canvas*> UiOrder::RootCanvases() {
  std::vector<Canvas*> roots;
  for (Canvas* canvas : Object::FindObjectsOfType<Canvas>()) {
    const Transform* parent = canvas->transform()->parent();
    if (parent == nullptr || parent->gameObject()->GetComponentInParent<Canvas>() == nullptr) roots.push_back(canvas);
  }
  // Stable, so canvases with equal sortingOrder keep the order FindObjectsOfType gave them.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

std::vector<Graphic*> UiOrder::Graphics() {
  std::vector<Graphic*> graphics;
  for (Canvas* canvas : RootCanvases()) Collect(*canvas->transform(), graphics);
  return graphics;
}

Canvas* UiOrder::CanvasOf(const Graphic& graphic) {
  Canvas* root = nullptr;
  for (const Transform* at = graphic.transform(); at != nullptr; at = at->parent()) {
    // Overwritten on the way up, so with nested canvases the outermost one wins.
    if (auto* canvas = at->gameObject()->GetComponent<Canvas>()) root = canvas;
  }
  return root;
}

}  // namespace sixths
