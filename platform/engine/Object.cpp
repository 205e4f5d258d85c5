/*
 * Passes the static destroy, keep-alive and instantiate calls straight to World, which does the
 * work; nothing is checked or stored here.
 */
#include "platform/engine/Object.h"

#include "platform/engine/World.h"

namespace sixths {

void Object::Destroy(Object* obj, float delay) { World::QueueDestroy(obj, delay); }

void Object::DestroyImmediate(Object* obj) { World::DestroyNow(obj); }

void Object::DontDestroyOnLoad(Object* obj) { World::MarkDontDestroyOnLoad(obj); }

GameObject* Object::Instantiate(const GameObject& original, Transform* parent) {
  return World::Instantiate(original, parent);
}

}  // namespace sixths
