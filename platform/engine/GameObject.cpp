/*
 * Implements scene objects mostly by handing structural changes to World (creation, activation,
 * component attachment) and tree questions to the object's Transform. Message delivery and name
 * lookup are done here. SendMessage walks the components in list order and runs matching handlers,
 * which may change or destroy the object during the walk. Find scans World's object list and gives
 * path lookups to the root's Transform.
 */
#include "platform/engine/GameObject.h"

#include <fmt/format.h>

#include "platform/engine/Behaviour.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ObjectTable.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace sixths {

GameObject::GameObject(std::string name) : name_(std::move(name)) { SetKind(Kind::GameObject); }

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  GameObject* object = World::NewObject(std::move(name), false);
  if (parent != nullptr) object->transform_->SetParent(parent, false);
  return object;
}

GameObject* GameObject::CreateTemplate(std::string name) { return World::NewObject(std::move(name), true); }

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // The flag is stored even on an object being destroyed, but no activation walk starts from it.
  if (destroying_) return;
  World::RefreshActive(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, Component::Cloner cloner) {
  return World::Attach(*this, std::move(component), cloner);
}

bool GameObject::ReplaceTransformWith(std::unique_ptr<Transform> replacement, Component::Cloner cloner) {
  return World::ReplaceTransform(*this, std::move(replacement), cloner);
}

void GameObject::ReportAddToDestroyed() const { World::ReportAddToDestroyed(*this); }

int GameObject::ChildCount() const { return transform_->childCount(); }

GameObject* GameObject::ChildObject(int index) const { return transform_->GetChild(index)->gameObject(); }

GameObject* GameObject::ParentObject() const {
  Transform* parent = transform_->parent();
  return parent ? parent->gameObject() : nullptr;
}

bool GameObject::SendMessage(std::string_view method, std::string_view argument) {
  // The id is copied first because a handler may destroy this object, after which no member may be
  // read.
  const ObjectId self = GetInstanceID();
  bool received = false;
  // Indexing with a fresh size() each round tolerates a handler that adds components; iterators
  // would dangle if the vector reallocated.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto* behaviour = dynamic_cast<Behaviour*>(components_[i].get());
    if (behaviour == nullptr || behaviour->IsBeingDestroyed()) continue;
    for (const auto& [name, handler] : behaviour->messages_) {
      if (name != method) continue;
      received = true;
      auto call = handler;  // the handler may re-register itself
      GuardCallback(*behaviour, method, [&] { call(argument); });
      // At most one handler runs per behaviour. Leaving the loop here also matters because the
      // handler may have changed messages_, invalidating the iteration.
      break;
    }
    if (!ObjectTable::IsAlive(self)) return received;
  }
  if (!received) Debug::LogError(fmt::format("SendMessage {} has no receiver on '{}'", method, name_));
  return received;
}

GameObject* GameObject::Find(std::string_view name) {
  // For "Menu/Panel/Title", first is "Menu" and the Transform is asked for "Panel/Title".
  const auto slash = name.find('/');
  const std::string_view first = name.substr(0, slash);
  for (const auto& object : World::Objects()) {
    if (!object || object->template_ || object->destroying_ || !object->activeInHierarchy_) continue;
    if (slash == std::string_view::npos) {
      if (object->name_ == name) return object.get();
      continue;
    }
    // A root whose path fails or ends at an inactive object does not stop the search; a later root
    // with the same name is still tried.
    if (object->transform_->parent() != nullptr || object->name_ != first) continue;
    Transform* found = object->transform_->Find(name.substr(slash + 1));
    if (found != nullptr && found->gameObject()->activeInHierarchy_) return found->gameObject();
  }
  return nullptr;
}

}  // namespace sixths
