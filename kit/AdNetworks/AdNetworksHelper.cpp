/*
 * Runs delayed and internet-gated callbacks as coroutines, next to static look-ups for time,
 * remote values and scene objects. The public calls build a routine and hand it to StartRoutine,
 * which picks the component that runs it. The load delay also depends on the init time, which the
 * owner has to set before its units start loading.
 */
#include "kit/AdNetworks/AdNetworksHelper.h"

#include <cmath>
#include <utility>

#include "kit/AdNetworks/AdsRemoteValues.h"
#include "kit/core/Coroutines.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/net/Reachability.h"

namespace sixths {

namespace {
// 2017-01-01 00:00:00 UTC in ticks.
constexpr std::int64_t EPOCH_2017_TICKS = DateTime::UNIX_EPOCH_TICKS + 1'483'228'800LL * DateTime::TICKS_PER_SECOND;
constexpr float WAIT_INTERNET_STEP = 5.f;
}  // namespace

bool AdNetworksHelper::isInternetConnectionAvailable() { return Reachability::IsReachable(); }

Coroutine AdNetworksHelper::StartRoutine(Routine routine) {
  if (Behaviour* host = host_.Get()) return host->StartCoroutine(std::move(routine));
  return Coroutines::StartCoroutine(std::move(routine));
}

// The callback is taken by value because the coroutine frame has to keep it until the delay ends,
// long after the caller has returned.
Routine AdNetworksHelper::DelayedRoutine(std::function<void()> a, float delay) {
  co_await WaitForSecondsRealtime{delay};
  if (a) GuardEntry("AdNetworksHelper.ActionDelayed", a);
}

Routine AdNetworksHelper::WaitInternetRoutine(std::function<void()> a) {
  while (!isInternetConnectionAvailable()) co_await WaitForSeconds{WAIT_INTERNET_STEP};
  if (a) GuardEntry("AdNetworksHelper.WaitInternetConnection", a);
}

Coroutine AdNetworksHelper::WaitInternetConnection(std::function<void()> a) {
  return StartRoutine(WaitInternetRoutine(std::move(a)));
}

Coroutine AdNetworksHelper::ActionDelayed(std::function<void()> a, float delay) {
  return StartRoutine(DelayedRoutine(std::move(a), delay));
}

// With an init time of 12, a call at 12.5 waits 1 s and one at 13 waits 0.01 s. While the init
// time is 0, the game clock itself is compared with 1.
float AdNetworksHelper::MaxDependsDelay() const { return Time::time() - _initTime < 1.f ? 1.f : 0.01f; }

Coroutine AdNetworksHelper::ActionDelayedMaxDepends(std::function<void()> a) {
  return ActionDelayed(std::move(a), MaxDependsDelay());
}

int AdNetworksHelper::CurrentTime() {
  // Midnight UTC on 2 January 2017 gives 86400, and a device clock set before 2017 gives a
  // negative number. An int holds about 68 years of seconds, so the result fits into 2085.
  const std::int64_t ticks = DateTime::UtcNow().Ticks() - EPOCH_2017_TICKS;
  return static_cast<int>(ticks / DateTime::TICKS_PER_SECOND);
}

float AdNetworksHelper::GetRemote(const std::string& key, float defValue) {
  return AdsRemoteValues::GetFloat(key, defValue);
}

bool AdNetworksHelper::IsRemoteUpdated() { return AdsRemoteValues::IsUpdated(); }

GameObject* AdNetworksHelper::FindGameObjectOfType(const std::string& typeName) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (type == nullptr) return nullptr;
  Component* found = TypeRegistry::FindObjectOfType(*type);
  if (found == nullptr) return nullptr;
  GameObject* owner = found->gameObject();
  return owner != nullptr ? GameObject::Find(owner->name()) : nullptr;
}

}  // namespace sixths
