// The silent audio back-end: keeps the names of the last clips it was asked to play so that tests can
// check which sounds a behaviour makes. Used headless, in tests and when no sound device opens.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/IAudioBackend.h"

namespace sixths {

class NullAudioBackend final : public IAudioBackend {
 public:
  // How many of the latest clip names are kept: a long headless run plays millions of sounds.
  static constexpr std::size_t PLAYED_HISTORY = 64;

  [[nodiscard]] Result<void> Open() override { return {}; }
  [[nodiscard]] bool IsAvailable() const override { return false; }
  void PlayOnce(const AudioClip& clip, float volume) override;
  void SetPaused(bool paused) override { paused_ = paused; }
  [[nodiscard]] bool IsPaused() const override { return paused_; }

  // The names of the clips played since the last ClearPlayed, oldest first: the latest
  // PLAYED_HISTORY of them.
  [[nodiscard]] std::vector<std::string> Played() const;
  // Every clip played since the last ClearPlayed.
  [[nodiscard]] std::uint64_t playedCount() const { return playedCount_; }
  void ClearPlayed() { playedCount_ = 0; }

 private:
  std::array<std::string, PLAYED_HISTORY> played_;
  std::uint64_t playedCount_ = 0;
  bool paused_ = false;
};

}  // namespace sixths
