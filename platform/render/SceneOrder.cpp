/*
 * Finds the transforms without a parent and walks down from each, calling the visitor on a parent
 * before its children.
 */
#include "platform/render/SceneOrder.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace sixths {
namespace {

void Visit(Transform& node, const std::function<void(GameObject&)>& visit) {
  GameObject* object = node.gameObject();
  // Returning here skips the whole subtree, so nothing below an inactive object is visited.
  if (object == nullptr || !object->activeInHierarchy()) return;
  visit(*object);
  // The children are counted after the visit, so changes the visitor makes to them are seen.
  for (int i = 0; i < node.childCount(); ++i) {
    if (Transform* child = node.GetChild(i)) Visit(*child, visit);
  }
}

}  // namespace

void SceneOrder::ForEachActive(const std::function<void(GameObject&)>& visit) {
  for (Transform* transform : Object::FindObjectsOfType<Transform>()) {
    if (transform->parent() == nullptr) Visit(*transform, visit);
  }
}

}  // namespace sixths
