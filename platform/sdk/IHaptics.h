// The haptics package the game's feedback calls: a light and a heavy impact. Haptics is the static
// front that components call; the application installs the desktop stand-in.
#pragma once

namespace sixths {

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void LightImpact() = 0;
  virtual void HeavyImpact() = 0;
};

}  // namespace sixths
