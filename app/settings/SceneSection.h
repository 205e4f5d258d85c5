// Settings section "scene": the game scene's objects and their fields (the scene file in code).
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include "app/SettingsReader.h"

namespace sixths {

struct SceneSection {
  void Read(SettingsReader& reader) { (void)reader; }
};

}  // namespace sixths
