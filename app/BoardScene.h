// The board half of the game scene as code: camera, game configuration, the piece and marker
// templates, the main controller and the ring of slots. GameScene calls Build first; the interface
// and the kit services are built after it.
#pragma once

#include "app/Settings.h"

namespace sixths {

class MainController;

class BoardScene {
 public:
  // Makes the board's objects inside the running scene load and returns the main controller,
  // which the interface wires its buttons and counters to.
  static MainController& Build(const Settings& settings);
};

}  // namespace sixths
