// The game's interface as code, the way a scene file would hold it: the canvas (scaled to the screen,
// refined to the camera's view, its top bar kept inside the safe area), the level bar and score, the
// pause button, the home, pause and hint screens with their buttons and switches, the out-of-moves
// and level-complete overlays, the tutorial hand and the feedback component with its sounds.
// GameScene builds the board first, then calls Build.
#pragma once

#include "app/Settings.h"

namespace sixths {

class MainController;

class GameInterface {
 public:
  // Canvas units of the reference resolution; CanvasRefiner adjusts the height to the view.
  static constexpr float REFERENCE_WIDTH = 1080.f;
  static constexpr float REFERENCE_HEIGHT = 2200.f;
  // The tutorial points at these ring slots, in order.
  static constexpr int TUTORIAL_FIRST_SLOT = 0;
  static constexpr int TUTORIAL_SECOND_SLOT = 3;

  static void Build(const Settings& settings, MainController& controller);
};

}  // namespace sixths
