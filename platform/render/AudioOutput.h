// Where audio sources find the sound output: the application installs its back-end at start-up;
// until then (and in tests that install nothing) a silent back-end answers.
#pragma once

#include "platform/render/IAudioBackend.h"

namespace sixths {

class AudioOutput {
 public:
  [[nodiscard]] static IAudioBackend& Current();
  // The back-end must outlive its installation; nullptr goes back to the silent one.
  static void Install(IAudioBackend* backend);
};

}  // namespace sixths
