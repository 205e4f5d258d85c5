#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/render/NullAudioBackend.h"
#include "platform/render/SoundSynth.h"

namespace sixths {
namespace {

AudioClip Clip(std::string name) { return AudioClip(std::move(name), std::vector<std::uint8_t>{1, 2, 3}); }

TEST(NullAudioBackendTest, KeepsTheLatestClipNamesInOrderAndCountsThemAll) {
  NullAudioBackend audio;
  // Names for a half-open range: played(0, 3) gives clip 0, clip 1 and clip 2.
  const auto played = [&](int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i) names.push_back("clip " + std::to_string(i));
    return names;
  };
  constexpr int HISTORY = static_cast<int>(NullAudioBackend::PLAYED_HISTORY);
  for (int i = 0; i < 3; ++i) audio.PlayOnce(Clip("clip " + std::to_string(i)), 1.f);
  EXPECT_EQ(audio.Played(), played(0, 3));
  // Silent or empty clips are not played.
  audio.PlayOnce(Clip("muted"), 0.f);
  audio.PlayOnce(AudioClip{}, 1.f);
  // 3 * HISTORY + 5 clips have been played after this loop, so the kept names start at 2 * HISTORY
  // + 5; the muted and the empty clip are in neither figure.
  for (int i = 3; i < 3 * HISTORY + 5; ++i) audio.PlayOnce(Clip("clip " + std::to_string(i)), 1.f);
  EXPECT_EQ(audio.Played(), played(2 * HISTORY + 5, 3 * HISTORY + 5));
  EXPECT_EQ(audio.playedCount(), static_cast<std::uint64_t>(3 * HISTORY + 5));
  audio.ClearPlayed();
  EXPECT_TRUE(audio.Played().empty());
  audio.PlayOnce(Clip("after"), 1.f);
  EXPECT_EQ(audio.Played(), std::vector<std::string>{"after"});
}

TEST(NullAudioBackendTest, NotesTheGamesSoundsWithoutMakingThem) {
  // The game's clips are made on first read; a back-end that cannot play them must not read them.
  const AudioClip click = SoundSynth::Make(SoundEffect::Button);
  bool made = false;
  const AudioClip late("late", std::async(std::launch::deferred, [&made] {
                                 made = true;
                                 return AudioClip::Bytes{1, 2, 3};
                               }).share());
  NullAudioBackend audio;
  audio.PlayOnce(click, 1.f);
  audio.PlayOnce(late, 1.f);
  audio.PlayOnce(AudioClip("silent", AudioClip::Bytes{}), 1.f);
  EXPECT_EQ(audio.Played(), (std::vector<std::string>{"button", "late"}));
  EXPECT_FALSE(made);
  EXPECT_FALSE(late.IsEmpty()) << "a read makes it";
  EXPECT_TRUE(made);
}

}  // namespace
}  // namespace sixths
