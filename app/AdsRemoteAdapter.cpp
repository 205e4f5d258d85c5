/*
 * Readiness and waiting go through the controller, while values are read straight from the remote
 * configuration service.
 */
#include "app/AdsRemoteAdapter.h"

#include <utility>

#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "platform/sdk/IRemoteConfigService.h"

namespace sixths {

bool AdsRemoteAdapter::IsUpdated() const {
  const FirebaseRemoteConfigController* controller = FirebaseRemoteConfigController::Existing();
  // No controller yet counts as not updated.
  return controller != nullptr && controller->isUpdated();
}

std::optional<std::string> AdsRemoteAdapter::GetText(const std::string& key) const {
  const auto service = IRemoteConfigService::Current();
  // An absent key gives nullopt, so callers can tell it from an empty text.
  if (!service->HasKey(key)) return std::nullopt;
  return service->GetValue(key).StringValue();
}

void AdsRemoteAdapter::WhenUpdated(std::function<void()> action) {
  // Without a controller the action is dropped, not queued.
  if (FirebaseRemoteConfigController* controller = FirebaseRemoteConfigController::instance()) {
    controller->ExecuteWhenInited(std::move(action));
  }
}

}  // namespace sixths
