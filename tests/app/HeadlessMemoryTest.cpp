// Long headless play must not make the process grow: thousands of games through the whole game scene
// as `sixths --headless --autoplay` plays them, with the heap in use sampled as they end. (The full
// 20,000-game run of the real binary is a benchmark: it takes too long for the test suite.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "app/Settings.h"
#include "game/ExplosionEffect.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClock.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/AudioOutput.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/sdk/IRemoteConfigService.h"
#include "support/EngineFixture.h"
#include "support/HeapInUse.h"


namespace sixths::testing {
namespace {


// Listens and keeps nothing: as in the app's autoplay, the game still builds its log lines, and a
// kept log would be growth of the test's own making. (Without network services the remote
// configuration's fetch fails with an error line.)
class DiscardingSink final : public LogSink {
 public:
  void Write(LogLevel, std::string_view) override {}
};

class HeadlessMemoryTest : public EngineFixture {
 protected:
  void TearDown() override {
    ExplosionEffect::SetBuildsParts(true);
    AudioOutput::Install(nullptr);
    EngineFixture::TearDown();
  }
};

TEST_F(HeadlessMemoryTest, ThousandsOfHeadlessGamesDoNotGrowTheHeapAfterTheFirstTenth) {
  constexpr int GAMES = 2000;
  constexpr int SAMPLE_EVERY = 100;
  // Allocator slack: a sample can catch a few short-lived objects more than another one.
  constexpr std::size_t SLACK = 64 * 1024;

  Debug::ClearSinks();
  Debug::AddSink(std::make_shared<DiscardingSink>());
  auto audio = std::make_shared<NullAudioBackend>();
  AudioOutput::Install(audio);
  Engine::UseClock(std::make_unique<ManualClock>(Autoplay::FRAME_STEP));
  ExplosionEffect::SetBuildsParts(false);
  Random::InitState(1);
  // The app sets the remote configuration service up on the main thread before the scene starts
  // (its first use registers a reset hook); the scene's start-up then reaches it from a worker.
  (void)IRemoteConfigService::Current();
  static const Settings settings;
  SceneManager::RegisterScene(std::string(GameScene::NAME), [] { GameScene::Build(settings); });
  SceneManager::LoadScene(GameScene::NAME);

  std::vector<std::size_t> heap;
  auto* autoplay = GameObject::Create("Autoplay")->AddComponent<Autoplay>(GAMES);
  autoplay->onGameOver = [&heap](const Autoplay::GameResult& result) {
    if (result.number % SAMPLE_EVERY == 0) heap.push_back(HeapInUse());
  };
  // A bound on frames, so that a game that never ends fails instead of hanging.
  for (long frame = 0; frame < 2000L * GAMES && !autoplay->Done(); ++frame) Engine::Step();

  ASSERT_TRUE(autoplay->Done()) << autoplay->gamesFinished() << " games finished";
  EXPECT_GT(audio->playedCount(), static_cast<std::uint64_t>(GAMES)) << "the games made their sounds";
  ASSERT_EQ(heap.size(), static_cast<std::size_t>(GAMES / SAMPLE_EVERY));
  const std::size_t atFirstTenth = heap[heap.size() / 10 - 1];
  const std::size_t highest = *std::max_element(heap.begin() + static_cast<std::ptrdiff_t>(heap.size() / 10), heap.end());
  EXPECT_LE(highest, atFirstTenth + SLACK) << "heap in use after game " << GAMES / 10 << ": " << atFirstTenth
                                           << " bytes; highest later: " << highest << " bytes; at the end: "
                                           << heap.back() << " bytes";
}

}  // namespace
}  // namespace sixths::testing
