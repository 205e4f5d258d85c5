// The haptics package the game's feedback calls: a light and a heavy impact. Haptics is the static
// front that components call; the application installs the desktop stand-in.
#pragma once

#include <memory>

namespace sixths {

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void LightImpact() = 0;
  virtual void HeavyImpact() = 0;

  // The installed haptics, else a silent one (tests and runs that install none).
  [[nodiscard]] static std::shared_ptr<IHaptics> Current();
  // nullptr and Engine::Reset go back to the silent one.
  static void Install(std::shared_ptr<IHaptics> haptics);
};

}  // namespace sixths
