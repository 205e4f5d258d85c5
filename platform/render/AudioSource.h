// Plays sounds for its object: PlayOneShot mixes a clip over whatever already plays, at the source's
// volume, through the installed audio output. An inactive or disabled source plays nothing.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/render/AudioClip.h"

namespace sixths {

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource&) = default;

  float volume = 1.f;
  bool mute = false;

  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.f);
};

}  // namespace sixths
