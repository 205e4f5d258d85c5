#include "app/GameScene.h"

#include "app/BoardScene.h"
#include "app/GameInterface.h"
#include "app/KitServices.h"

namespace sixths {

void GameScene::Build(const Settings& settings) {
  // The board first: the interface wires its buttons and counters to the board's controller.
  MainController& controller = BoardScene::Build(settings);
  // The top bar, the screens, the tutorial and the feedback sit on the interface canvas.
  GameInterface::Build(settings, controller);
  // The kit's services come last, so their overlays draw over the interface.
  KitServices::Build(settings);
}

}  // namespace sixths
