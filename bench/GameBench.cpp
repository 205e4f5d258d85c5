// The game's own costs: headless autoplay on the manual clock (the whole scene, every tween, delayed
// call, effect and preference write of a turn), and the saved board's save and restore.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "app/Settings.h"
#include "game/ExplosionEffect.h"
#include "game/MainController.h"
#include "game/SavedDataCodec.h"
#include "game/Slot.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClock.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"

namespace sixths {
namespace {

// The frames of one benchmark iteration: a few hundred turns.
constexpr int FRAMES_PER_ITERATION = 1000;

void RunAutoplay(benchmark::State& state);

void StartGameScene() {
  Debug::ClearSinks();
  Engine::Reset();
  Engine::UseClock(std::make_unique<ManualClock>(Autoplay::FRAME_STEP));
  PlayerPrefs::UseStore(nullptr);
  Random::InitState(1);
  static const Settings settings;
  SceneManager::RegisterScene(std::string(GameScene::NAME), [] { GameScene::Build(settings); });
  SceneManager::LoadScene(GameScene::NAME);
}

// The whole scene as headless autoplay runs it: no window, so the effects build no particles.
void BM_AutoplayTurns(benchmark::State& state) {
  ExplosionEffect::SetBuildsParts(false);
  StartGameScene();
  RunAutoplay(state);
}
BENCHMARK(BM_AutoplayTurns)->Unit(benchmark::kMillisecond);

// The same with the particles a window would draw (flash, ring and sparks of every clearing effect).
void BM_AutoplayTurnsWithParticles(benchmark::State& state) {
  StartGameScene();
  RunAutoplay(state);
}
BENCHMARK(BM_AutoplayTurnsWithParticles)->Unit(benchmark::kMillisecond);

// The same with the clearing effect reduced to a plain object: the game's logic without the
// particles the effect builds for the screen.
void BM_AutoplayTurnsPlainEffects(benchmark::State& state) {
  StartGameScene();
  MainController::instance->sliceExplosion = GameObject::CreateTemplate("PlainExplosion");
  RunAutoplay(state);
}
BENCHMARK(BM_AutoplayTurnsPlainEffects)->Unit(benchmark::kMillisecond);

void RunAutoplay(benchmark::State& state) {
  auto* autoplay = GameObject::Create("Autoplay")->AddComponent<Autoplay>(1 << 30);
  for (auto _ : state) {
    for (int frame = 0; frame < FRAMES_PER_ITERATION; ++frame) Engine::Step();
  }
  state.counters["turns/s"] = benchmark::Counter(static_cast<double>(autoplay->totalTurns()), benchmark::Counter::kIsRate);
  state.counters["games"] = autoplay->gamesFinished();
  Engine::Reset();
  ExplosionEffect::SetBuildsParts(true);
  Debug::AddSink(std::make_shared<ConsoleLogSink>());
}

// A mid-game board: three or four pieces in most slots.
SavedData BusyBoard() {
  SavedData data;
  data.currentTurn = {SliceType::Slice2, 3};
  data.nextTurn = {SliceType::Slice1, 5};
  data.slotDatas.resize(SavedDataCodec::SLOT_COUNT);
  for (std::size_t i = 0; i < data.slotDatas.size(); ++i) {
    auto& pieces = data.slotDatas[i].sliceDatas;
    pieces = {{SliceType::Slice1, 0}, {SliceType::Slice3, 2}};
    if (i % 2 == 0) pieces.push_back({SliceType::Slice1, 5});
  }
  return data;
}

void BM_SavedBoardSaveAndRestore(benchmark::State& state) {
  const SavedData board = BusyBoard();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = SavedDataCodec::ToJson(board);
    auto parsed = SavedDataCodec::Parse(text);
    bytes = text.size();
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SavedBoardSaveAndRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixths
