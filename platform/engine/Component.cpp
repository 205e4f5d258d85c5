/*
 * Reads transform and name through the owning object, giving nullptr and an empty string while
 * there is none.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"

namespace sixths {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string none;
  return gameObject_ ? gameObject_->name() : none;
}

}  // namespace sixths
