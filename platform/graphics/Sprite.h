// A named picture for widgets and scene objects: images, icons and pieces hold a Sprite, and the
// render back-end turns its shape into a cached texture at the size it is drawn. Two sprites are the
// same look when their shapes are equal; the name is for logs and lookups.
#pragma once

#include <string>

#include "platform/graphics/ShapeDesc.h"

namespace sixths {

struct Sprite {
  std::string name;
  ShapeDesc shape;

  bool operator==(const Sprite&) const = default;
};

}  // namespace sixths
