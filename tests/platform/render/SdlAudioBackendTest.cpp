#include "platform/render/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/SoundSynth.h"

namespace sixths {
namespace {

TEST(SdlAudioBackendTest, OpensTheMixerPlaysOverlappingClipsAndPauses) {
  // SDL's silent driver: the mixer and every function it is called through still have to be there.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    SdlAudioBackend audio;
    const Result<void> opened = audio.Open();
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    EXPECT_TRUE(audio.IsAvailable());
    const AudioClip click = SoundSynth::Make(SoundEffect::Button);
    audio.PlayOnce(click, 1.f);
    audio.PlayOnce(click, 0.5f);
    audio.PlayOnce(SoundSynth::Make(SoundEffect::Explosion), 1.f);
    audio.SetPaused(true);
    EXPECT_TRUE(audio.IsPaused());
    audio.PlayOnce(click, 1.f);
    audio.SetPaused(false);
    EXPECT_FALSE(audio.IsPaused());
    EXPECT_TRUE(audio.Open().Ok());  // opening twice is harmless
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace sixths
