// Frame-loop costs of the runtime on the manual clock: a frame with many idle behaviours, and a frame
// that resumes many routines waiting one frame.
#include <benchmark/benchmark.h>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RoutineScheduler.h"

namespace sixths {
namespace {

class Idle : public Behaviour {
 protected:
  void Update() override {}
};

class Looper : public Behaviour {
 public:
  static Routine EveryFrame() {
    for (;;) co_await NextFrame{};
  }
};

void BM_FrameStep1000IdleBehaviours(benchmark::State& state) {
  Engine::Reset();
  for (int i = 0; i < 1000; ++i) GameObject::Create("idle")->AddComponent<Idle>();
  Engine::Step();  // their Start
  for (auto _ : state) Engine::Step();
  Engine::Reset();
}
BENCHMARK(BM_FrameStep1000IdleBehaviours);

void BM_Resume10000RoutinesWaitingOneFrame(benchmark::State& state) {
  Engine::Reset();
  auto* owner = GameObject::Create("owner")->AddComponent<Looper>();
  for (int i = 0; i < 10000; ++i) owner->StartCoroutine(Looper::EveryFrame());
  Engine::Step();
  for (auto _ : state) Engine::Step();
  state.counters["routines"] = static_cast<double>(RoutineScheduler::RunningCount());
  Engine::Reset();
}
BENCHMARK(BM_Resume10000RoutinesWaitingOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixths
