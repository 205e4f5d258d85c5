#include "platform/render/NullAudioBackend.h"

namespace sixths {

void NullAudioBackend::PlayOnce(const AudioClip& clip, float volume) {
  if (clip.IsEmpty() || volume <= 0.0f) return;
  played_.push_back(clip.Name());
}

}  // namespace sixths
