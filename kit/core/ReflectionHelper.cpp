/*
 * Resolves a class name through TypeRegistry afresh on each call and, for the object lookups,
 * hands the type found to the same registry; an unknown name ends before any object search.
 */
#include "kit/core/ReflectionHelper.h"

namespace sixths {

const TypeInfo* ReflectionHelper::FindClass(std::string_view classname) { return TypeRegistry::Find(classname); }

Component* ReflectionHelper::FindClassObject(std::string_view classname) {
  const TypeInfo* type = FindClass(classname);
  return type != nullptr ? TypeRegistry::FindObjectOfType(*type) : nullptr;
}

std::optional<std::vector<Component*>> ReflectionHelper::FindClassObjects(std::string_view classname) {
  const TypeInfo* type = FindClass(classname);
  if (type == nullptr) return std::nullopt;
  return TypeRegistry::FindObjectsOfType(*type);
}

}  // namespace sixths
