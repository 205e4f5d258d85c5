// Sound output behind one interface: SdlAudioBackend plays through SDL2_mixer, NullAudioBackend
// records what would have played (headless runs, tests, machines without a sound device). Audio
// sources reach the current one through AudioOutput.
#pragma once

#include "platform/engine/Result.h"
#include "platform/render/AudioClip.h"

namespace sixths {

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  // Opens the device, or says why it could not; a failed back-end stays silent.
  [[nodiscard]] virtual Result<void> Open() = 0;
  [[nodiscard]] virtual bool IsAvailable() const = 0;
  // Plays the clip once, mixed over whatever is already playing.
  virtual void PlayOnce(const AudioClip& clip, float volume) = 0;
  // Pauses or resumes every sound, effects and music alike (the application's pause).
  virtual void SetPaused(bool paused) = 0;
  [[nodiscard]] virtual bool IsPaused() const = 0;
};

}  // namespace sixths
