// The cost of reading a remote value: GetValue<float> of a known key (the ad intervals read one per
// show decision) and of an unknown key, through the controller and the desktop service stand-in.
#include <benchmark/benchmark.h>

#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/DesktopRemoteConfig.h"

namespace sixths {
namespace {

FirebaseRemoteConfigController* MakeController() {
  Engine::Reset();
  auto service = std::make_shared<DesktopRemoteConfig>(DesktopRemoteConfig::Options{});
  IRemoteConfigService::Install(service);
  auto* controller =
      GameObject::Create("FirebaseRemoteConfigController")->AddComponent<FirebaseRemoteConfigController>();
  // A realistic defaults map: the kit registers a few dozen keys.
  for (int i = 0; i < 40; ++i) controller->AddDefault("adShowCap_unit" + std::to_string(i), std::to_string(i));
  controller->AddDefault("inter_delay", "30,5");
  return controller;
}

void BM_GetValueFloatKnownKey(benchmark::State& state) {
  auto* controller = MakeController();
  const std::string key = "inter_delay";
  for (auto _ : state) benchmark::DoNotOptimize(controller->GetValue<float>(key, 0.f));
  Engine::Reset();
  IRemoteConfigService::Install(nullptr);
}
BENCHMARK(BM_GetValueFloatKnownKey);

void BM_GetValueFloatUnknownKey(benchmark::State& state) {
  auto* controller = MakeController();
  const std::string key = "not_a_key";
  for (auto _ : state) benchmark::DoNotOptimize(controller->GetValue<float>(key, 1.f));
  Engine::Reset();
  IRemoteConfigService::Install(nullptr);
}
BENCHMARK(BM_GetValueFloatUnknownKey);

}  // namespace
}  // namespace sixths
