#include "app/GameScene.h"

#include "kit/consent/GAIDGetter.h"
#include "platform/engine/GameObject.h"

namespace sixths {

void GameScene::Build(const Settings& settings) {
  // The game's controller, board and kit services join here as they are built.

  // The advertising id is asked for as the scene wakes.
  GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>()->isLog = settings.scene.gaidGetter.isLog;
}

}  // namespace sixths
