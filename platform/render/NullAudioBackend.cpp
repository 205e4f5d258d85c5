#include "platform/render/NullAudioBackend.h"

namespace sixths {

void NullAudioBackend::PlayOnce(const AudioClip& clip, float volume) {
  // Only the name is kept: the clip's bytes are neither needed nor made here.
  if (clip.IsKnownEmpty() || volume <= 0.0f) return;
  // A ring: the slot's string keeps its buffer, so a name is copied without allocating.
  played_[playedCount_ % PLAYED_HISTORY] = clip.Name();
  ++playedCount_;
}

std::vector<std::string> NullAudioBackend::Played() const {
  const std::uint64_t kept = playedCount_ < PLAYED_HISTORY ? playedCount_ : PLAYED_HISTORY;
  std::vector<std::string> names;
  names.reserve(kept);
  for (std::uint64_t i = playedCount_ - kept; i < playedCount_; ++i) names.push_back(played_[i % PLAYED_HISTORY]);
  return names;
}

}  // namespace sixths
