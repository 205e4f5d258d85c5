// The scene's tuning of the game: the level-1 goal and the numbers the look unlocks and the continue
// offer use. It registers itself in `instance` when it wakes; every reader goes through that handle.
// The app fills the fields from the settings file when it assembles the scene.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class GameConfig : public Behaviour {
 public:
  static constexpr int DEFAULT_BASE_SCORE = 100;
  static constexpr int DEFAULT_UNLOCK_SLICE_IN_EVERY_XX_LEVEL = 3;
  static constexpr int DEFAULT_UNLOCK_SLICE_NUM_WATCH_AD = 3;
  static constexpr int DEFAULT_MAX_WATCH_AD_TO_CONTINUE = 1;

  // The live config, or empty before one wakes (and after it is destroyed).
  static inline Ref<GameConfig> instance;

  // Score goal of level 1; later goals grow from it (LevelGoal).
  int baseScore = DEFAULT_BASE_SCORE;
  // A look unlocks every this many completed levels; at least 1.
  int unlockSliceInEvery_xx_Level = DEFAULT_UNLOCK_SLICE_IN_EVERY_XX_LEVEL;
  // Rewarded videos needed to unlock a look by hand.
  int unlockSliceNumWatchAd = DEFAULT_UNLOCK_SLICE_NUM_WATCH_AD;
  // Continues allowed per game.
  int maxWatchAdToContinue = DEFAULT_MAX_WATCH_AD_TO_CONTINUE;

 protected:
  void Awake() override { instance = this; }
};

}  // namespace sixths
