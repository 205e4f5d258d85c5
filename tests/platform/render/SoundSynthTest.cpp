#include "platform/render/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>
#include <thread>

namespace sixths {
namespace {

TEST(SoundSynthTest, EveryEffectIsAShortAudibleWavWithoutAClickAtTheEnd) {
  const struct {
    SoundEffect effect;
    const char* name;
    double maxSeconds;
  } rows[] = {
      {SoundEffect::Button, "button", 0.1},
      {SoundEffect::AddToSlot, "add_to_slot", 0.25},
      {SoundEffect::Explosion, "explosion", 1.0},
      {SoundEffect::LevelComplete, "level_complete", 1.2},
      {SoundEffect::OutOfMoves, "out_of_moves", 1.2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<float> samples = SoundSynth::Samples(row.effect);
    ASSERT_FALSE(samples.empty());
    EXPECT_LE(static_cast<double>(samples.size()) / SoundSynth::SAMPLE_RATE, row.maxSeconds);
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 0.75f);
    EXPECT_LT(std::abs(samples.back()), 0.001f);

    const AudioClip clip = SoundSynth::Make(row.effect);
    EXPECT_EQ(clip.Name(), row.name);
    const auto& wav = clip.Wav();
    ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(wav, SoundSynth::EncodeWav(samples, SoundSynth::SAMPLE_RATE)) << "the clip's bytes, made when first read";
  }
}

TEST(SoundSynthTest, AClipReadBeforeItsBytesAreMadeWaitsForThem) {
  std::promise<AudioClip::Bytes> making;
  const AudioClip clip("late", making.get_future().share());
  const AudioClip copy = clip;
  EXPECT_EQ(copy.DataId(), clip.DataId()) << "copies share one decoded sound";
  std::thread maker([&making] { making.set_value({1, 2, 3}); });
  EXPECT_FALSE(copy.IsEmpty());
  EXPECT_EQ(copy.Wav(), (AudioClip::Bytes{1, 2, 3}));
  // Destroying a thread that is still joinable ends the program, so the join must happen before
  // maker leaves scope.
  maker.join();
}

TEST(SoundSynthTest, SoundsAreTheSameOnEveryRun) {
  EXPECT_EQ(SoundSynth::Samples(SoundEffect::Explosion), SoundSynth::Samples(SoundEffect::Explosion));
}

}  // namespace
}  // namespace sixths
