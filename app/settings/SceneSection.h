// Settings section "scene": the game scene's objects and their fields (the scene file in code).
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include "app/SettingsReader.h"

namespace sixths {

// "scene.gaidGetter": the advertising-id retriever's scene fields.
struct GaidGetterRecord {
  bool isLog = false;

  void Read(SettingsReader& reader) { reader.Read("isLog", isLog); }
};

struct SceneSection {
  GaidGetterRecord gaidGetter;

  void Read(SettingsReader& reader) { reader.Read("gaidGetter", gaidGetter); }
};

}  // namespace sixths
