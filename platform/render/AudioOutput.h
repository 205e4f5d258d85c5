// Where audio sources find the sound output: the application installs its back-end at start-up;
// until then (and in tests that install nothing) a silent back-end answers.
#pragma once

#include <memory>

#include "platform/render/IAudioBackend.h"

namespace sixths {

class AudioOutput {
 public:
  // The installed back-end, else a silent one; never null.
  [[nodiscard]] static std::shared_ptr<IAudioBackend> Current();
  // nullptr and Engine::Reset go back to the silent one.
  static void Install(std::shared_ptr<IAudioBackend> backend);
};

}  // namespace sixths
