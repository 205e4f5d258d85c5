// One mediation-SDK report handled end to end: the simulated network's poll hook finds a load answer
// due in frame N and posts it; the SDK's delivery thread raises the loaded report; the handler queues
// its work on the main-thread dispatcher, whose drain runs it. Reported: the time from the start of
// frame N to the work running on the main thread, and how many frames after N it ran ("frames", mean
// and max). Back to back the frames are microseconds apart; "paced" leaves 2 ms between frames
// (still far less than a 60 Hz frame), where the work must run by frame N + 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"

namespace sixths {
namespace {

void ReportToMainThread(benchmark::State& state, std::chrono::microseconds gap) {
  Engine::Reset();
  GameObject::Create("Dispatcher")->AddComponent<AllInOneMainThreadDispatcher>();
  AdDemandModel model;
  model.units = {{"inter-1", AdFormat::Interstitial}};
  model.interstitial.fillRate = 1.0;
  model.interstitial.latencyMedianSeconds = 0.001;  // due in the next frame of the 1/60 s manual clock
  model.interstitial.latencySpread = 0.0;
  model.initSeconds = 0.0;
  auto sdk = std::make_shared<DesktopMediationSdk>(model);
  sdk->Initialize({});
  Engine::Step();
  sdk->Drain();

  bool handled = false;  // main thread only: written by the dispatched work
  sdk->interstitial.loaded.Subscribe([&handled](const std::string&) {
    AllInOneMainThreadDispatcher::Enqueue([&handled] { handled = true; });
  });

  double frames = 0.0;
  int maxFrames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    handled = false;
    sdk->LoadInterstitial("inter-1");
    state.ResumeTiming();
    Engine::Step();  // frame N: the answer falls due and is posted
    int after = 0;
    while (!handled) {
      if (gap.count() > 0) std::this_thread::sleep_for(gap);
      Engine::Step();
      ++after;
    }
    frames += after;
    maxFrames = std::max(maxFrames, after);
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["max_frames"] = maxFrames;
  sdk.reset();
  Engine::Reset();
}

void BM_AdSdkReportToMainThread(benchmark::State& state) { ReportToMainThread(state, std::chrono::microseconds(0)); }
void BM_AdSdkReportToMainThreadPaced(benchmark::State& state) { ReportToMainThread(state, std::chrono::microseconds(2000)); }

BENCHMARK(BM_AdSdkReportToMainThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdSdkReportToMainThreadPaced)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
}  // namespace sixths
