// The order in which the scene is drawn and hit-tested: every active object, roots in creation order,
// each followed by its children in sibling order (depth first). Later means drawn on top.
#pragma once

#include <functional>

namespace sixths {

class GameObject;

class SceneOrder {
 public:
  static void ForEachActive(const std::function<void(GameObject&)>& visit);
};

}  // namespace sixths
