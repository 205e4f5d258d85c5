/*
 * Maps review error codes to names and back through one table, and routes both static accessors of
 * the service through a single function-local slot.
 */
#include "platform/sdk/IInAppReview.h"

#include <array>
#include <utility>

#include "platform/engine/ServiceSlot.h"
#include "platform/sdk/DesktopInAppReview.h"

namespace sixths {

namespace {

// Both lookups scan this table. An enumerator without a row reads as "Unknown" and cannot be found
// by name.
constexpr std::array<std::pair<ReviewErrorCode, std::string_view>, 5> NAMES{{
    {ReviewErrorCode::NoError, "NoError"},
    {ReviewErrorCode::StoreNotFound, "StoreNotFound"},
    {ReviewErrorCode::ErrorRequestingFlow, "ErrorRequestingFlow"},
    {ReviewErrorCode::ErrorLaunchingFlow, "ErrorLaunchingFlow"},
    {ReviewErrorCode::InvalidRequest, "InvalidRequest"},
}};

// The default is the process-wide desktop instance, which resets itself on Engine::Reset.
ServiceSlot<IInAppReview>& Slot() {
  static ServiceSlot<IInAppReview> slot([] { return Unowned<IInAppReview>(DesktopInAppReview::Shared()); });
  return slot;
}

}  // namespace

std::string_view ReviewErrorCodeName(ReviewErrorCode code) {
  for (const auto& [value, name] : NAMES) {
    if (value == code) return name;
  }
  return "Unknown";
}

// The match is exact and case-sensitive: "NoError" gives its code, while "noerror" gives nullopt.
// So does "Unknown", the other function's fallback, which has no row.
std::optional<ReviewErrorCode> ReviewErrorCodeFromName(std::string_view name) {
  for (const auto& [value, text] : NAMES) {
    if (text == name) return value;
  }
  return std::nullopt;
}

std::shared_ptr<IInAppReview> IInAppReview::Current() { return Slot().Current(); }

void IInAppReview::Install(std::shared_ptr<IInAppReview> review) { Slot().Install(std::move(review)); }

}  // namespace sixths
