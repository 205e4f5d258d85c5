// Sound through SDL2_mixer (loaded when the device opens): clips are decoded on first use and played on free mixing channels,
// overlapping. Pausing covers effect channels and music separately, since the mixer has no single
// switch for both. Without a sound device it logs why and stays silent.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/render/IAudioBackend.h"
#include "platform/render/MixerLibrary.h"

namespace sixths {

class SdlAudioBackend final : public IAudioBackend {
 public:
  static constexpr int SAMPLE_RATE = 44100;
  // Short buffers keep a tap's click within a frame or so of the tap.
  static constexpr int BUFFER_SAMPLES = 512;
  static constexpr int CHANNELS = 16;

  SdlAudioBackend() = default;
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  [[nodiscard]] Result<void> Open() override;
  // True when there is a sound server, a sound card or an explicit SDL_AUDIODRIVER to try.
  [[nodiscard]] static bool HasSoundOutput();
  [[nodiscard]] bool IsAvailable() const override { return open_; }
  void PlayOnce(const AudioClip& clip, float volume) override;
  void SetPaused(bool paused) override;
  [[nodiscard]] bool IsPaused() const override { return paused_; }

 private:
  Mix_Chunk* Decode(const AudioClip& clip);

  MixerLibrary mixer_;
  bool subsystem_ = false;
  bool open_ = false;
  bool paused_ = false;
  std::unordered_map<const void*, Mix_Chunk*> chunks_;
};

}  // namespace sixths
