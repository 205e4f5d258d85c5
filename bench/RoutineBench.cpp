// Routines against bare C++20 coroutines: 10,000 coroutines that suspend at every step, resumed once
// each. The bare side is a vector of handles resumed in a loop; the engine side is one Engine::Step
// with 10,000 routines waiting for the next frame. Both run in one thread pinned to one core,
// interleaved sample by sample, and the benchmark reports both medians and their ratio (ratio:
// sixths over bare; target 3 or less).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdlib>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RoutineScheduler.h"

namespace sixths {
namespace {

constexpr int ROUTINES = 10000;

// The least a resumable coroutine needs: suspended at the start and at every step, never finished.
struct BareCoroutine {
  struct promise_type {
    BareCoroutine get_return_object() noexcept {
      return BareCoroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::abort(); }
  };
  std::coroutine_handle<promise_type> handle;
};

BareCoroutine BareLoop() {
  for (;;) co_await std::suspend_always{};
}

class Looper : public Behaviour {
 public:
  static Routine EveryFrame() {
    for (;;) co_await NextFrame{};
  }
};

// Keeps the thread on the core it runs on, so both sides see the same core and caches.
void PinToCurrentCore() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

double Median(std::vector<double> samples) {
  if (samples.empty()) return 0.0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

template <typename Fn>
double MicrosecondsOf(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

void BM_Resume10000RoutinesAgainstBareCoroutines(benchmark::State& state) {
  PinToCurrentCore();
  std::vector<std::coroutine_handle<BareCoroutine::promise_type>> bare;
  bare.reserve(ROUTINES);
  for (int i = 0; i < ROUTINES; ++i) bare.push_back(BareLoop().handle);
  const auto resumeBare = [&bare] {
    for (auto handle : bare) handle.resume();
  };

  Engine::Reset();
  auto* owner = GameObject::Create("owner")->AddComponent<Looper>();
  for (int i = 0; i < ROUTINES; ++i) owner->StartCoroutine(Looper::EveryFrame());
  Engine::Step();
  resumeBare();

  std::vector<double> bareSamples;
  std::vector<double> engineSamples;
  bool bareFirst = true;
  for (auto _ : state) {
    // The sides take turns at going first, so neither always runs on the other's leftovers.
    if (bareFirst) bareSamples.push_back(MicrosecondsOf(resumeBare));
    const double engine = MicrosecondsOf([] { Engine::Step(); });
    if (!bareFirst) bareSamples.push_back(MicrosecondsOf(resumeBare));
    bareFirst = !bareFirst;
    engineSamples.push_back(engine);
    state.SetIterationTime(engine / 1e6);
  }
  const double bareMedian = Median(bareSamples);
  const double engineMedian = Median(engineSamples);
  state.counters["bare_us"] = bareMedian;
  state.counters["sixths_us"] = engineMedian;
  state.counters["ratio"] = bareMedian > 0.0 ? engineMedian / bareMedian : 0.0;
  state.counters["routines"] = static_cast<double>(RoutineScheduler::RunningCount());

  Engine::Reset();
  for (auto handle : bare) handle.destroy();
}
BENCHMARK(BM_Resume10000RoutinesAgainstBareCoroutines)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixths
