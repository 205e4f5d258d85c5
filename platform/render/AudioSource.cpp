/*
 * Passes unmuted, active one-shots to the current back-end, looked up anew for each sound.
 */
#include "platform/render/AudioSource.h"

#include "platform/render/AudioOutput.h"

namespace sixths {

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (mute || !isActiveAndEnabled()) return;
  AudioOutput::Current()->PlayOnce(clip, volume * volumeScale);
}

}  // namespace sixths
