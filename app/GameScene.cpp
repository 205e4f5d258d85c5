#include "app/GameScene.h"

namespace sixths {

void GameScene::Build(const Settings& settings) {
  // The game's controller, board and kit services join here as they are built.
  (void)settings;
}

}  // namespace sixths
