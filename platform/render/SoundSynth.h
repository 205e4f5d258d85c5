// Makes the game's sounds from oscillators and noise, so that no recorded audio ships with the
// project: a soft click for buttons, a rising "plop" for a piece landing, a burst with a bright
// chime for a clearing, and short jingles for a level won or lost. The game builds its clips here
// at start-up, and their samples are made once a sound device is open; the sounds are deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/AudioClip.h"

namespace sixths {

enum class SoundEffect {
  Button,
  AddToSlot,
  Explosion,
  LevelComplete,
  OutOfMoves,
};

class SoundSynth {
 public:
  static constexpr int SAMPLE_RATE = 44100;

  // The effect as a named clip ("button", "add_to_slot", "explosion", "level_complete", "out_of_moves").
  // Its bytes are made when first read, or on the background thread MakeInBackground starts.
  [[nodiscard]] static AudioClip Make(SoundEffect effect);
  // Starts making every effect's bytes on a thread of its own (once per process): called when a
  // device that plays them has opened.
  static void MakeInBackground();
  // Samples in -1..1 of the effect, mono at SAMPLE_RATE.
  [[nodiscard]] static std::vector<float> Samples(SoundEffect effect);
  // A 16-bit mono PCM WAV file of the samples (clamped to -1..1).
  [[nodiscard]] static std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate);
};

}  // namespace sixths
