// Text in the world: centred on its object's position, fontSize × characterSize world units tall
// (so fontSize 100 at the default is one unit), scaled and tinted like a sprite.
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/render/DrawCommands.h"

namespace sixths {

class TextMesh : public Behaviour {
 public:
  static constexpr float DEFAULT_CHARACTER_SIZE = 0.01f;

  TextMesh() = default;
  TextMesh(const TextMesh&) = default;

  std::string text;
  int fontSize = 100;
  float characterSize = DEFAULT_CHARACTER_SIZE;
  Color color = Color::white();
  FontWeight weight = FontWeight::Bold;
  int sortingOrder = 0;
};

}  // namespace sixths
