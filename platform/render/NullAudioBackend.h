// The silent audio back-end: keeps the names of the clips it was asked to play so that tests can
// check which sounds a behaviour makes. Used headless, in tests and when no sound device opens.
#pragma once

#include <string>
#include <vector>

#include "platform/render/IAudioBackend.h"

namespace sixths {

class NullAudioBackend final : public IAudioBackend {
 public:
  [[nodiscard]] Result<void> Open() override { return {}; }
  [[nodiscard]] bool IsAvailable() const override { return false; }
  void PlayOnce(const AudioClip& clip, float volume) override;
  void SetPaused(bool paused) override { paused_ = paused; }
  [[nodiscard]] bool IsPaused() const override { return paused_; }

  [[nodiscard]] const std::vector<std::string>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

 private:
  std::vector<std::string> played_;
  bool paused_ = false;
};

}  // namespace sixths
