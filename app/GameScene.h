// The game scene as code: builds the scene's objects and sets their fields from the settings, the
// way a scene file would. The app registers it under NAME and loads it at start-up.
#pragma once

#include <string_view>

#include "app/Settings.h"

namespace sixths {

class GameScene {
 public:
  static constexpr std::string_view NAME = "Game";

  // Makes the scene's objects; runs inside a scene load, so they wake together when it returns.
  static void Build(const Settings& settings);
};

}  // namespace sixths
